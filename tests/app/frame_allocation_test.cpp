// The frame loop's body makes no C++ allocation once every kind of frame has been drawn once.
// Every global operator new of this executable is replaced by one that counts while counting is
// on, so allocations made anywhere in the process, the driver's C++ code included, are seen.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include "app/frame_step.h"
#include "app/globals.h"
#include "app/scene.h"
#include "gl_test_context.h"
#include "scene_expectations.h"

namespace {

bool counting = false;
long allocationCount = 0;
// Where the counter's own check keeps its pointers, so the compiler cannot drop its allocations.
void* volatile keptAllocation = nullptr;

void* allocate(std::size_t size) {
    if (counting) {
        ++allocationCount;
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (counting) {
        ++allocationCount;
    }
    std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc takes only sizes that are multiples of the alignment.
    void* memory = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return operator new(size, alignment, std::nothrow);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace {

class FrameAllocationTest : public GlTest {};

// Every control state a frame can be drawn in: mode, quads or cubes, wireframe or not.
struct FrameKind {
    std::int32_t mode;
    std::int32_t cubes;
    bool wireframe;
};

FrameKind frameKind(int frame) {
    return {1 + frame % expectedShadingModes, (frame / expectedShadingModes) % 2,
            (frame / (2 * expectedShadingModes)) % 2 == 1};
}

TEST_F(FrameAllocationTest, CounterSeesAllocationsOfEveryForm) {
    allocationCount = 0;
    counting = true;
    auto single = std::make_unique<int>(1);
    auto array = std::make_unique<int[]>(4);
    struct alignas(64) Wide {
        char bytes[64];
    };
    auto wide = std::make_unique<Wide>();
    counting = false;
    keptAllocation = single.get();
    keptAllocation = array.get();
    keptAllocation = wide.get();
    EXPECT_EQ(allocationCount, 3);
}

TEST_F(FrameAllocationTest, NoneInAThousandFramesAfterTheFirstOfEachKind) {
    std::filesystem::current_path(PROGRAM_DIR);
    Scene scene = setUpScene();

    // The program's own frame step. The driver builds its code for a kind of frame the
    // first time it draws one, so each kind is drawn once before counting.
    auto frame = [&](int number) {
        FrameKind kind = frameKind(number);
        renderingType = kind.mode;
        showCubes = kind.cubes;
        wireframeHeld = kind.wireframe;
        stepFrame(window(), scene);
    };
    for (int number = 0; number < 4 * expectedShadingModes; ++number) {
        frame(number);
    }
    glFinish();

    allocationCount = 0;
    counting = true;
    for (int number = 0; number < 1000; ++number) {
        frame(number);
    }
    glFinish();
    counting = false;
    expectNoGlError();
    EXPECT_EQ(allocationCount, 0);

    renderingType = 1;
    showCubes = 0;
    wireframeHeld = false;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    GLuint textures[2] = {scene.texture1Id, scene.texture2Id};
    glDeleteTextures(2, textures);
    deleteMesh(scene.quadMesh);
    deleteMesh(scene.cubeMesh);
    glDeleteProgram(scene.shader.programId);
}

}  // namespace
