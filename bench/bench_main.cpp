// The benchmark: whole frames in every mode, the least-work frame, the start-up phases and the
// matrix builders, all in one process on one hidden 800 x 600 window, each printed as a ratio to
// its reference case. `--smoke` runs every case for one iteration only.
#include <glad/gl.h>

#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/frame_renderer.h"
#include "app/globals.h"
#include "app/scene.h"
#include "app/window_system.h"
#include "gpu/textures.h"
#include "hidden_window.h"
#include "least_work_frame.h"
#include "ratio_table.h"
#include "view/fly_camera.h"

namespace {

// Everything the frame draws, set up as main sets it up, and the largest texture side for the
// start-up case of the textures.
struct BenchScene {
    GLint maxTextureSide = 0;
    Scene scene;
    FrameUniforms uniforms;
};

BenchScene* createBenchScene() {
    Scene scene = setUpScene();
    return new BenchScene{largestTextureSide(), scene, lookUpFrameUniforms(scene.shader.programId)};
}

const char* const benchWindowTitle = "benchmark";
GLFWwindow* benchWindow = nullptr;
BenchScene* bench = nullptr;

// A case whose GL calls raised an error measured something else: it fails instead.
void failOnGlError(benchmark::State& state) {
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        static char message[64];
        std::snprintf(message, sizeof message, "GL error 0x%x", error);
        state.SkipWithError(message);
    }
}

// The objects spin with the clock, and the pixels they cover, and so a frame's cost, change
// with their angle. Every frame case steps the clock through the same poses, a whole turn in
// posesPerTurn frames, so that all cases draw the same mix of poses.
constexpr int posesPerTurn = 32;

void setPose(int frame) {
    glfwSetTime(static_cast<double>(frame % posesPerTurn) * 6.283185307179586 / posesPerTurn);
}

void setScene(int mode, int cubes) {
    renderingType = mode;
    showCubes = cubes;
    wireframeHeld = false;
}

void wholeFrame(benchmark::State& state, int mode, int cubes) {
    setScene(mode, cubes);
    const Scene& scene = bench->scene;
    int frame = 0;
    for (auto _ : state) {
        setPose(frame++);
        drawFrame(scene.shader, scene.quadMesh, scene.cubeMesh, scene.texture1Id, scene.texture2Id,
                  scene.lightModel);
        glFinish();
    }
    failOnGlError(state);
}

void leastWorkFrame(benchmark::State& state, int mode, int cubes) {
    setScene(mode, cubes);
    int frame = 0;
    for (auto _ : state) {
        setPose(frame++);
        drawLeastWorkFrame(bench->uniforms, bench->scene);
        glFinish();
    }
    failOnGlError(state);
}

// What drawFrame does beyond the least-work frame, alone: its seven look-ups and ten clock reads.
void lookUpsAndClockReads(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookUpFrameUniforms(bench->scene.shader.programId));
        for (int i = 0; i < objectCount; ++i) {
            benchmark::DoNotOptimize(glfwGetTime());
        }
    }
    failOnGlError(state);
}

void clearOnlyFrame(benchmark::State& state) {
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
    }
    failOnGlError(state);
}

void windowAndContext(benchmark::State& state) {
    for (auto _ : state) {
        GLFWwindow* window = createHiddenWindow(benchWindowTitle);
        if (window == nullptr) {
            state.SkipWithError("no window");
            break;
        }
        glFinish();
        glfwDestroyWindow(window);
    }
    glfwMakeContextCurrent(benchWindow);
    failOnGlError(state);
}

void shaderProgram(benchmark::State& state) {
    for (auto _ : state) {
        ShaderProgram built(vertexShaderFile, fragmentShaderFile);
        glFinish();
        glDeleteProgram(built.programId);
    }
    failOnGlError(state);
}

void bothMeshes(benchmark::State& state) {
    for (auto _ : state) {
        Mesh quads = createQuadMesh();
        Mesh cubes = createCubeMesh();
        glFinish();
        deleteMesh(quads);
        deleteMesh(cubes);
    }
    failOnGlError(state);
}

void bothTextures(benchmark::State& state) {
    for (auto _ : state) {
        GLuint textures[2] = {createTexture1(bench->maxTextureSide),
                              createTexture2(bench->maxTextureSide)};
        glFinish();
        glDeleteTextures(2, textures);
    }
    failOnGlError(state);
}

void perspectiveCall(benchmark::State& state) {
    float fovDegrees = camera.fovDegrees;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fovDegrees);
        benchmark::DoNotOptimize(perspective(fovDegrees));
    }
}

