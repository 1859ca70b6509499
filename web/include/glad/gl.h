// The GL of the web build: WebGL 2 through Emscripten's GLES 3.0 header, under the loader's name.
#pragma once

// Emscripten links WebGL 2's entry points in directly, so the sources' loader header becomes this
// one and there is nothing to load. WebGL 2 has no polygon mode of its own: web/polygon_mode.js
// gives glPolygonMode, with the desktop's constants.
#include <GLES3/gl3.h>

#define GL_LINE 0x1B01
#define GL_FILL 0x1B02

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*GLADapiproc)(void);
typedef GLADapiproc (*GLADloadfunc)(const char* name);

void glPolygonMode(GLenum face, GLenum mode);

// The context made with the window already carries every entry point: reports success.
static inline int gladLoadGL(GLADloadfunc load) {
    (void)load;
    return 1;
}

#ifdef __cplusplus
}
#endif
