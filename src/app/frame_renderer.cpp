#include "app/frame_renderer.h"

#include <GLFW/glfw3.h>

#include "app/globals.h"
#include "view/fly_camera.h"

namespace {

void uploadMatrix(GLint location, const Mat4& matrix) {
    glUniformMatrix4fv(location, 1, GL_TRUE, matrix.m);
}

// The null pointer is an offset of zero into the index buffer of the bound vertex array, so this
// mesh's array must be bound first.
void drawMesh(const Mesh& mesh) {
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
}

}  // namespace

void drawFrame(const ShaderProgram& shader, const Mesh& quadMesh, const Mesh& cubeMesh,
               GLuint texture1Id, GLuint texture2Id, const Mat4& lightModel) {
    glPolygonMode(GL_FRONT_AND_BACK, wireframeHeld ? GL_LINE : GL_FILL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(shader.programId);
    glUniform1i(glGetUniformLocation(shader.programId, "renderingType"), renderingType);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture1Id);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture2Id);

    Mat4 view = lookAt(camera.position, camera.position + camera.front, camera.up);
    Mat4 projection = perspective(camera.fovDegrees);

    GLint modelLocation = glGetUniformLocation(shader.programId, "model");
    GLint viewLocation = glGetUniformLocation(shader.programId, "view");
    GLint projectionLocation = glGetUniformLocation(shader.programId, "projection");
    GLint objectColorLocation = glGetUniformLocation(shader.programId, "objectColor");
    GLint lightColorLocation = glGetUniformLocation(shader.programId, "lightColor");
    uploadMatrix(viewLocation, view);
    uploadMatrix(projectionLocation, projection);
    glUniform3f(objectColorLocation, objectColor[0], objectColor[1], objectColor[2]);
    glUniform3f(lightColorLocation, lightColor[0], lightColor[1], lightColor[2]);

    GLint objectTypeLocation = glGetUniformLocation(shader.programId, "objectType");
    glUniform1i(objectTypeLocation, 1);

    const Mesh& objectMesh = showCubes == 0 ? quadMesh : cubeMesh;
    glBindVertexArray(objectMesh.vertexArray);
    for (int i = 0; i < objectCount; ++i) {
        // Each object reads the clock itself, so later ones in a frame turn slightly further.
        float time = static_cast<float>(glfwGetTime());
        float offset = static_cast<float>(i) * objectStepDegrees * degreesToRadians;
        float angle = time + offset;
        Mat4 model = translate(rotate(identity(), angle, objectAxes[i]), objectPositions[i]);
        uploadMatrix(modelLocation, model);
        drawMesh(objectMesh);
    }

    // The light cube shows only in the lit mode, and is always a cube.
    if (renderingType == lightCubeMode) {
        glUniform1i(objectTypeLocation, 0);
        glBindVertexArray(cubeMesh.vertexArray);
        uploadMatrix(modelLocation, lightModel);
        drawMesh(cubeMesh);
    }
}
