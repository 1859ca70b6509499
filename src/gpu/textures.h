// The two 2D textures the shaders sample, decoded from image files and uploaded to GL.
#pragma once

#include <glad/gl.h>

// Makes every later decode return rows bottom-up, matching GL's lower-left texture origin, so
// texture coordinate (0, 0) samples the image's bottom-left pixel. The switch is process-wide and
// stays on; call it once before the first createTexture.
void flipImagesOnLoad();

// The widest and tallest image, in pixels, that the current context takes as a texture
// (GL_MAX_TEXTURE_SIZE): createTexture's maxSide.
GLint largestTextureSide();

// Creates a GL_TEXTURE_2D from the image at path (relative paths against the working directory),
// uploaded as format, which is GL_RGB or GL_RGBA, with unsigned-byte components, GL_REPEAT wrap,
// GL_LINEAR filters and a generated mipmap chain. Only PNG and JPEG files decode. When the file is
// missing, cannot be decoded, or its header gives a width or height above maxSide pixels (the
// context's GL_MAX_TEXTURE_SIZE), prints failureMessage and a newline to standard output and
// leaves the texture without images (it samples as black); an oversized image is refused from its
// header, before any of its pixels are decoded. Returns the texture's name either way, still bound
// to GL_TEXTURE_2D of the active unit. Needs a current GL context.
GLuint createTexture(const char* path, GLenum format, const char* failureMessage, GLint maxSide);
