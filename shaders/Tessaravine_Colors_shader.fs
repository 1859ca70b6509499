#version 330 core

in vec3 vertexColor;
in vec2 surfaceCoord;

out vec4 fragColor;

uniform sampler2D texture1;
uniform sampler2D texture2;  // carries transparency in its alpha channel

// Shading mode, 1 to 4:
//   1  the vertex colours alone
//   2  the first picture alone
//   3  the second picture laid over the first by its alpha, tinted by the vertex colours
//   4  a flat lit colour, objectColor under lightColor
uniform int renderingType;
// 1 for the spinning objects, 0 for the light cube, which shows the light's own colour.
uniform int objectType;
uniform vec3 objectColor;
uniform vec3 lightColor;

void main()
{
    if (objectType == 0) {
        fragColor = vec4(lightColor, 1.0);
        return;
    }
    vec4 base = texture(texture1, surfaceCoord);
    vec4 overlay = texture(texture2, surfaceCoord);
    if (renderingType == 1) {
        fragColor = vec4(vertexColor, 1.0);
    } else if (renderingType == 2) {
        fragColor = vec4(base.rgb, 1.0);
    } else if (renderingType == 3) {
        fragColor = vec4(mix(base.rgb, overlay.rgb, overlay.a) * vertexColor, 1.0);
    } else {
        fragColor = vec4(objectColor * lightColor, 1.0);
    }
}
