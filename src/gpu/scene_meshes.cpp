/*
 * Holds the scene's geometry and placements as constant tables and uploads the two shapes to GL.
 * Both mesh builders generate their names first, then bind the vertex array, so that the attribute
 * layouts and index buffer set up next are recorded in it. The quad keeps each attribute in its
 * own tightly packed buffer, while the cube interleaves them in one. The returned Mesh is a plain
 * bundle of GL names that the caller passes to deleteMesh.
 */
#include "gpu/scene_meshes.h"

#include <cstdint>

// The extern declarations in the header give these const arrays external linkage; without that
// include each would be private to this file.
const float quadPositions[4][3] = {
    {0.5f, 0.5f, 0.0f},
    {0.5f, -0.5f, 0.0f},
    {-0.5f, -0.5f, 0.0f},
    {-0.5f, 0.5f, 0.0f},
};

const float quadColors[4][3] = {
    {1.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, 1.0f},
    {1.0f, 1.0f, 0.0f},
};

// v grows upwards here, but downwards on the cube's four side faces, so one image appears the
// other way up on the two shapes.
const float quadTexCoords[4][2] = {
    {1.0f, 1.0f},
    {1.0f, 0.0f},
    {0.0f, 0.0f},
    {0.0f, 1.0f},
};

// The triangles share the diagonal from vertex 1 (bottom right) to vertex 3 (top left).
const unsigned int quadIndices[6] = {0, 1, 3, 1, 2, 3};

// Columns: x, y, z, r, g, b, u, v.
const float cubeVertices[24][8] = {
    // +z
    {-0.5f, -0.5f, 0.5f, 0.193f, 0.76f, 0.562f, 0.0f, 1.0f},
    {0.5f, -0.5f, 0.5f, 0.031f, 0.274f, 0.019f, 1.0f, 1.0f},
    {0.5f, 0.5f, 0.5f, 0.563f, 0.373f, 0.07f, 1.0f, 0.0f},
    {-0.5f, 0.5f, 0.5f, 0.439f, 0.992f, 0.698f, 0.0f, 0.0f},
    // -z
    {0.5f, -0.5f, -0.5f, 0.193f, 0.76f, 0.562f, 0.0f, 1.0f},
    {-0.5f, -0.5f, -0.5f, 0.031f, 0.274f, 0.019f, 1.0f, 1.0f},
    {-0.5f, 0.5f, -0.5f, 0.563f, 0.373f, 0.07f, 1.0f, 0.0f},
    {0.5f, 0.5f, -0.5f, 0.439f, 0.992f, 0.698f, 0.0f, 0.0f},
    // -x
    {-0.5f, -0.5f, -0.5f, 0.193f, 0.76f, 0.562f, 0.0f, 1.0f},
    {-0.5f, -0.5f, 0.5f, 0.031f, 0.274f, 0.019f, 1.0f, 1.0f},
    {-0.5f, 0.5f, 0.5f, 0.563f, 0.373f, 0.07f, 1.0f, 0.0f},
    {-0.5f, 0.5f, -0.5f, 0.439f, 0.992f, 0.698f, 0.0f, 0.0f},
    // +x
    {0.5f, -0.5f, 0.5f, 0.193f, 0.76f, 0.562f, 0.0f, 1.0f},
    {0.5f, -0.5f, -0.5f, 0.031f, 0.274f, 0.019f, 1.0f, 1.0f},
    {0.5f, 0.5f, -0.5f, 0.563f, 0.373f, 0.07f, 1.0f, 0.0f},
    {0.5f, 0.5f, 0.5f, 0.439f, 0.992f, 0.698f, 0.0f, 0.0f},
    // +y
    {-0.5f, 0.5f, 0.5f, 0.193f, 0.76f, 0.562f, 0.0f, 1.0f},
    {0.5f, 0.5f, 0.5f, 0.031f, 0.274f, 0.019f, 1.0f, 1.0f},
    {0.5f, 0.5f, -0.5f, 0.563f, 0.373f, 0.07f, 1.0f, 0.0f},
    {-0.5f, 0.5f, -0.5f, 0.439f, 0.992f, 0.698f, 0.0f, 0.0f},
    // -y
    {-0.5f, -0.5f, -0.5f, 0.193f, 0.76f, 0.562f, 0.0f, 1.0f},
    {0.5f, -0.5f, -0.5f, 0.031f, 0.274f, 0.019f, 1.0f, 1.0f},
    {0.5f, -0.5f, 0.5f, 0.563f, 0.373f, 0.07f, 1.0f, 0.0f},
    {-0.5f, -0.5f, 0.5f, 0.439f, 0.992f, 0.698f, 0.0f, 0.0f},
};

// Face f uses vertices 4f to 4f + 3 as the triangles (0, 1, 2) and (0, 2, 3).
const unsigned int cubeIndices[36] = {
    0,  1,  2,  0,  2,  3,   //
    4,  5,  6,  4,  6,  7,   //
    8,  9,  10, 8,  10, 11,  //
    12, 13, 14, 12, 14, 15,  //
    16, 17, 18, 16, 18, 19,  //
    20, 21, 22, 20, 22, 23,
};

