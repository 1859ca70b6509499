// The real program started on hostile shader and image files, one run per case, each from a
// working directory that holds copies of the build's files with one of them replaced.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "gl_test_context.h"
#include "program_platform.h"
#include "program_run.h"
#include "program_window.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr double exitSeconds = 30.0;
constexpr const char* vertexFile = PROGRAM_VERTEX_SHADER;
constexpr const char* fragmentFile = PROGRAM_FRAGMENT_SHADER;
constexpr const char* image1File = PROGRAM_PICTURE_1;
constexpr const char* image2File = PROGRAM_PICTURE_2;

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void useFixture(const fs::path& dir, const char* target, const char* fixture) {
    fs::copy_file(fs::path(FIXTURE_DIR) / fixture, dir / target,
                  fs::copy_options::overwrite_existing);
}

void truncateTo(const fs::path& path, std::uintmax_t size) {
    ASSERT_LT(size, fs::file_size(path)) << path;
    fs::resize_file(path, size);
}

// The shipped JPEG with three bytes changed, as a fuzzer changed them.
std::string mutatedPicture1(const fs::path& dir) {
    std::string bytes = readFile(dir / image1File);
    EXPECT_GT(bytes.size(), 13618u);
    bytes[1124] = '\x6F';
    bytes[4108] = '\xFF';
    bytes[6548] = '\xF9';
    return bytes;
}

void replaceByDirectory(const fs::path& path) {
    fs::remove(path);
    fs::create_directory(path);
}

// Bytes 1-255 from a fixed seed, so a NUL only ends the text where a case puts one.
std::string garbage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(1, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(random));
    }
    return bytes;
}

std::string withCrlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// What the program's shader build meets: whether a file fails to open, and the two files' bytes.
struct ShaderInput {
    bool readFailure = false;
    std::string vertex;
    std::string fragment;
};

ShaderInput shippedShaders(const fs::path& dir) {
    return {false, readFile(dir / vertexFile), readFile(dir / fragmentFile)};
}

// A failed open leaves both texts empty, whichever file was missing.
ShaderInput unreadable() {
    return {true, "", ""};
}

// Each fault starts from a copy of the build directory, changes it, and says what the shader
// build meets there.
using Fault = ShaderInput (*)(const fs::path& dir);

// Sixty uses of undeclared names, each its own error line: far more log than the program's
// 1024-character buffer holds.
std::string manyErrorsFragment() {
    std::string source = "#version 330 core\nout vec4 colour;\nvoid main() {\n";
    for (int i = 0; i < 60; ++i) {
        source += "    colour.x += undeclaredName" + std::to_string(i) + ";\n";
    }
    return source + "}\n";
}

// What a case has to be on this driver for its run to prove anything, checked before the run.
enum class Premise {
    none,
    failsOnlyAtLinking,
    driverLogOutgrowsTheBuffer,
    widerThanLargestTexture
};

