// The real program run under apitrace: every GL call it makes, read back from the recorded trace,
// in the documented order of start-up, frame and shutdown.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "build_library_preload.h"
#include "child_process.h"
#include "program_run.h"
#include "program_window.h"
#include "scene_expectations.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

const char* tracerLibrary = "/usr/lib/x86_64-linux-gnu/apitrace/wrappers/glxtrace.so";
const char* apitrace = "/usr/bin/apitrace";

constexpr double exitSeconds = 15.0;

// One recorded GL call as apitrace dump prints it: `12450 glName(arg = value, ...) = result`.
struct Call {
    std::string name;
    // Argument texts by argument name; "result" holds the returned value. The & that apitrace
    // puts before values passed through a pointer is dropped.
    std::map<std::string, std::string> args;
    std::string line;

    std::string arg(const std::string& argName) const {
        auto found = args.find(argName);
        return found == args.end() ? std::string() : found->second;
    }
};

using Calls = std::vector<Call>;

// The dumped line, cut short: some calls carry a whole shader source.
std::string shown(const Call& call) {
    constexpr std::size_t shownLength = 200;
    return call.line.size() > shownLength ? call.line.substr(0, shownLength) + "..." : call.line;
}

std::string withoutPointerMark(const std::string& value) {
    return !value.empty() && value[0] == '&' ? value.substr(1) : value;
}