// Row i belongs with row i of objectAxes, so reorder both together. A list shorter than
// objectCount still compiles and leaves the last entries at their defaults.
const Vec3 objectPositions[objectCount] = {
    {0.0f, 0.0f, 0.0f},   {2.0f, 5.0f, -15.0f}, {-1.5f, -2.2f, -2.5f}, {-3.8f, -2.0f, -12.3f},
    {2.4f, -0.4f, -3.5f}, {-1.7f, 3.0f, -7.5f}, {1.3f, -2.0f, -2.5f},  {1.5f, 2.0f, -2.5f},
    {1.5f, 0.2f, -1.5f},  {-1.3f, 1.0f, -1.5f},
};

// The first row, for example, has length about 1.0003.
const Vec3 objectAxes[objectCount] = {
    {-0.618f, 0.471f, 0.63f},   {0.061f, -0.979f, 0.193f},  {-0.061f, 0.988f, -0.141f},
    {0.849f, -0.328f, 0.413f},  {0.201f, 0.933f, 0.298f},   {-0.488f, 0.859f, -0.154f},
    {-0.439f, -0.57f, -0.695f}, {-0.157f, 0.793f, -0.589f}, {0.424f, 0.727f, 0.541f},
    {-0.461f, 0.384f, 0.8f},
};

// Eight significant digits, the fewest that round to these exact floats (bit patterns 3F93D4F9,
// 3F75A54D, 3FFA83EF).
const Vec3 lightPosition = {1.1549369f, 0.95955354f, 1.9571513f};

namespace {

// Byte offset of an attribute inside the bound vertex buffer, in the pointer form GL takes.
const void* byteOffset(std::uintptr_t bytes) {
    // With a buffer bound to GL_ARRAY_BUFFER, GL takes this pointer as an offset and never
    // dereferences it.
    return reinterpret_cast<const void*>(bytes);
}

// Only reserves a name; the buffer gets its storage once it is bound and filled.
GLuint newBuffer() {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    return buffer;
}

// Fills buffer with data and feeds attribute location from it, tightly packed floats.
void attachFloatAttribute(GLuint buffer, const void* data, GLsizeiptr bytes, GLuint location,
                          GLint components) {
    // The target vertex array must already be bound. The attribute pointer captures whichever
    // buffer is bound to GL_ARRAY_BUFFER at that call, so this bind has to come first, and later
    // rebinding does not disturb the attribute.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_STATIC_DRAW);
    // The stride is one whole element: 12 bytes for three components, 8 for two.
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE,
                          components * static_cast<GLsizei>(sizeof(float)), byteOffset(0));
    glEnableVertexAttribArray(location);
}

}  // namespace

Mesh createQuadMesh() {
    Mesh mesh;
    glGenVertexArrays(1, &mesh.vertexArray);
    for (int i = 0; i < 4; ++i) {
        mesh.buffers[i] = newBuffer();
    }
    mesh.bufferCount = 4;
    mesh.indexCount = 6;

    // Attribute and index-buffer bindings go into the bound vertex array, so this precedes them
    // all.
    glBindVertexArray(mesh.vertexArray);
    // sizeof gives full byte counts because these are true arrays, not pointers: 4 x 3 x 4 = 48
    // bytes here.
    attachFloatAttribute(mesh.buffers[0], quadPositions, sizeof(quadPositions), 0, 3);
    attachFloatAttribute(mesh.buffers[1], quadColors, sizeof(quadColors), 1, 3);
    attachFloatAttribute(mesh.buffers[2], quadTexCoords, sizeof(quadTexCoords), 2, 2);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.buffers[3]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(quadIndices), quadIndices, GL_STATIC_DRAW);
    // Unbound so that a later index-buffer bind elsewhere cannot replace the one recorded here.
    glBindVertexArray(0);
    return mesh;
}

Mesh createCubeMesh() {
    // One vertex is 32 bytes: position at offset 0, colour at 12, texture coordinate at 24. A
    // change to the columns of cubeVertices must change these offsets too.
    constexpr GLsizei stride = 8 * sizeof(float);
    Mesh mesh;
    glGenVertexArrays(1, &mesh.vertexArray);
    mesh.buffers[0] = newBuffer();
    mesh.buffers[1] = newBuffer();
    mesh.bufferCount = 2;
    mesh.indexCount = 36;

    glBindVertexArray(mesh.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(cubeVertices), cubeVertices, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(0));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(3 * sizeof(float)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(6 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(cubeIndices), cubeIndices, GL_STATIC_DRAW);
    // The vertex array goes first: unbinding the index buffer while it was bound would erase that
    // record. The GL_ARRAY_BUFFER binding is not part of it, so clearing that afterwards is
    // harmless.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return mesh;
}

// The names stay in mesh and in any copy of it, so none may be used afterwards: GL can hand the
// same names out again. GL ignores name 0, so a default Mesh deletes nothing.
void deleteMesh(const Mesh& mesh) {
    glDeleteVertexArrays(1, &mesh.vertexArray);
    for (int i = 0; i < mesh.bufferCount; ++i) {
        glDeleteBuffers(1, &mesh.buffers[i]);
    }
}

// Starting from identity leaves the translation as the whole matrix.
Mat4 makeLightModel() {
    return translate(identity(), lightPosition);
}