struct FaultCase {
    const char* name;
    Fault fault;
    // The image failure lines that follow the shader messages.
    const char* imageMessages;
    // Refused from its header: checked against the resident-size limit.
    bool hugeHeader;
    Premise premise = Premise::none;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

const FaultCase faultCases[] = {
    {"vertex_missing",
     [](const fs::path& dir) {
         fs::remove(dir / vertexFile);
         return unreadable();
     },
     "", false},
    {"fragment_missing",
     [](const fs::path& dir) {
         fs::remove(dir / fragmentFile);
         return unreadable();
     },
     "", false},
    {"both_shaders_missing",
     [](const fs::path& dir) {
         fs::remove(dir / vertexFile);
         fs::remove(dir / fragmentFile);
         return unreadable();
     },
     "", false},
    {"vertex_empty",
     [](const fs::path& dir) {
         ShaderInput input = shippedShaders(dir);
         writeFile(dir / vertexFile, "");
         input.vertex = "";
         return input;
     },
     "", false},
    // On Linux a directory opens, and reading it fails at once: the source is what was read,
    // nothing. Windows refuses to open a directory as a file.
    {"fragment_is_a_directory",
     [](const fs::path& dir) {
         ShaderInput input = shippedShaders(dir);
         replaceByDirectory(dir / fragmentFile);
         input.fragment = "";
         return underWine ? unreadable() : input;
     },
     "", false},
    {"vertex_binary_garbage",
     [](const fs::path& dir) {
         ShaderInput input = shippedShaders(dir);
         input.vertex = garbage(3000, 8) + '\0' + garbage(1000, 9);
         writeFile(dir / vertexFile, input.vertex);
         return input;
     },
     "", false},
    {"fragment_5_mb",
     [](const fs::path& dir) {
         ShaderInput input = shippedShaders(dir);
         std::string comment = "// " + std::string(96, 'x') + "\n";
         for (int i = 0; i < 5 * 1024 * 1024 / 100; ++i) {
             input.fragment += comment;
         }
         writeFile(dir / fragmentFile, input.fragment);
         return input;
     },
     "", false},
    {"vertex_with_byte_order_mark",
     [](const fs::path& dir) {
         ShaderInput input = shippedShaders(dir);
         input.vertex = "\xEF\xBB\xBF" + input.vertex;
         writeFile(dir / vertexFile, input.vertex);
         return input;
     },
     "", false},
    {"both_with_crlf_line_ends",
     [](const fs::path& dir) {
         ShaderInput input = shippedShaders(dir);
         input.vertex = withCrlf(input.vertex);
         input.fragment = withCrlf(input.fragment);
         writeFile(dir / vertexFile, input.vertex);
         writeFile(dir / fragmentFile, input.fragment);
         return input;
     },
     "", false},
    {"fragment_syntax_error",
     [](const fs::path& dir) {
         ShaderInput input = shippedShaders(dir);
         input.fragment += "this is not a declaration\n";
         writeFile(dir / fragmentFile, input.fragment);
         return input;
     },
     "", false},
    // Both stages compile, but the fragment stage has no main function, which only linking finds.
    {"link_error",
     [](const fs::path& dir) {
         ShaderInput input = shippedShaders(dir);
         input.fragment =
             "#version 330 core\nout vec4 colour;\nvoid paint() { colour = vec4(1.0); }\n";
         writeFile(dir / fragmentFile, input.fragment);
         return input;
     },
     "", false, Premise::failsOnlyAtLinking},
    {"driver_log_longer_than_1024",
     [](const fs::path& dir) {
         ShaderInput input = shippedShaders(dir);
         input.fragment = manyErrorsFragment();
         writeFile(dir / fragmentFile, input.fragment);
         return input;
     },
     "", false, Premise::driverLogOutgrowsTheBuffer},

    {"image_1_missing",
     [](const fs::path& dir) {
         fs::remove(dir / image1File);
         return shippedShaders(dir);
     },
     "Failed to load texture 1\n", false},
    {"image_2_empty",
     [](const fs::path& dir) {
         writeFile(dir / image2File, "");
         return shippedShaders(dir);
     },
     "Failed to load texture 2\n", false},
    {"image_1_is_a_directory",
     [](const fs::path& dir) {
         replaceByDirectory(dir / image1File);
         return shippedShaders(dir);
     },
     "Failed to load texture 1\n", false},
    {"image_2_garbage",
     [](const fs::path& dir) {
         writeFile(dir / image2File, garbage(5000, 3));
         return shippedShaders(dir);
     },
     "Failed to load texture 2\n", false},
    // After the signature; after the header; inside the image data; without the end chunk.
    {"png_truncated_at_8",
     [](const fs::path& dir) {
         truncateTo(dir / image2File, 8);
         return shippedShaders(dir);
     },
     "Failed to load texture 2\n", false},
    {"png_truncated_at_33",
     [](const fs::path& dir) {
         truncateTo(dir / image2File, 33);
         return shippedShaders(dir);
     },
     "Failed to load texture 2\n", false},
    {"png_truncated_half_way",
     [](const fs::path& dir) {
         truncateTo(dir / image2File, fs::file_size(dir / image2File) / 2);
         return shippedShaders(dir);
     },
     "Failed to load texture 2\n", false},
    {"png_without_its_end_chunk",
     [](const fs::path& dir) {
         truncateTo(dir / image2File, fs::file_size(dir / image2File) - 12);
         return shippedShaders(dir);
     },
     "Failed to load texture 2\n", false},
    // Cut inside the start-of-image marker, and inside the tables.
    {"jpeg_truncated_at_1",
     [](const fs::path& dir) {
         truncateTo(dir / image1File, 1);
         return shippedShaders(dir);
     },
     "Failed to load texture 1\n", false},
    {"jpeg_truncated_at_100",
     [](const fs::path& dir) {
         truncateTo(dir / image1File, 100);
         return shippedShaders(dir);
     },
     "Failed to load texture 1\n", false},
    // Cut inside the compressed data: the end-of-image marker never comes.
    {"jpeg_truncated_half_way",
     [](const fs::path& dir) {
         truncateTo(dir / image1File, fs::file_size(dir / image1File) / 2);
         return shippedShaders(dir);
     },
     "Failed to load texture 1\n", false},
    // The same cut closed with an end-of-image marker: the decoder takes the missing data as
    // zeros, as common JPEG decoders do, and the lower part of the picture comes out flat.
    {"jpeg_cut_half_way_and_closed",
     [](const fs::path& dir) {
         fs::path path = dir / image1File;
         truncateTo(path, fs::file_size(path) / 2);
         std::ofstream(path, std::ios::binary | std::ios::app) << "\xFF\xD9";
         return shippedShaders(dir);
     },
     "", false},
    {"jpeg_huffman_table_of_257_codes",
     [](const fs::path& dir) {
         useFixture(dir, image1File, "huffman_table_257_codes.jpg");
         return shippedShaders(dir);
     },
     "Failed to load texture 1\n", false},
    {"jpeg_scan_naming_an_undefined_huffman_table",
     [](const fs::path& dir) {
         useFixture(dir, image1File, "undefined_huffman_table_16x16.jpg");
         return shippedShaders(dir);
     },
     "", false},
    // Three bytes changed and the end cut off, as a fuzzer found: a table marker is gone, and the
    // decoder reads bits past the data that is left.
    {"jpeg_mutated_to_read_past_its_data",
     [](const fs::path& dir) {
         writeFile(dir / image1File, mutatedPicture1(dir).substr(0, 13618));
         return shippedShaders(dir);
     },
     "Failed to load texture 1\n", false},
    // The same three bytes changed, the end kept: one of them makes a marker that JPEG does not
    // define inside the coded data.
    {"jpeg_mutated_with_its_end_kept",
     [](const fs::path& dir) {
         writeFile(dir / image1File, mutatedPicture1(dir));
         return shippedShaders(dir);
     },
     "Failed to load texture 1\n", false},
    {"png_empty_data_chunk_first",
     [](const fs::path& dir) {
         useFixture(dir, image2File, "empty_data_chunk_first_3x2.png");
         return shippedShaders(dir);
     },
     "", false},
    {"grey_jpeg",
     [](const fs::path& dir) {
         useFixture(dir, image1File, "grey_16x16.jpg");
         return shippedShaders(dir);
     },
     "", false},
    {"progressive_jpeg",
     [](const fs::path& dir) {
         useFixture(dir, image1File, "grey_progressive_16x16.jpg");
         return shippedShaders(dir);
     },
     "", false},
    {"rgb_png_for_the_rgba_texture",
     [](const fs::path& dir) {
         useFixture(dir, image2File, "rgb_3x2.png");
         return shippedShaders(dir);
     },
     "", false},
    {"grey_alpha_png",
     [](const fs::path& dir) {
         useFixture(dir, image2File, "grey_alpha_3x2.png");
         return shippedShaders(dir);
     },
     "", false},
    {"png_16_bit",
     [](const fs::path& dir) {
         useFixture(dir, image2File, "rgb16_3x2.png");
         return shippedShaders(dir);
     },
     "", false},
    {"interlaced_png",
     [](const fs::path& dir) {
         useFixture(dir, image2File, "interlaced_9x5.png");
         return shippedShaders(dir);
     },
     "", false},
    {"both_1x1",
     [](const fs::path& dir) {
         useFixture(dir, image1File, "rgb_1x1.png");
         useFixture(dir, image2File, "rgb_1x1.png");
         return shippedShaders(dir);
     },
     "", false},
    // Rows of 15 and 9 bytes for the three-channel texture, 20 and 12 for the other.
    {"odd_widths",
     [](const fs::path& dir) {
         useFixture(dir, image1File, "rgb_5x3.png");
         useFixture(dir, image2File, "rgb_3x2.png");
         return shippedShaders(dir);
     },
     "", false},
    {"header_claims_32768_square",
     [](const fs::path& dir) {
         useFixture(dir, image2File, "huge_header.png");
         return shippedShaders(dir);
     },
     "Failed to load texture 2\n", true, Premise::widerThanLargestTexture},
    // 16385 x 8192: one pixel wider than the largest texture, and 400 MB once decoded.
    {"one_pixel_wider_than_the_largest_texture",
     [](const fs::path& dir) {
         useFixture(dir, image1File, "empty_scan_16385x8192.jpg");
         return shippedShaders(dir);
     },
     "Failed to load texture 1\n", true, Premise::widerThanLargestTexture},
    {"bmp_named_png",
     [](const fs::path& dir) {
         useFixture(dir, image2File, "bmp_named.png");
         return shippedShaders(dir);
     },
     "Failed to load texture 2\n", false},
    {"tga_named_jpg",
     [](const fs::path& dir) {
         useFixture(dir, image1File, "tga_named.jpg");
         return shippedShaders(dir);
     },
     "Failed to load texture 1\n", false},
    {"gif_named_png",
     [](const fs::path& dir) {
         useFixture(dir, image2File, "gif_named.png");
         return shippedShaders(dir);
     },
     "Failed to load texture 2\n", false},

    {"working_directory_without_any_file",
     [](const fs::path& dir) {
         fs::remove_all(dir);
         fs::create_directory(dir);
         return unreadable();
     },
     "Failed to load texture 1\nFailed to load texture 2\n", false},
};

// The read-failure line: the program's heading, then what the C++ library of GCC, on Linux and
// in MinGW-w64 alike, says of a stream whose failure raised an exception.
constexpr const char* readFailureLine =
    "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: basic_ios::clear: iostream error\n";

constexpr const char* separator = "\n -- --------------------------------------------------- -- \n";
// The program's log buffer holds 1024 characters, the terminator included.
constexpr std::size_t programLogLength = 1023;

// The driver's full log of a failed check, fetched with room to spare.
std::string fullLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    log.resize(log.find('\0'));
    return log;
}

