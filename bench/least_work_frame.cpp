#include "least_work_frame.h"

#include <GLFW/glfw3.h>

#include "app/globals.h"
#include "view/fly_camera.h"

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

void drawLeastWorkFrame(const FrameUniforms& uniforms, const ShaderProgram& shader,
                        const Mesh& quadMesh, const Mesh& cubeMesh, GLuint texture1Id,
                        GLuint texture2Id, const Mat4& lightModel) {
    glPolygonMode(GL_FRONT_AND_BACK, wireframeHeld ? GL_LINE : GL_FILL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(shader.programId);
    glUniform1i(uniforms.renderingType, renderingType);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture1Id);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture2Id);

    Mat4 view = lookAt(camera.position, camera.position + camera.front, camera.up);
    Mat4 projection = perspective(camera.fovDegrees);
    glUniformMatrix4fv(uniforms.view, 1, GL_TRUE, view.m);
    glUniformMatrix4fv(uniforms.projection, 1, GL_TRUE, projection.m);
    glUniform3f(uniforms.objectColor, 0.9694019f, 0.49872681f, 0.310568f);
    glUniform3f(uniforms.lightColor, 0.99142677f, 0.9567793f, 0.95035845f);
    glUniform1i(uniforms.objectType, 1);

    const Mesh& objectMesh = showCubes == 0 ? quadMesh : cubeMesh;
    glBindVertexArray(objectMesh.vertexArray);
    float time = static_cast<float>(glfwGetTime());
    for (int i = 0; i < objectCount; ++i) {
        float angle = time + static_cast<float>(i) * 20.0f * degreesToRadians;
        Mat4 model = translate(rotate(identity(), angle, objectAxes[i]), objectPositions[i]);
        glUniformMatrix4fv(uniforms.model, 1, GL_TRUE, model.m);
        glDrawElements(GL_TRIANGLES, objectMesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    if (renderingType > 3) {
        glUniform1i(uniforms.objectType, 0);
        glBindVertexArray(cubeMesh.vertexArray);
        glUniformMatrix4fv(uniforms.model, 1, GL_TRUE, lightModel.m);
        glDrawElements(GL_TRIANGLES, cubeMesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
}
