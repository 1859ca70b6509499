/*
 * Checks the quad and cube meshes and the light's placement against values written out in the
 * tests. The mesh tests create a mesh, read its buffers, bindings or attributes back from OpenGL,
 * and delete it. They end with expectNoGlError, so that an error raised by creation, queries or
 * deletion shows up in the test that caused it. Two case tables run the same checks over both
 * meshes, one row per mesh or per attribute. The light tests make no OpenGL calls and compare
 * floats by their bits.
 */
#include "gpu/scene_meshes.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "gl_test_context.h"

namespace {

// Everything a GL buffer holds, read back as elements of T.
template <typename T>
std::vector<T> bufferContents(GLuint buffer) {
    // The copy target is used because binding here changes neither GL_ARRAY_BUFFER nor the index
    // buffer recorded in a vertex array, so reading a buffer does not disturb the state that other
    // checks look at.
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    GLint bytes = 0;
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &bytes);
    std::vector<T> contents(static_cast<std::size_t>(bytes) / sizeof(T));
    // The division above drops a remainder. A buffer of 50 bytes read as floats would give 12
    // elements, or 48 bytes, and fail here instead of losing its tail unnoticed.
    EXPECT_EQ(contents.size() * sizeof(T), static_cast<std::size_t>(bytes));
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, bytes, contents.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return contents;
}

GLint integerState(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

using SceneMeshesTest = GlTest;

// Names each parameterised case after its own name field.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

TEST_F(SceneMeshesTest, QuadBuffersHoldThePositionsColoursTexCoordsAndIndices) {
    Mesh quad = createQuadMesh();
    EXPECT_EQ(bufferContents<float>(quad.buffers[0]),
              (std::vector<float>{0.5f, 0.5f, 0.0f, 0.5f, -0.5f, 0.0f, -0.5f, -0.5f, 0.0f, -0.5f,
                                  0.5f, 0.0f}));
    EXPECT_EQ(bufferContents<float>(quad.buffers[1]),
              (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0}));
    EXPECT_EQ(bufferContents<float>(quad.buffers[2]), (std::vector<float>{1, 1, 1, 0, 0, 0, 0, 1}));
    // The corners run top right, bottom right, bottom left, top left. The two triangles share the
    // diagonal from corner 1 to corner 3.
    EXPECT_EQ(bufferContents<std::uint32_t>(quad.buffers[3]),
              (std::vector<std::uint32_t>{0, 1, 3, 1, 2, 3}));
    deleteMesh(quad);
    expectNoGlError();
}

TEST_F(SceneMeshesTest, CubeBuffersHoldTheInterleavedFacesAndTheirIndices) {
    // Corners 0-3 of the faces +z, -z, -x, +x, +y, -y.
    const float faceCorners[6][4][3] = {
        {{-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}},
        {{0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}},
        {{-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}},
        {{0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {{-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}},
        {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}},
    };
    // Colours and texture coordinates go by the corner's number within its face, not by its place
    // in space, so a cube corner shared by three faces can have a different colour on each. That
    // is why the cube needs 24 vertices rather than 8.
    const float cornerColours[4][3] = {
        {0.193f, 0.76f, 0.562f},
        {0.031f, 0.274f, 0.019f},
        {0.563f, 0.373f, 0.07f},
        {0.439f, 0.992f, 0.698f},
    };
    const float cornerTexCoords[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    for (std::uint32_t face = 0; face < 6; ++face) {
        for (int k = 0; k < 4; ++k) {
            // Each vertex is 3 + 3 + 2 = 8 floats, or 32 bytes. The order of these three inserts
            // is the interleaving that the cube rows of attributeCases describe with their offsets
            // 0, 12 and 24.
            vertices.insert(vertices.end(), faceCorners[face][k], faceCorners[face][k] + 3);
            vertices.insert(vertices.end(), cornerColours[k], cornerColours[k] + 3);
            vertices.insert(vertices.end(), cornerTexCoords[k], cornerTexCoords[k] + 2);
        }
        // Face 2 starts at vertex 8 and gives 8, 9, 10, 8, 10, 11. Six faces of six indices make
        // the 36 that meshCases expects.
        std::uint32_t first = 4 * face;
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }

    Mesh cube = createCubeMesh();
    EXPECT_EQ(bufferContents<float>(cube.buffers[0]), vertices);
    EXPECT_EQ(bufferContents<std::uint32_t>(cube.buffers[1]), indices);
    deleteMesh(cube);
    expectNoGlError();
}

// What one mesh records and leaves behind, independently of its attributes.
struct MeshCase {
    const char* name;
    Mesh (*create)();
    int bufferCount;
    GLsizei indexCount;
    // Slot of the buffer left on GL_ARRAY_BUFFER, or -1 for none.
    int boundArrayBufferSlot;
};

void PrintTo(const MeshCase& c, std::ostream* out) {
    *out << c.name;
}

// The quad keeps positions, colours, texture coordinates and indices in four buffers, and its
// texture coordinate buffer, slot 2, stays bound after creation. The cube has one interleaved
// buffer and one index buffer and leaves nothing bound.
const MeshCase meshCases[] = {
    {"quad", createQuadMesh, 4, 6, 2},
    {"cube", createCubeMesh, 2, 36, -1},
};

// GlTest already derives from testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class MeshRecordTest : public GlTest, public testing::WithParamInterface<MeshCase> {};

TEST_P(MeshRecordTest, NamesItsObjectsAndRecordsTheIndexBufferInTheVertexArray) {
    const MeshCase& c = GetParam();
    Mesh mesh = c.create();
    EXPECT_EQ(mesh.bufferCount, c.bufferCount);
    EXPECT_EQ(mesh.indexCount, c.indexCount);
    // These bindings must be read right after creation, before the test binds the vertex array
    // itself further down.
    EXPECT_EQ(integerState(GL_VERTEX_ARRAY_BINDING), 0);
    GLuint expectedArrayBuffer =
        c.boundArrayBufferSlot < 0 ? 0 : mesh.buffers[c.boundArrayBufferSlot];
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_ARRAY_BUFFER_BINDING)), expectedArrayBuffer);
    EXPECT_TRUE(glIsVertexArray(mesh.vertexArray));
    for (int slot = 0; slot < 4; ++slot) {
        if (slot < c.bufferCount) {
            EXPECT_TRUE(glIsBuffer(mesh.buffers[slot])) << "slot " << slot;
        } else {
            // Slots past the mesh's own count must be zero: for the cube these are slots 2 and 3.
            EXPECT_EQ(mesh.buffers[slot], 0u) << "slot " << slot;
        }
    }

    glBindVertexArray(mesh.vertexArray);
    // The index buffer binding belongs to the vertex array, so binding the array alone must bring
    // it back. By convention the indices sit in the last used slot, 3 for the quad and 1 for the
    // cube.
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_ELEMENT_ARRAY_BUFFER_BINDING)),
              mesh.buffers[c.bufferCount - 1]);
    glBindVertexArray(0);
    deleteMesh(mesh);
    expectNoGlError();
}

