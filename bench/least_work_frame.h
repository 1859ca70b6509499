// The least work that draws drawFrame's picture: the benchmark's reference for the frame's cost.
#pragma once

#include <glad/gl.h>

#include "app/scene.h"

// The frame's uniform locations, looked up once for the life of the program.
struct FrameUniforms {
    GLint renderingType = -1;
    GLint model = -1;
    GLint view = -1;
    GLint projection = -1;
    GLint objectColor = -1;
    GLint lightColor = -1;
    GLint objectType = -1;
};

FrameUniforms lookUpFrameUniforms(GLuint programId);

// drawFrame's GL calls in its order, with the same state, matrices and draws, but with the
// locations given instead of looked up and the clock read once for all objects.
void drawLeastWorkFrame(const FrameUniforms& uniforms, const Scene& scene);
