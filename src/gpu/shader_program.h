// The GL program built from a vertex and a fragment shader source file.
#pragma once

#include <glad/gl.h>

#include <string>

// Reads both files, compiles and links them, and reports every failure on standard output in a
// fixed text. A failed build is never fatal: programId then names an unlinked program, and the
// draws that use it are rejected by GL. The program object is never deleted by this class.
class ShaderProgram {
  public:
    // Paths are opened as passed, relative ones against the working directory.
    ShaderProgram(const char* vertexPath, const char* fragmentPath);

    GLuint programId = 0;

  private:
    // Creates and compiles one stage, reporting a failed compile under type.
    static GLuint compileStage(GLenum stage, const std::string& source, const char* type);
    // type is "VERTEX", "FRAGMENT" or "PROGRAM"; only "PROGRAM" checks a link status.
    static void reportBuildErrors(GLuint object, const char* type);
};