struct DriverBuild {
    std::string messages;
    bool compiled = true;
    bool linked = false;
    std::size_t longestLog = 0;
};

// The messages the program must print for these sources, from this process's own context on the
// same driver: the same compile and link, each failed check's log cut to the program's buffer.
// The text the driver receives from a file: what the program reads of it, up to the first NUL.
std::string receivedText(const std::string& bytes) {
    std::string text = readAsText(bytes);
    return text.substr(0, text.find('\0'));
}

DriverBuild driverBuild(const ShaderInput& input) {
    DriverBuild build;
    auto report = [&build](const char* heading, const char* type, const std::string& log) {
        build.longestLog = std::max(build.longestLog, log.size());
        build.messages +=
            std::string(heading) + type + "\n" + log.substr(0, programLogLength) + separator;
    };
    auto compile = [&](GLenum stage, const std::string& source, const char* type) {
        GLuint shader = glCreateShader(stage);
        const char* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint status = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        if (status == 0) {
            build.compiled = false;
            report("ERROR::SHADER_COMPILATION_ERROR of type: ", type, fullLog(shader, false));
        }
        return shader;
    };
    GLuint vertex = compile(GL_VERTEX_SHADER, receivedText(input.vertex), "VERTEX");
    GLuint fragment = compile(GL_FRAGMENT_SHADER, receivedText(input.fragment), "FRAGMENT");
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    build.linked = status != 0;
    if (!build.linked) {
        report("ERROR::PROGRAM_LINKING_ERROR of type: ", "PROGRAM", fullLog(program, true));
    }
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    glDeleteProgram(program);
    return build;
}