// Splits `name = value, name = {a, b}, name = "x, y"` at the commas outside braces, brackets,
// parentheses and quotes. Returns the position just after the closing parenthesis.
std::size_t parseArguments(const std::string& line, std::size_t open, Call& call) {
    int depth = 0;
    bool inString = false;
    std::size_t pieceStart = open + 1;
    auto addPiece = [&](std::size_t end) {
        std::string piece = line.substr(pieceStart, end - pieceStart);
        std::size_t equals = piece.find(" = ");
        if (equals != std::string::npos) {
            std::size_t nameStart = piece.find_first_not_of(' ');
            call.args[piece.substr(nameStart, equals - nameStart)] =
                withoutPointerMark(piece.substr(equals + 3));
        }
        pieceStart = end + 1;
    };
    for (std::size_t i = open + 1; i < line.size(); ++i) {
        char c = line[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if (c == ')' && depth == 0) {
            addPiece(i);
            return i + 1;
        } else if (c == ')' || c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 0) {
            addPiece(i);
        }
    }
    return line.size();
}

// apitrace adds calls of its own, marked "// fake", so that a replay rebuilds state the driver
// set up by itself (the viewport of a new context, attribute bindings before a link); the
// program never made them, so they are left out.
Calls parseDump(std::istream& dump) {
    Calls calls;
    std::string line;
    while (std::getline(dump, line)) {
        if (line.empty() || line[0] < '0' || line[0] > '9') {
            continue;
        }
        const std::string fakeMark = " // fake";
        if (line.size() > fakeMark.size() &&
            line.compare(line.size() - fakeMark.size(), fakeMark.size(), fakeMark) == 0) {
            continue;
        }
        Call call;
        call.line = line;
        std::size_t space = line.find(' ');
        std::size_t open = line.find('(', space);
        if (space == std::string::npos || open == std::string::npos) {
            continue;
        }
        call.name = line.substr(space + 1, open - space - 1);
        std::size_t after = parseArguments(line, open, call);
        if (line.compare(after, 3, " = ") == 0) {
            call.args["result"] = withoutPointerMark(line.substr(after + 3));
        }
        calls.push_back(call);
    }
    return calls;
}

std::vector<double> numbersIn(const std::string& text) {
    std::vector<double> numbers;
    const char* p = text.c_str();
    while (*p != '\0') {
        char* end = nullptr;
        double value = std::strtod(p, &end);
        if (end == p) {
            ++p;
        } else {
            numbers.push_back(value);
            p = end;
        }
    }
    return numbers;
}

// apitrace prints floats to 7 significant digits.
bool nearPrinted(double actual, double expected) {
    return std::abs(actual - expected) <= 1e-6 * std::max(1.0, std::abs(expected));
}

// What one argument must be: exactly a text; a name the program chose (an object name, a uniform
// location), the same wherever the name appears; a number, or all sixteen numbers of a matrix,
// to printed precision.
struct Want {
    enum Kind { Text, Named, Numbers };
    Kind kind = Text;
    std::string text;
    std::vector<double> numbers;

    Want(const char* exactly) : text(exactly) {}
    Want(std::string exactly) : text(std::move(exactly)) {}
    Want(Kind wantKind, std::string wantText, std::vector<double> wantNumbers)
        : kind(wantKind), text(std::move(wantText)), numbers(std::move(wantNumbers)) {}
};

Want named(const char* variable) {
    return {Want::Named, variable, {}};
}
Want about(double number) {
    return {Want::Numbers, "", {number}};
}
Want matrix(std::vector<double> rowMajor) {
    return {Want::Numbers, "", std::move(rowMajor)};
}

struct ArgWant {
    const char* arg;
    Want want;
};

struct Expected {
    const char* name;
    std::vector<ArgWant> args;
};

// A float attribute, not normalised, read from the bound buffer at the offset apitrace prints.
Expected floatAttribute(int index, int components, int stride, const char* pointer) {
    return {"glVertexAttribPointer",
            {{"index", std::to_string(index)},
             {"size", std::to_string(components)},
             {"type", "GL_FLOAT"},
             {"normalized", "GL_FALSE"},
             {"stride", std::to_string(stride)},
             {"pointer", pointer}}};
}

// The values the program chose for the named arguments, by the names the tables give them.
using Names = std::map<std::string, std::string>;

std::string describe(const Want& want) {
    std::ostringstream text;
    if (want.kind == Want::Text) {
        text << want.text;
    } else if (want.kind == Want::Named) {
        text << "<" << want.text << ">";
    } else {
        text << std::setprecision(8) << "{";
        for (std::size_t i = 0; i < want.numbers.size(); ++i) {
            text << (i == 0 ? "" : ", ") << want.numbers[i];
        }
        text << "}";
    }
    return text.str();
}

std::string describe(const Expected& expected) {
    std::string text = std::string(expected.name) + "(";
    for (std::size_t i = 0; i < expected.args.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::string(expected.args[i].arg) + " = " +
                describe(expected.args[i].want);
    }
    return text + ")";
}

bool numbersMatch(const std::string& actual, const std::vector<double>& expected) {
    std::vector<double> numbers = numbersIn(actual);
    if (numbers.size() != expected.size()) {
        return false;
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (!nearPrinted(numbers[i], expected[i])) {
            return false;
        }
    }
    return true;
}

// Empty when call is the expected one; otherwise what differs. A name seen for the first time
// takes the call's value.
std::string difference(const Call& call, const Expected& expected, Names& names) {
    if (call.name != expected.name) {
        return "expected " + describe(expected);
    }
    for (const ArgWant& argWant : expected.args) {
        if (call.args.count(argWant.arg) == 0) {
            return std::string("no argument ") + argWant.arg + "; expected " + describe(expected);
        }
        const std::string actual = call.arg(argWant.arg);
        const Want& want = argWant.want;
        bool matches = true;
        std::string wanted = describe(want);
        if (want.kind == Want::Text) {
            matches = actual == want.text;
        } else if (want.kind == Want::Numbers) {
            matches = numbersMatch(actual, want.numbers);
        } else if (names.count(want.text) == 0) {
            names[want.text] = actual;
        } else {
            matches = actual == names[want.text];
            wanted += ", that is " + names[want.text];
        }
        if (!matches) {
            return std::string(argWant.arg) + " should be " + wanted;
        }
    }
    return "";
}

// Empty when calls are exactly the expected ones in order; otherwise the first difference, with
// the call concerned.
std::string sequenceDifference(const Calls& calls, const std::vector<Expected>& expected,
                               Names& names) {
    for (std::size_t i = 0; i < std::max(calls.size(), expected.size()); ++i) {
        if (i >= calls.size()) {
            return "missing call " + std::to_string(i) + ": " + describe(expected[i]) +
                   (calls.empty() ? "" : " after " + shown(calls.back()));
        }
        if (i >= expected.size()) {
            return "unexpected call " + std::to_string(i) + ": " + shown(calls[i]);
        }
        std::string differs = difference(calls[i], expected[i], names);
        if (!differs.empty()) {
            return "call " + std::to_string(i) + ": " + shown(calls[i]) + "\n    " + differs;
        }
    }
    return "";
}

bool isGlx(const Call& call) {
    return call.name.rfind("glX", 0) == 0;
}

// Everything the program did, split where it swapped buffers.
struct RecordedRun {
    // Why no trace could be read; empty when one was.
    std::string problem;
    int exitStatus = -1;
    std::string output;
    // Every call recorded, the loader's and GLFW's included.
    Calls calls;
    // From the depth test being switched on to the first frame: the program's own start-up.
    Calls startUp;
    std::vector<Calls> frames;
    // What follows the last swap.
    Calls shutdown;
};

// apitrace dump hides the calls it deems verbose, glGetString and glGetError among them, unless
// given -v. The dump is a tool of the test, not under it, so it runs without the preloads of a
// sanitizer run, whose leak check would judge the tool.
int dumpTrace(const fs::path& tracePath, const fs::path& dumpPath) {
    ChildStart start;
    start.arguments = {apitrace, "dump", "-v", "--multiline=no", tracePath.string()};
    start.environment = environmentWith({}, {"LD_PRELOAD"});
    start.outputFd = open(dumpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (start.outputFd < 0) {
        return -1;
    }
    ChildProcess dump = startChild(start);
    close(start.outputFd);
    return waitForChild(dump).status;
}

// Splits the calls from the depth test on at every buffer swap. The first piece holds the
// start-up and the first frame, which begins with its polygon mode; the last piece is what
// follows the last frame. GLFW's own window-system calls are left out.
void splitIntoFrames(RecordedRun& run) {
    auto depthTestOn = std::find_if(run.calls.begin(), run.calls.end(), [](const Call& call) {
        return call.name == "glEnable" && call.arg("cap") == "GL_DEPTH_TEST";
    });
    if (depthTestOn == run.calls.end()) {
        run.problem = "the trace has no glEnable(GL_DEPTH_TEST), where the start-up begins";
        return;
    }
    std::vector<Calls> pieces(1);
    for (auto call = depthTestOn; call != run.calls.end(); ++call) {
        if (call->name == "glXSwapBuffers") {
            pieces.emplace_back();
        } else if (!isGlx(*call)) {
            pieces.back().push_back(*call);
        }
    }
    if (pieces.size() < 2) {
        run.problem = "the program never swapped buffers";
        return;
    }
    Calls& first = pieces.front();
    auto frameStart = std::find_if(first.begin(), first.end(),
                                   [](const Call& call) { return call.name == "glPolygonMode"; });
    run.startUp.assign(first.begin(), frameStart);
    first.erase(first.begin(), frameStart);
    run.shutdown = pieces.back();
    run.frames.assign(pieces.begin(), pieces.end() - 1);
}

// Starts the program from its build directory under the tracer, lets it draw in shading mode 1,
// presses R until it reaches the light cube's mode and draws the light cube too, and ends it with
// Esc; then reads the trace back.
RecordedRun record() {
    RecordedRun run;
    TemporaryFolder folder("call_trace_test");
    const fs::path tracePath = folder.path / "program.trace";
    const fs::path dumpPath = folder.path / "dump.txt";
    if (folder.path.empty()) {
        run.problem = "no temporary folder for the trace";
        return run;
    }
    {
        XSession x;
        if (!x.connected()) {
            run.problem = "no X server to run the program on";
            return run;
        }
        const fs::path glxThroughLibGl = GLX_THROUGH_LIBGL;
        ProgramRun program(
            {PROGRAM_PATH,
             PROGRAM_DIR,
             {{"LD_PRELOAD",
               preloadAfterCurrent(glxThroughLibGl.filename().string() + ":" + tracerLibrary)},
              {"LD_LIBRARY_PATH", libraryPathFor(glxThroughLibGl)},
              {"TRACE_FILE", tracePath.string()}},
             {}});
        Window window = showProgramWindow(x);
        if (window == 0) {
            run.problem = "the traced program showed no frame in its window";
            return run;
        }
        // Every mode shows the spinning objects, so each wait sees frames drawn in it.
        for (int mode = 1; mode <= expectedLightCubeMode; ++mode) {
            if (!waitForNewFrames(x, window, framesAfterInput)) {
                run.problem =
                    "the traced program drew no new frames in mode " + std::to_string(mode);
                return run;
            }
            x.tapKey(mode < expectedLightCubeMode ? "r" : "Escape");
        }
        run.exitStatus = program.waitForExit(exitSeconds);
        run.output = program.output();
    }
    if (int status = dumpTrace(tracePath, dumpPath); status != 0) {
        run.problem = "apitrace dump ended with status " + std::to_string(status);
        return run;
    }
    std::ifstream dump(dumpPath);
    run.calls = parseDump(dump);
    splitIntoFrames(run);
    return run;
}

// The documented start-up, from the depth test to the clear colour. What named() names are the
// objects and locations the program got, matched to their later uses.
const std::vector<Expected> startUpCalls = {
    {"glEnable", {{"cap", "GL_DEPTH_TEST"}}},
    {"glGetString", {{"name", "GL_VERSION"}, {"result", named("version")}}},

    {"glCreateShader", {{"type", "GL_VERTEX_SHADER"}, {"result", named("vertexShader")}}},
    {"glShaderSource", {{"shader", named("vertexShader")}, {"count", "1"}, {"length", "NULL"}}},
    {"glCompileShader", {{"shader", named("vertexShader")}}},
    {"glGetShaderiv", {{"shader", named("vertexShader")}, {"pname", "GL_COMPILE_STATUS"}}},
    {"glCreateShader", {{"type", "GL_FRAGMENT_SHADER"}, {"result", named("fragmentShader")}}},
    {"glShaderSource", {{"shader", named("fragmentShader")}, {"count", "1"}, {"length", "NULL"}}},
    {"glCompileShader", {{"shader", named("fragmentShader")}}},
    {"glGetShaderiv", {{"shader", named("fragmentShader")}, {"pname", "GL_COMPILE_STATUS"}}},
    {"glCreateProgram", {{"result", named("program")}}},
    {"glAttachShader", {{"program", named("program")}, {"shader", named("vertexShader")}}},
    {"glAttachShader", {{"program", named("program")}, {"shader", named("fragmentShader")}}},
    {"glLinkProgram", {{"program", named("program")}}},
    {"glGetProgramiv", {{"program", named("program")}, {"pname", "GL_LINK_STATUS"}}},
    {"glDeleteShader", {{"shader", named("vertexShader")}}},
    {"glDeleteShader", {{"shader", named("fragmentShader")}}},

    // The quad: three attributes from three tightly packed buffers; apitrace prints a zero
    // attribute offset as NULL.
    {"glGenVertexArrays", {{"n", "1"}, {"arrays", named("quadArray")}}},
    {"glGenBuffers", {{"n", "1"}, {"buffers", named("quadPositions")}}},
    {"glGenBuffers", {{"n", "1"}, {"buffers", named("quadColors")}}},
    {"glGenBuffers", {{"n", "1"}, {"buffers", named("quadTexCoords")}}},
    {"glGenBuffers", {{"n", "1"}, {"buffers", named("quadIndices")}}},
    {"glBindVertexArray", {{"array", named("quadArray")}}},
    {"glBindBuffer", {{"target", "GL_ARRAY_BUFFER"}, {"buffer", named("quadPositions")}}},
    {"glBufferData", {{"target", "GL_ARRAY_BUFFER"}, {"size", "48"}, {"usage", "GL_STATIC_DRAW"}}},
    floatAttribute(0, 3, 12, "NULL"),
    {"glEnableVertexAttribArray", {{"index", "0"}}},
    {"glBindBuffer", {{"target", "GL_ARRAY_BUFFER"}, {"buffer", named("quadColors")}}},
    {"glBufferData", {{"target", "GL_ARRAY_BUFFER"}, {"size", "48"}, {"usage", "GL_STATIC_DRAW"}}},
    floatAttribute(1, 3, 12, "NULL"),
    {"glEnableVertexAttribArray", {{"index", "1"}}},
    {"glBindBuffer", {{"target", "GL_ARRAY_BUFFER"}, {"buffer", named("quadTexCoords")}}},
    {"glBufferData", {{"target", "GL_ARRAY_BUFFER"}, {"size", "32"}, {"usage", "GL_STATIC_DRAW"}}},
    floatAttribute(2, 2, 8, "NULL"),
    {"glEnableVertexAttribArray", {{"index", "2"}}},
    {"glBindBuffer", {{"target", "GL_ELEMENT_ARRAY_BUFFER"}, {"buffer", named("quadIndices")}}},
    {"glBufferData",
     {{"target", "GL_ELEMENT_ARRAY_BUFFER"}, {"size", "24"}, {"usage", "GL_STATIC_DRAW"}}},
    {"glBindVertexArray", {{"array", "0"}}},

    // The cube: one interleaved buffer of 8 floats a vertex, attributes at byte offsets 0, 12
    // and 24, which apitrace prints as pointers.
    {"glGenVertexArrays", {{"n", "1"}, {"arrays", named("cubeArray")}}},
    {"glGenBuffers", {{"n", "1"}, {"buffers", named("cubeVertices")}}},
    {"glGenBuffers", {{"n", "1"}, {"buffers", named("cubeIndices")}}},
    {"glBindVertexArray", {{"array", named("cubeArray")}}},
    {"glBindBuffer", {{"target", "GL_ARRAY_BUFFER"}, {"buffer", named("cubeVertices")}}},
    {"glBufferData", {{"target", "GL_ARRAY_BUFFER"}, {"size", "768"}, {"usage", "GL_STATIC_DRAW"}}},
    floatAttribute(0, 3, 32, "NULL"),
    {"glEnableVertexAttribArray", {{"index", "0"}}},
    floatAttribute(1, 3, 32, "0xc"),
    {"glEnableVertexAttribArray", {{"index", "1"}}},
    floatAttribute(2, 2, 32, "0x18"),
    {"glEnableVertexAttribArray", {{"index", "2"}}},
    {"glBindBuffer", {{"target", "GL_ELEMENT_ARRAY_BUFFER"}, {"buffer", named("cubeIndices")}}},
    {"glBufferData",
     {{"target", "GL_ELEMENT_ARRAY_BUFFER"}, {"size", "144"}, {"usage", "GL_STATIC_DRAW"}}},
    {"glBindVertexArray", {{"array", "0"}}},
    {"glBindBuffer", {{"target", "GL_ARRAY_BUFFER"}, {"buffer", "0"}}},

    // Texture 1, RGB. Its upload alone is framed by an unpack alignment of 1 and back to GL's
    // default 4: the program's way of letting rows of any width be read tightly packed.
    {"glGenTextures", {{"n", "1"}, {"textures", named("texture1")}}},
    {"glBindTexture", {{"target", "GL_TEXTURE_2D"}, {"texture", named("texture1")}}},
    {"glTexParameteri",
     {{"target", "GL_TEXTURE_2D"}, {"pname", "GL_TEXTURE_WRAP_S"}, {"param", "GL_REPEAT"}}},
    {"glTexParameteri",
     {{"target", "GL_TEXTURE_2D"}, {"pname", "GL_TEXTURE_WRAP_T"}, {"param", "GL_REPEAT"}}},
    {"glTexParameteri",
     {{"target", "GL_TEXTURE_2D"}, {"pname", "GL_TEXTURE_MIN_FILTER"}, {"param", "GL_LINEAR"}}},
    {"glTexParameteri",
     {{"target", "GL_TEXTURE_2D"}, {"pname", "GL_TEXTURE_MAG_FILTER"}, {"param", "GL_LINEAR"}}},
    {"glPixelStorei", {{"pname", "GL_UNPACK_ALIGNMENT"}, {"param", "1"}}},
    {"glTexImage2D",
     {{"target", "GL_TEXTURE_2D"},
      {"level", "0"},
      {"internalformat", "GL_RGB"},
      {"border", "0"},
      {"format", "GL_RGB"},
      {"type", "GL_UNSIGNED_BYTE"}}},
    {"glPixelStorei", {{"pname", "GL_UNPACK_ALIGNMENT"}, {"param", "4"}}},
    {"glGenerateMipmap", {{"target", "GL_TEXTURE_2D"}}},

    // Texture 2, RGBA.
    {"glGenTextures", {{"n", "1"}, {"textures", named("texture2")}}},
    {"glBindTexture", {{"target", "GL_TEXTURE_2D"}, {"texture", named("texture2")}}},
    {"glTexParameteri",
     {{"target", "GL_TEXTURE_2D"}, {"pname", "GL_TEXTURE_WRAP_S"}, {"param", "GL_REPEAT"}}},
    {"glTexParameteri",
     {{"target", "GL_TEXTURE_2D"}, {"pname", "GL_TEXTURE_WRAP_T"}, {"param", "GL_REPEAT"}}},
    {"glTexParameteri",
     {{"target", "GL_TEXTURE_2D"}, {"pname", "GL_TEXTURE_MIN_FILTER"}, {"param", "GL_LINEAR"}}},
    {"glTexParameteri",
     {{"target", "GL_TEXTURE_2D"}, {"pname", "GL_TEXTURE_MAG_FILTER"}, {"param", "GL_LINEAR"}}},
    {"glTexImage2D",
     {{"target", "GL_TEXTURE_2D"},
      {"level", "0"},
      {"internalformat", "GL_RGBA"},
      {"border", "0"},
      {"format", "GL_RGBA"},
      {"type", "GL_UNSIGNED_BYTE"}}},
    {"glGenerateMipmap", {{"target", "GL_TEXTURE_2D"}}},

    {"glUseProgram", {{"program", named("program")}}},
    {"glGetUniformLocation",
     {{"program", named("program")}, {"name", "\"texture1\""}, {"result", named("texture1Unit")}}},
    {"glUniform1i", {{"location", named("texture1Unit")}, {"v0", "0"}}},
    {"glGetUniformLocation",
     {{"program", named("program")}, {"name", "\"texture2\""}, {"result", named("texture2Unit")}}},
    {"glUniform1i", {{"location", named("texture2Unit")}, {"v0", "1"}}},
    {"glClearColor",
     {{"red", about(expectedClearColor[0])},
      {"green", about(expectedClearColor[1])},
      {"blue", about(expectedClearColor[2])},
      {"alpha", about(expectedClearColor[3])}}},
};

// perspective(45 degrees) as documented, worked from its formula: g = 1 / tan(22.5 degrees) and
// g times the fixed aspect factor 1.333333 on the diagonal, the depth row from near 0.1 and far
// 100, and w = -z.
std::vector<double> perspective45() {
    const double pi = std::acos(-1.0);
    const double g = 1.0 / std::tan(22.5 * pi / 180.0);
    const double nearPlane = 0.1;
    const double farPlane = 100.0;
    const double depthScale = -(farPlane + nearPlane) / (farPlane - nearPlane);
    const double depthOffset = -2.0 * farPlane * nearPlane / (farPlane - nearPlane);
    return {g, 0, 0, 0, 0, g * 1.333333, 0, 0, 0, 0, depthScale, depthOffset, 0, 0, -1, 0};
}

// The light cube's model: the identity moved to the documented light position.
const std::vector<double> lightModel = {1, 0, 0, 1.1549369, 0, 1, 0, 0.95955354,
                                        0, 0, 1, 1.9571513, 0, 0, 0, 1};

// One frame's calls in shading mode `mode`. S is never pressed, so the ten objects are quads.
std::vector<Expected> frameCalls(int mode) {
    std::vector<Expected> calls = {
        {"glPolygonMode", {{"face", "GL_FRONT_AND_BACK"}, {"mode", "GL_FILL"}}},
        // apitrace's order of the two bits, whatever order the program wrote them in.
        {"glClear", {{"mask", "GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT"}}},
        {"glUseProgram", {{"program", named("program")}}},
        {"glGetUniformLocation",
         {{"program", named("program")},
          {"name", "\"renderingType\""},
          {"result", named("renderingTypeLocation")}}},
        {"glUniform1i",
         {{"location", named("renderingTypeLocation")}, {"v0", std::to_string(mode)}}},
        {"glActiveTexture", {{"texture", "GL_TEXTURE0"}}},
        {"glBindTexture", {{"target", "GL_TEXTURE_2D"}, {"texture", named("texture1")}}},
        {"glActiveTexture", {{"texture", "GL_TEXTURE1"}}},
        {"glBindTexture", {{"target", "GL_TEXTURE_2D"}, {"texture", named("texture2")}}},
        {"glGetUniformLocation",
         {{"program", named("program")},
          {"name", "\"model\""},
          {"result", named("modelLocation")}}},
        {"glGetUniformLocation",
         {{"program", named("program")}, {"name", "\"view\""}, {"result", named("viewLocation")}}},
        {"glGetUniformLocation",
         {{"program", named("program")},
          {"name", "\"projection\""},
          {"result", named("projectionLocation")}}},
        {"glGetUniformLocation",
         {{"program", named("program")},
          {"name", "\"objectColor\""},
          {"result", named("objectColorLocation")}}},
        {"glGetUniformLocation",
         {{"program", named("program")},
          {"name", "\"lightColor\""},
          {"result", named("lightColorLocation")}}},
        {"glUniformMatrix4fv",
         {{"location", named("viewLocation")}, {"count", "1"}, {"transpose", "GL_TRUE"}}},
        {"glUniformMatrix4fv",
         {{"location", named("projectionLocation")},
          {"count", "1"},
          {"transpose", "GL_TRUE"},
          {"value", matrix(perspective45())}}},
        {"glUniform3f",
         {{"location", named("objectColorLocation")},
          {"v0", about(expectedObjectColor[0])},
          {"v1", about(expectedObjectColor[1])},
          {"v2", about(expectedObjectColor[2])}}},
        {"glUniform3f",
         {{"location", named("lightColorLocation")},
          {"v0", about(expectedLightColor[0])},
          {"v1", about(expectedLightColor[1])},
          {"v2", about(expectedLightColor[2])}}},
        {"glGetUniformLocation",
         {{"program", named("program")},
          {"name", "\"objectType\""},
          {"result", named("objectTypeLocation")}}},
        {"glUniform1i", {{"location", named("objectTypeLocation")}, {"v0", "1"}}},
        {"glBindVertexArray", {{"array", named("quadArray")}}},
    };
    for (int object = 0; object < 10; ++object) {
        calls.push_back(
            {"glUniformMatrix4fv",
             {{"location", named("modelLocation")}, {"count", "1"}, {"transpose", "GL_TRUE"}}});
        calls.push_back({"glDrawElements",
                         {{"mode", "GL_TRIANGLES"},
                          {"count", "6"},
                          {"type", "GL_UNSIGNED_INT"},
                          {"indices", "NULL"}}});
    }
    if (mode == expectedLightCubeMode) {
        calls.push_back({"glUniform1i", {{"location", named("objectTypeLocation")}, {"v0", "0"}}});
        calls.push_back({"glBindVertexArray", {{"array", named("cubeArray")}}});
        calls.push_back({"glUniformMatrix4fv",
                         {{"location", named("modelLocation")},
                          {"count", "1"},
                          {"transpose", "GL_TRUE"},
                          {"value", matrix(lightModel)}}});
        calls.push_back({"glDrawElements",
                         {{"mode", "GL_TRIANGLES"},
                          {"count", "36"},
                          {"type", "GL_UNSIGNED_INT"},
                          {"indices", "NULL"}}});
    }
    return calls;
}

// The documented shutdown: the meshes' objects, one name per call, in the order they were made.
const std::vector<Expected> shutdownCalls = {
    {"glDeleteVertexArrays", {{"n", "1"}, {"arrays", named("quadArray")}}},
    {"glDeleteBuffers", {{"n", "1"}, {"buffers", named("quadPositions")}}},
    {"glDeleteBuffers", {{"n", "1"}, {"buffers", named("quadColors")}}},
    {"glDeleteBuffers", {{"n", "1"}, {"buffers", named("quadTexCoords")}}},
    {"glDeleteBuffers", {{"n", "1"}, {"buffers", named("quadIndices")}}},
    {"glDeleteVertexArrays", {{"n", "1"}, {"arrays", named("cubeArray")}}},
    {"glDeleteBuffers", {{"n", "1"}, {"buffers", named("cubeVertices")}}},
    {"glDeleteBuffers", {{"n", "1"}, {"buffers", named("cubeIndices")}}},
};

// The shading mode a frame uploads first, 0 when it uploads none.
int uploadedMode(const Calls& frame) {
    auto upload = std::find_if(frame.begin(), frame.end(),
                               [](const Call& call) { return call.name == "glUniform1i"; });
    return upload == frame.end() ? 0 : std::atoi(upload->arg("v0").c_str());
}

std::string unquoted(const std::string& text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"'
               ? text.substr(1, text.size() - 2)
               : text;
}

// Every test reads the one run recorded for its process.
class CallTraceTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(run().problem, ""); }

    static const RecordedRun& run() {
        static const RecordedRun recorded = record();
        return recorded;
    }

    // The object names and locations the start-up gave, for the calls that use them later.
    static Names startUpNames() {
        Names names;
        sequenceDifference(run().startUp, startUpCalls, names);
        return names;
    }
};

