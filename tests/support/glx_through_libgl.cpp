// Preloaded ahead of apitrace's GLX tracer into the traced program. The tracer stands in for the
// GL library only when a program opens libGL.so.1 (or libGL.so) by name; a GLFW that opens
// libGLX.so.0 first would reach the driver past the tracer, and the trace would hold no call. The
// GLX library is opened as libGL.so.1 instead, which offers the same GLX functions, so that every
// GL call the program makes goes through the tracer, whichever GLFW it runs on.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int flags) {
    using Open = void* (*)(const char*, int);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    if (file != nullptr && std::strcmp(file, "libGLX.so.0") == 0) {
        file = "libGL.so.1";
    }
    return next(file, flags);
}