// Mesa prints every GL error on standard error under MESA_DEBUG.
LaunchOptions reportingGlErrors(const fs::path& dir) {
    return {PROGRAM_PATH, dir.string(), {{"MESA_DEBUG", "1"}}, {}};
}

// True when every line is Mesa's report of a GL_INVALID_OPERATION, or its count of repeats.
bool onlyInvalidOperationLines(const std::string& errors) {
    std::istringstream lines(errors);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Mesa: ", 0) != 0 || line.find(" GL_INVALID_OPERATION ") == line.npos) {
            return false;
        }
    }
    return true;
}

// The start of a long standard error, enough to show what it holds.
std::string head(const std::string& text) {
    return text.substr(0, 2000);
}

// Shadow memory and the allocator's quarantine of freed blocks grow a sanitizer build's resident
// size by hundreds of megabytes, and Wine's own libraries and heaps a Windows program's by a
// hundred, so the limit there is set above the peak of a run with the shipped files.
#ifdef __SANITIZE_ADDRESS__
constexpr bool residentBeyondTheProgram = true;
#else
constexpr bool residentBeyondTheProgram = underWine;
#endif
constexpr long residentLimitKilobytes = 200 * 1024;

class FaultMatrixTest : public GlTest, public testing::WithParamInterface<FaultCase> {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(x.connected());
        copyProgramFiles(PROGRAM_DIR, folder.path);
    }

    // The peak resident size of one run on the shipped files, measured once per process.
    long shippedPeakKilobytes() {
        static long peak = -1;
        if (peak < 0) {
            ProgramRun run(reportingGlErrors(folder.path));
            if (showProgramWindow(x) != 0) {
                x.tapKey("Escape");
            }
            run.waitForExit(exitSeconds);
            peak = run.peakResidentKilobytes();
        }
        return peak;
    }

    XSession x;
    // A copy of the build directory's shaders and resources, removed with the fixture.
    TemporaryFolder folder{"fault_matrix"};
};

