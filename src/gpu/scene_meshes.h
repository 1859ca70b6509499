// The scene's constant geometry and placements, and the two meshes built from them in GL.
#pragma once

#include <glad/gl.h>

#include "view/mat4.h"

// Vertex data are 32-bit floats, indices unsigned 32-bit integers; both meshes are indexed
// triangle lists. Attribute locations: 0 position (3 floats), 1 colour (3 floats), 2 texture
// coordinate (2 floats), none normalised.

// The unit quad in the z = 0 plane, one vertex per row: top right, bottom right, bottom left,
// top left seen from +z, coloured red, green, blue, yellow.
extern const float quadPositions[4][3];
extern const float quadColors[4][3];
extern const float quadTexCoords[4][2];
// Both triangles wind clockwise seen from +z; culling is off, so both sides show.
extern const unsigned int quadIndices[6];

// The unit cube centred on the origin: 24 vertices of position, colour and texture coordinate
// (8 floats each), four per face, faces in the order +z, -z, -x, +x, +y, -y. Corner k of every
// face has the same colour and texture coordinate, so each face carries the whole texture once.
extern const float cubeVertices[24][8];
// Two triangles per face, counter-clockwise seen from outside the cube.
extern const unsigned int cubeIndices[36];

inline constexpr int objectCount = 10;
// Where the i-th spinning object sits, in world units.
extern const Vec3 objectPositions[objectCount];
// The i-th object's rotation axis. Close to unit length but used as written: rotate() does not
// normalise, so these slightly scale the objects as well.
extern const Vec3 objectAxes[objectCount];

// Centre of the light cube, in world units, about 2.467 from the origin.
extern const Vec3 lightPosition;

// One vertex array with the buffers it references and the number of indices to draw.
struct Mesh {
    GLuint vertexArray = 0;
    // Buffers in creation order, the index buffer last; unused slots stay 0.
    GLuint buffers[4] = {};
    int bufferCount = 0;
    GLsizei indexCount = 0;
};

// Both need a current GL 3.3 context and leave no vertex array bound. The vertex array records
// the index buffer, so binding it is all a draw needs.
// Buffers: position, colour, texture coordinate, index; 6 indices. The texture-coordinate buffer
// stays bound to GL_ARRAY_BUFFER.
Mesh createQuadMesh();
// Buffers: interleaved vertex buffer, index buffer; 36 indices. Unbinds GL_ARRAY_BUFFER.
Mesh createCubeMesh();
// Deletes the vertex array, then each buffer in creation order, one name per call.
void deleteMesh(const Mesh& mesh);

// The light cube's model matrix: the unit cube moved to lightPosition, unscaled and unrotated.
Mat4 makeLightModel();