TEST_F(CallTraceTest, TracedRunEndsWithStatusZeroAndNeverAsksForGlErrors) {
    EXPECT_EQ(run().exitStatus, 0);
    const Calls& calls = run().calls;
    auto isErrorQuery = [](const Call& call) { return call.name == "glGetError"; };
    auto firstQuery = std::find_if(calls.begin(), calls.end(), isErrorQuery);
    EXPECT_TRUE(firstQuery == calls.end())
        << std::count_if(calls.begin(), calls.end(), isErrorQuery) << " error queries, the first "
        << shown(*firstQuery);
}

TEST_F(CallTraceTest, StartUpMakesTheDocumentedCallsInOrder) {
    Names names;
    EXPECT_EQ(sequenceDifference(run().startUp, startUpCalls, names), "");
    // The version line printed is the string the driver handed back to the traced query.
    EXPECT_EQ(run().output, unquoted(names["version"]) + "\n");
}

TEST_F(CallTraceTest, EveryFrameLooksUpItsUniformsAndDrawsInTheDocumentedOrder) {
    const std::vector<Calls>& frames = run().frames;
    const Names startUp = startUpNames();
    int wrongFrames = 0;
    std::string firstWrong;
    std::vector<int> modes;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        int mode = uploadedMode(frames[i]);
        modes.push_back(mode);
        // Locations are the frame's own: each frame must look them up again.
        Names names = startUp;
        std::string differs = mode >= 1 && mode <= expectedShadingModes
                                  ? sequenceDifference(frames[i], frameCalls(mode), names)
                                  : "uploads shading mode " + std::to_string(mode);
        if (!differs.empty() && wrongFrames++ == 0) {
            firstWrong = "frame " + std::to_string(i) + ", " + differs;
        }
    }
    EXPECT_EQ(wrongFrames, 0) << "of " << frames.size() << " frames; the first:\n" << firstWrong;

    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.front(), 1);
    EXPECT_EQ(modes.back(), expectedLightCubeMode);
    EXPECT_TRUE(std::is_sorted(modes.begin(), modes.end())) << "R only ever moves the mode on";
    EXPECT_GT(std::count(modes.begin(), modes.end(), 1), 0);
    EXPECT_GT(std::count(modes.begin(), modes.end(), expectedLightCubeMode), 0);
}

// The camera starts at (0, 0, 5) looking down -z: the view is near the identity, moved 5 along
// -z. Its yaw of 4.712 rad stops 0.0004 short of -z, hence the tolerance.
TEST_F(CallTraceTest, FirstFrameViewsTheSceneFromTheStartPose) {
    const Calls& frame = run().frames.front();
    auto viewUpload = std::find_if(frame.begin(), frame.end(), [](const Call& call) {
        return call.name == "glUniformMatrix4fv";
    });
    ASSERT_NE(viewUpload, frame.end());
    std::vector<double> view = numbersIn(viewUpload->arg("value"));
    const std::vector<double> startPose = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -5, 0, 0, 0, 1};
    ASSERT_EQ(view.size(), startPose.size()) << shown(*viewUpload);
    for (std::size_t i = 0; i < view.size(); ++i) {
        EXPECT_NEAR(view[i], startPose[i], 0.005)
            << "element " << i << " of " << shown(*viewUpload);
    }
}

TEST_F(CallTraceTest, ShutdownDeletesTheMeshObjectsMadeAtStartUpInTheirOrder) {
    Names names = startUpNames();
    EXPECT_EQ(sequenceDifference(run().shutdown, shutdownCalls, names), "");
}

}  // namespace
