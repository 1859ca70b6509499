#version 330 core

// Attribute locations are fixed here: the program binds its buffers by number.
layout (location = 0) in vec3 position;
layout (location = 1) in vec3 color;
layout (location = 2) in vec2 texCoord;

// Uploaded from row-major arrays with the transpose flag, so these are ordinary
// column-major matrices applied to column vectors.
uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;

out vec3 vertexColor;
out vec2 surfaceCoord;

void main()
{
    gl_Position = projection * view * model * vec4(position, 1.0);
    vertexColor = color;
    surfaceCoord = texCoord;
}