void lookAtCall(benchmark::State& state) {
    FlyCamera pose = camera;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pose);
        benchmark::DoNotOptimize(lookAt(pose.position, pose.position + pose.front, pose.up));
    }
}

void rotateThenTranslateCall(benchmark::State& state) {
    float angle = 0.5f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(angle);
        benchmark::DoNotOptimize(
            translate(rotate(identity(), angle, objectAxes[3]), objectPositions[3]));
    }
}

const char* const shapeNames[2] = {"quads", "cubes"};

std::string frameName(const char* kind, int mode, int cubes) {
    return std::string(kind) + " mode " + std::to_string(mode) + " " + shapeNames[cubes];
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    int argCount = static_cast<int>(args.size());
    benchmark::Initialize(&argCount, args.data());

    chooseWindowSystem();
    if (!glfwInit()) {
        std::fprintf(stderr, "benchmark: GLFW did not start\n");
        return 1;
    }
    benchWindow = createHiddenWindow(benchWindowTitle);
    if (benchWindow == nullptr) {
        std::fprintf(stderr, "benchmark: no OpenGL 3.3 core context (is DISPLAY set?)\n");
        glfwTerminate();
        return 1;
    }
    // The scene's files are read where the program reads them: beside it in its build folder.
    std::filesystem::current_path(PROGRAM_DIR);
    bench = createBenchScene();

    const std::string clearOnly = "clear-only frame";
    const std::string window = "start-up: window and context";
    const std::string leastQuads = frameName("least-work", 1, 0);
    std::vector<RatioRow> rows;
    // The driver draws on threads of its own: a frame's work is the process's CPU time over all
    // its threads, which on a shared machine is far steadier than wall time. Start-up mostly
    // waits for the X server, another process, so it is timed by the wall clock.
    auto add = [smoke](benchmark::internal::Benchmark* registered, bool wallClock) {
        if (wallClock) {
            registered->UseRealTime();
        } else {
            registered->MeasureProcessCPUTime();
        }
        if (smoke) {
            registered->Iterations(1);
        }
    };

    add(benchmark::RegisterBenchmark(clearOnly.c_str(), clearOnlyFrame), false);
    for (int cubes : {0, 1}) {
        for (int mode = 1; mode <= shadingModeCount; ++mode) {
            std::string name = frameName("drawFrame", mode, cubes);
            add(benchmark::RegisterBenchmark(name.c_str(), wholeFrame, mode, cubes), false);
            rows.push_back({name, clearOnly});
        }
    }
    // The modes side by side: each against mode 1 with the same objects.
    for (int cubes : {0, 1}) {
        for (int mode = 2; mode <= shadingModeCount; ++mode) {
            rows.push_back({frameName("drawFrame", mode, cubes), frameName("drawFrame", 1, cubes)});
        }
    }
    for (auto [mode, cubes] : {std::pair{1, 0}, std::pair{lightCubeMode, 1}}) {
        std::string name = frameName("least-work", mode, cubes);
        add(benchmark::RegisterBenchmark(name.c_str(), leastWorkFrame, mode, cubes), false);
        rows.push_back({frameName("drawFrame", mode, cubes), name});
    }

    const char* extraWork = "look-ups and clock reads";
    add(benchmark::RegisterBenchmark(extraWork, lookUpsAndClockReads), false);
    rows.push_back({extraWork, leastQuads});

    add(benchmark::RegisterBenchmark(window.c_str(), windowAndContext), true);
    struct Phase {
        const char* name;
        void (*run)(benchmark::State&);
    };
    for (Phase phase : {Phase{"start-up: shader program", shaderProgram},
                        Phase{"start-up: both meshes", bothMeshes},
                        Phase{"start-up: both textures", bothTextures}}) {
        add(benchmark::RegisterBenchmark(phase.name, phase.run), true);
        rows.push_back({phase.name, window});
    }
    // Per call, against a whole frame: the share of a frame one call takes.
    for (Phase builder : {Phase{"perspective", perspectiveCall}, Phase{"lookAt", lookAtCall},
                          Phase{"rotate then translate", rotateThenTranslateCall}}) {
        add(benchmark::RegisterBenchmark(builder.name, builder.run), false);
        rows.push_back({builder.name, leastQuads});
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool complete = reporter.printTable(std::cout, rows);
    benchmark::Shutdown();

    delete bench;
    glfwTerminate();
    return complete ? 0 : 1;
}
