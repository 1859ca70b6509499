/*
 * Builds shader programs from files and checks both the resulting OpenGL program and the text
 * printed on standard output. Most tests write sources into a temporary folder, start a capture,
 * construct a ShaderProgram and finish the capture before they assert anything about it. Expected
 * compile messages are put together from a log that the same driver writes for the same source,
 * since the wording differs between drivers. The last test builds the shipped shaders instead and
 * lists their active uniforms and attributes.
 */
#include "gpu/shader_program.h"

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "gl_test_context.h"
#include "stdout_capture.h"
#include "temporary_folder.h"

namespace {

// Ends each compile or link message. It starts with a newline of its own, so it follows a log
// directly, whether or not that log ends in one.
const std::string separator = "\n -- --------------------------------------------------- -- \n";

const char* validVertex = R"(#version 330 core
layout (location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";

const char* validFragment = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Shader sources written to a private folder for one test.
class ShaderProgramTest : public GlTest {
  protected:
    std::string write(const std::string& name, const std::string& text) {
        std::string path = (folder_.path / name).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before any shader is built from it. Binary mode keeps the newlines as written.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Gives a path inside the test's own folder without creating the file, so nothing can exist
    // there unless the test wrote it.
    std::string missing(const std::string& name) { return (folder_.path / name).string(); }

    // GoogleTest makes a new fixture object for each test, so every test starts with a folder of
    // its own.
    TemporaryFolder folder_{"shader_program_test"};
};

GLint linkStatus(GLuint program) {
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status;
}

// The driver's own log for a stage compiled here, independently of the code under test.
std::string compileLogOf(GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    // The length OpenGL reports counts the terminating null, which would make the string differ
    // from printed text. Cutting at the first null removes it; a length of 0 gives an empty log.
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search moves on by one character, so overlapping matches count too: "aa" occurs twice in
    // "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(ShaderProgramTest, ValidPairLinksSilentlyAndFlagsBothShadersForDeletion) {
    std::string vertex = write("valid.vs", validVertex);
    std::string fragment = write("valid.fs", validFragment);

    StdoutCapture capture;
    ShaderProgram program(vertex.c_str(), fragment.c_str());
    EXPECT_EQ(capture.finish(), "");

    ASSERT_NE(program.programId, 0u);
    EXPECT_EQ(linkStatus(program.programId), GL_TRUE);
    // Room for four names, though two are expected, lets a surplus shader show up in the count.
    GLuint attached[4] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program.programId, 4, &count, attached);
    ASSERT_EQ(count, 2);
    for (GLsizei i = 0; i < count; ++i) {
        GLint flagged = GL_FALSE;
        glGetShaderiv(attached[i], GL_DELETE_STATUS, &flagged);
        // A shader that is deleted while attached is only flagged and lives until the program lets
        // go of it. That is why its name can still be queried here, and why the flag shows that it
        // will not outlive the program.
        EXPECT_EQ(flagged, GL_TRUE) << "shader " << attached[i];
    }
    expectNoGlError();
}

TEST_F(ShaderProgramTest, MissingVertexFileIsReportedFirstAndFragmentFileIsNeverOpened) {
    std::string fragment = write("valid.fs", validFragment);
#ifdef __linux__
    // Only Linux tells a test that a file was opened; elsewhere the output below is the proof.
    int watcher = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watcher, 0);
    // The watch must come after write(), whose own opening of the file would otherwise be reported
    // as an event.
    ASSERT_GE(inotify_add_watch(watcher, fragment.c_str(), IN_OPEN), 0);
#endif

    StdoutCapture capture;
    // The temporary string from missing() lives until the end of this declaration, so its pointer
    // is valid throughout the constructor.
    ShaderProgram program(missing("absent.vs").c_str(), fragment.c_str());
    std::string output = capture.finish();

#ifdef __linux__
    // An event can be followed by a file name, hence the extra 256 bytes. With too small a buffer
    // read would fail, and that would look just like no event.
    char event[sizeof(inotify_event) + 256];
    // The descriptor is non-blocking, so read returns -1 at once when nothing has happened; a
    // positive result means that an open was recorded.
    EXPECT_LT(read(watcher, event, sizeof event), 0) << "the fragment file was opened";
    close(watcher);
#endif

    const std::string readFailure = "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: ";
    // rfind with position 0 looks for a match at the very start only, so this is a "starts with"
    // test.
    EXPECT_EQ(output.rfind(readFailure, 0), 0u) << output;
    EXPECT_EQ(occurrences(output, readFailure), 1u);
    std::string firstLine = output.substr(0, output.find('\n'));
    EXPECT_GT(firstLine.size(), readFailure.size()) << "no description of the stream failure";
    // Both sources stay empty, so both stages fail and the link fails after them.
    EXPECT_EQ(occurrences(output, "ERROR::SHADER_COMPILATION_ERROR of type: VERTEX\n"), 1u);
    EXPECT_EQ(occurrences(output, "ERROR::SHADER_COMPILATION_ERROR of type: FRAGMENT\n"), 1u);
    EXPECT_EQ(occurrences(output, "ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM\n"), 1u);
    EXPECT_EQ(linkStatus(program.programId), GL_FALSE);
}

TEST_F(ShaderProgramTest, FragmentSyntaxErrorGivesOneCompileThenOneLinkMessage) {
    // The assignment has no right-hand side. The vertex shader is valid, so the fragment stage is
    // the only one that can fail to compile.
    const char* broken = "#version 330 core\nout vec4 fragColor;\nvoid main() { fragColor = }\n";
    std::string vertex = write("valid.vs", validVertex);
    std::string fragment = write("broken.fs", broken);

    StdoutCapture capture;
    ShaderProgram program(vertex.c_str(), fragment.c_str());
    std::string output = capture.finish();

    std::string compileMessage = "ERROR::SHADER_COMPILATION_ERROR of type: FRAGMENT\n" +
                                 compileLogOf(GL_FRAGMENT_SHADER, broken) + separator;
    // An assertion that stops the test, because the substr below relies on the output being at
    // least as long as compileMessage.
    ASSERT_EQ(output.rfind(compileMessage, 0), 0u) << output;
    std::string linkMessage = output.substr(compileMessage.size());
    EXPECT_EQ(linkMessage.rfind("ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM\n", 0), 0u)
        << linkMessage;
    EXPECT_EQ(occurrences(linkMessage, separator), 1u);
    // The separator must be the last thing printed: its position plus its length equals the length
    // of the whole link message.
    EXPECT_EQ(linkMessage.size() - separator.size(), linkMessage.rfind(separator));
    EXPECT_EQ(occurrences(output, "ERROR::"), 2u);
    EXPECT_EQ(linkStatus(program.programId), GL_FALSE);
}

TEST_F(ShaderProgramTest, LogLongerThanTheBufferIsCutTo1023Characters) {
    std::string longSource = "#version 330 core\nout vec4 fragColor;\nvoid main() {\n";
    // Each line uses a new name, since a compiler may report the same undeclared name just once.
    for (int i = 0; i < 60; ++i) {
        longSource += "    fragColor = vec4(undeclaredName" + std::to_string(i) + ");\n";
    }
    longSource += "}\n";
    std::string fullLog = compileLogOf(GL_FRAGMENT_SHADER, longSource.c_str());
    // A log of 1023 characters would still be printed whole; 1024 is the shortest that shows the
    // cut.
    ASSERT_GT(fullLog.size(), 1023u) << "the fixture must make the driver write a long log";

    std::string vertex = write("valid.vs", validVertex);
    std::string fragment = write("long.fs", longSource);
    StdoutCapture capture;
    ShaderProgram program(vertex.c_str(), fragment.c_str());
    std::string output = capture.finish();

    // The separator straight after character 1023 proves where the log was cut. With the null that
    // glGetShaderInfoLog adds, 1023 characters fill 1024 bytes.
    std::string expected =
        "ERROR::SHADER_COMPILATION_ERROR of type: FRAGMENT\n" + fullLog.substr(0, 1023) + separator;
    EXPECT_EQ(output.rfind(expected, 0), 0u) << output.substr(0, 200);
}

TEST_F(ShaderProgramTest, EmptyReadableFileIsNoReadFailure) {
    std::string vertex = write("empty.vs", "");
    std::string fragment = write("valid.fs", validFragment);

    StdoutCapture capture;
    ShaderProgram program(vertex.c_str(), fragment.c_str());
    std::string output = capture.finish();

    EXPECT_EQ(output.find("FILE_NOT_SUCCESSFULLY_READ"), std::string::npos) << output;
    // This message must open the output, so nothing may be printed about reading the file before
    // the compiler's complaint.
    std::string expected = "ERROR::SHADER_COMPILATION_ERROR of type: VERTEX\n" +
                           compileLogOf(GL_VERTEX_SHADER, "") + separator;
    EXPECT_EQ(output.rfind(expected, 0), 0u) << output;
    EXPECT_EQ(linkStatus(program.programId), GL_FALSE);
}

TEST_F(ShaderProgramTest, DirectoryAsPathFailsTheBuildWithoutCrashing) {
    std::string fragment = write("valid.fs", validFragment);

    StdoutCapture capture;
    // Whether opening a directory fails or only reading from it depends on the platform, so the
    // test asks for no particular read message, just the failed stage and the failed link.
    ShaderProgram program(folder_.path.string().c_str(), fragment.c_str());
    std::string output = capture.finish();

    // The program object exists even though linking failed, so its link status can still be
    // queried.
    EXPECT_NE(program.programId, 0u);
    EXPECT_EQ(linkStatus(program.programId), GL_FALSE);
    EXPECT_EQ(occurrences(output, "ERROR::SHADER_COMPILATION_ERROR of type: VERTEX\n"), 1u)
        << output;
    EXPECT_EQ(occurrences(output, "ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM\n"), 1u);
}

// The shipped shader files, as the program reads them.
TEST_F(GlTest, ShippedShadersLinkWithEveryUniformActiveAndFixedAttributeLocations) {
    StdoutCapture capture;
    ShaderProgram program(SHADER_DIR "/" PROGRAM_VERTEX_SHADER,
                          SHADER_DIR "/" PROGRAM_FRAGMENT_SHADER);
    EXPECT_EQ(capture.finish(), "");
    ASSERT_EQ(linkStatus(program.programId), GL_TRUE);

    // The driver chooses the order of uniforms, so they are collected by name. The linker drops
    // unused ones, and comparing whole maps therefore catches a uniform that is declared but no
    // longer used, as well as an unexpected new one.
    std::map<std::string, GLenum> uniforms;
    GLint count = 0;
    glGetProgramiv(program.programId, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[64];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program.programId, static_cast<GLuint>(i), sizeof name, nullptr, &size,
                           &type, name);
        uniforms[name] = type;
    }
    const std::map<std::string, GLenum> expectedUniforms = {
        {"model", GL_FLOAT_MAT4},    {"view", GL_FLOAT_MAT4},        {"projection", GL_FLOAT_MAT4},
        {"texture1", GL_SAMPLER_2D}, {"texture2", GL_SAMPLER_2D},    {"renderingType", GL_INT},
        {"objectType", GL_INT},      {"objectColor", GL_FLOAT_VEC3}, {"lightColor", GL_FLOAT_VEC3},
    };
    EXPECT_EQ(uniforms, expectedUniforms);

    std::map<GLint, GLenum> attributes;
    glGetProgramiv(program.programId, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[64];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program.programId, static_cast<GLuint>(i), sizeof name, nullptr, &size,
                          &type, name);
        // Keyed by location because vertex arrays refer to attributes by number. Types vec3, vec3
        // and vec2 at 0, 1 and 2 match the 3, 3 and 2 components that the mesh tests expect at
        // those locations.
        attributes[glGetAttribLocation(program.programId, name)] = type;
    }
    const std::map<GLint, GLenum> expectedAttributes = {
        {0, GL_FLOAT_VEC3}, {1, GL_FLOAT_VEC3}, {2, GL_FLOAT_VEC2}};
    EXPECT_EQ(attributes, expectedAttributes);
    expectNoGlError();
}

}  // namespace
