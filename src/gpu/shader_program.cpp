#include "gpu/shader_program.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Ends every build message, so a reader sees where a driver log stops.
constexpr const char* logSeparator =
    "\n -- --------------------------------------------------- -- ";

// The log buffer of one check; drivers cut longer logs to fit, terminator included.
constexpr GLsizei logCapacity = 1024;

}  // namespace

ShaderProgram::ShaderProgram(const char* vertexPath, const char* fragmentPath) {
    std::string vertexSource;
    std::string fragmentSource;
    std::ifstream vertexFile;
    std::ifstream fragmentFile;
    vertexFile.exceptions(std::ifstream::failbit | std::ifstream::badbit);
    fragmentFile.exceptions(std::ifstream::failbit | std::ifstream::badbit);
    try {
        vertexFile.open(vertexPath);
        fragmentFile.open(fragmentPath);
        // Only the string streams see how the copies end, and they throw nothing: a read error
        // part-way through a file keeps what was read so far.
        std::stringstream vertexText;
        std::stringstream fragmentText;
        vertexText << vertexFile.rdbuf();
        fragmentText << fragmentFile.rdbuf();
        vertexFile.close();
        fragmentFile.close();
        vertexSource = vertexText.str();
        fragmentSource = fragmentText.str();
    } catch (const std::ifstream::failure& error) {
        std::cout << "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: " << error.what() << std::endl;
    }

    GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexSource, "VERTEX");
    GLuint fragment = compileStage(GL_FRAGMENT_SHADER, fragmentSource, "FRAGMENT");

    programId = glCreateProgram();
    glAttachShader(programId, vertex);
    glAttachShader(programId, fragment);
    glLinkProgram(programId);
    reportBuildErrors(programId, "PROGRAM");

    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

GLuint ShaderProgram::compileStage(GLenum stage, const std::string& source, const char* type) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    reportBuildErrors(shader, type);
    return shader;
}

void ShaderProgram::reportBuildErrors(GLuint object, const char* type) {
    GLint status = 0;
    GLchar log[logCapacity] = {};
    if (std::strcmp(type, "PROGRAM") == 0) {
        glGetProgramiv(object, GL_LINK_STATUS, &status);
        if (status == 0) {
            glGetProgramInfoLog(object, logCapacity, nullptr, log);
            std::cout << "ERROR::PROGRAM_LINKING_ERROR of type: " << type << "\n"
                      << log << logSeparator << std::endl;
        }
    } else {
        glGetShaderiv(object, GL_COMPILE_STATUS, &status);
        if (status == 0) {
            glGetShaderInfoLog(object, logCapacity, nullptr, log);
            std::cout << "ERROR::SHADER_COMPILATION_ERROR of type: " << type << "\n"
                      << log << logSeparator << std::endl;
        }
    }
}
