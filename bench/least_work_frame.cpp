#include "least_work_frame.h"

#include <GLFW/glfw3.h>

#include "app/frame_renderer.h"
#include "app/globals.h"
#include "view/fly_camera.h"

// A name that is not an active uniform gives -1, which the glUniform calls silently ignore, so a
// missing uniform raises no GL error.
FrameUniforms lookUpFrameUniforms(GLuint programId) {
    FrameUniforms uniforms;
    uniforms.renderingType = glGetUniformLocation(programId, "renderingType");
    uniforms.model = glGetUniformLocation(programId, "model");
    uniforms.view = glGetUniformLocation(programId, "view");
    uniforms.projection = glGetUniformLocation(programId, "projection");
    uniforms.objectColor = glGetUniformLocation(programId, "objectColor");
    uniforms.lightColor = glGetUniformLocation(programId, "lightColor");
    uniforms.objectType = glGetUniformLocation(programId, "objectType");
    return uniforms;
}

void drawLeastWorkFrame(const FrameUniforms& uniforms, const Scene& scene) {
    glPolygonMode(GL_FRONT_AND_BACK, wireframeHeld ? GL_LINE : GL_FILL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(scene.shader.programId);
    glUniform1i(uniforms.renderingType, renderingType);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene.texture1Id);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, scene.texture2Id);

    Mat4 view = lookAt(camera.position, camera.position + camera.front, camera.up);
    Mat4 projection = perspective(camera.fovDegrees);
    glUniformMatrix4fv(uniforms.view, 1, GL_TRUE, view.m);
    glUniformMatrix4fv(uniforms.projection, 1, GL_TRUE, projection.m);
    glUniform3f(uniforms.objectColor, objectColor[0], objectColor[1], objectColor[2]);
    glUniform3f(uniforms.lightColor, lightColor[0], lightColor[1], lightColor[2]);
    glUniform1i(uniforms.objectType, 1);

    const Mesh& objectMesh = showCubes == 0 ? scene.quadMesh : scene.cubeMesh;
    glBindVertexArray(objectMesh.vertexArray);
    float time = static_cast<float>(glfwGetTime());
    for (int i = 0; i < objectCount; ++i) {
        float angle = time + static_cast<float>(i) * objectStepDegrees * degreesToRadians;
        Mat4 model = translate(rotate(identity(), angle, objectAxes[i]), objectPositions[i]);
        glUniformMatrix4fv(uniforms.model, 1, GL_TRUE, model.m);
        glDrawElements(GL_TRIANGLES, objectMesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    if (renderingType == lightCubeMode) {
        glUniform1i(uniforms.objectType, 0);
        glBindVertexArray(scene.cubeMesh.vertexArray);
        glUniformMatrix4fv(uniforms.model, 1, GL_TRUE, scene.lightModel.m);
        glDrawElements(GL_TRIANGLES, scene.cubeMesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
}