TEST_P(MeshRecordTest, DeleteLeavesNoNameAlive) {
    Mesh mesh = GetParam().create();
    deleteMesh(mesh);
    // The test above finds the same queries true for a live mesh, so false here is the effect of
    // deleteMesh.
    EXPECT_FALSE(glIsVertexArray(mesh.vertexArray));
    for (int slot = 0; slot < mesh.bufferCount; ++slot) {
        EXPECT_FALSE(glIsBuffer(mesh.buffers[slot])) << "slot " << slot;
    }
    expectNoGlError();
}

INSTANTIATE_TEST_SUITE_P(Meshes, MeshRecordTest, testing::ValuesIn(meshCases), caseName<MeshCase>);

struct AttributeCase {
    const char* name;
    Mesh (*create)();
    GLuint location;
    GLint components;
    GLint strideBytes;
    std::uintptr_t offsetBytes;
    int bufferSlot;
};

void PrintTo(const AttributeCase& c, std::ostream* out) {
    *out << c.name;
}

// The quad's attributes are tightly packed in separate buffers, so a stride is just the
// attribute's size: 3 floats are 12 bytes and 2 floats are 8.
const AttributeCase attributeCases[] = {
    {"quad_position", createQuadMesh, 0, 3, 12, 0, 0},
    {"quad_colour", createQuadMesh, 1, 3, 12, 0, 1},
    {"quad_texcoord", createQuadMesh, 2, 2, 8, 0, 2},
    {"cube_position", createCubeMesh, 0, 3, 32, 0, 0},
    {"cube_colour", createCubeMesh, 1, 3, 32, 12, 0},
    {"cube_texcoord", createCubeMesh, 2, 2, 32, 24, 0},
};

class MeshAttributeTest : public GlTest, public testing::WithParamInterface<AttributeCase> {};

TEST_P(MeshAttributeTest, IsEnabledFloatsFromItsBufferAtItsStrideAndOffset) {
    const AttributeCase& c = GetParam();
    Mesh mesh = c.create();
    glBindVertexArray(mesh.vertexArray);
    auto attribute = [&](GLenum name) {
        // No expected value is -1, so a query that fails and writes nothing cannot pass as
        // GL_FALSE, which is 0.
        GLint value = -1;
        glGetVertexAttribiv(c.location, name, &value);
        return value;
    };
    EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
    EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_SIZE), c.components);
    EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_FLOAT);
    EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), GL_FALSE);
    EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_STRIDE), c.strideBytes);
    // This is the buffer that was bound when the attribute pointer was set, which OpenGL stores
    // per attribute; what is on GL_ARRAY_BUFFER now does not matter.
    EXPECT_EQ(static_cast<GLuint>(attribute(GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)),
              mesh.buffers[c.bufferSlot]);
    void* pointer = nullptr;
    glGetVertexAttribPointerv(c.location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    // With a buffer bound, OpenGL keeps the byte offset in the form of a pointer, so it is turned
    // back into an integer and never dereferenced.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer), c.offsetBytes);
    glBindVertexArray(0);
    deleteMesh(mesh);
    expectNoGlError();
}

INSTANTIATE_TEST_SUITE_P(Meshes, MeshAttributeTest, testing::ValuesIn(attributeCases),
                         caseName<AttributeCase>);

TEST(LightTest, PositionHasItsExactFloats) {
    EXPECT_EQ(bitsOf(lightPosition.x), 0x3F93D4F9u);
    EXPECT_EQ(bitsOf(lightPosition.y), 0x3F75A54Du);
    EXPECT_EQ(bitsOf(lightPosition.z), 0x3FFA83EFu);
}

TEST(LightTest, ModelIsTheIdentityWithThePositionInTheLastColumn) {
    const std::uint32_t one = 0x3F800000u;
    // The position lies at elements 3, 7 and 11, the ends of the first three rows, so the matrix
    // is stored row by row. A column-by-column layout would have it at 12, 13 and 14.
    const std::uint32_t expected[16] = {
        one, 0, 0, 0x3F93D4F9u, 0, one, 0, 0x3F75A54Du, 0, 0, one, 0x3FFA83EFu, 0, 0, 0, one,
    };
    Mat4 model = makeLightModel();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(bitsOf(model.m[i]), expected[i]) << "element " << i;
    }
}

}  // namespace