TEST_P(FaultMatrixTest, PrintsExactlyItsMessagesKeepsRunningAndEscEndsItWithStatusZero) {
    const FaultCase& c = GetParam();
    long residentLimit = residentLimitKilobytes;
    if (c.hugeHeader && residentBeyondTheProgram) {
        residentLimit += shippedPeakKilobytes();
    }
    ShaderInput input = c.fault(folder.path);
    DriverBuild build = driverBuild(input);
    if (c.premise == Premise::failsOnlyAtLinking) {
        ASSERT_TRUE(build.compiled && !build.linked) << "the case must fail at linking only";
    }
    if (c.premise == Premise::driverLogOutgrowsTheBuffer) {
        ASSERT_GT(build.longestLog, programLogLength) << "the driver's log fits the buffer";
    }
    if (c.premise == Premise::widerThanLargestTexture) {
        GLint maxSide = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
        ASSERT_LT(maxSide, 16385) << "the fixture is no wider than this driver's largest texture";
    }

    ProgramRun run(reportingGlErrors(folder.path));
    Window window = showProgramWindow(x);
    ASSERT_NE(window, 0u) << run.output() << head(run.errors());
    if (build.linked) {
        // The objects spin in view, drawn with whatever textures resulted.
        EXPECT_TRUE(waitForNewFrames(x, window, framesOfARunGoingOn)) << head(run.errors());
    } else {
        // Without a linked program every frame shows the clear colour alone: only a frame drawn
        // after the window has grown fills it again.
        x.resize(window, 900, 700);
        EXPECT_TRUE(waitForClearColourAlone(x, window)) << head(run.errors());
    }
    EXPECT_TRUE(run.running());
    x.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(exitSeconds), 0) << head(run.errors());

    std::string expected = expectedVersionLine() + (input.readFailure ? readFailureLine : "") +
                           build.messages + c.imageMessages;
    EXPECT_EQ(run.output(), withLineEnds(expected));
    // A program that failed to link makes every frame's draws fail, as documented; nothing else
    // may reach standard error, and with a linked program nothing at all.
    if (build.linked) {
        EXPECT_EQ(programErrors(run.errors()), "") << head(run.errors());
    } else {
        EXPECT_TRUE(onlyInvalidOperationLines(programErrors(run.errors()))) << head(run.errors());
    }
    if (c.hugeHeader) {
        EXPECT_LT(run.peakResidentKilobytes(), residentLimit);
    }
}

INSTANTIATE_TEST_SUITE_P(, FaultMatrixTest, testing::ValuesIn(faultCases),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
