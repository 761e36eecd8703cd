#pragma once

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <vector>

/** What the effects displays share when they draw with the GL (GL thread). */
struct GLDisplayDrawing
{
    /** Builds a program from sources without a version line; null when a stage
        fails to compile or the program fails to link. */
    static std::unique_ptr<juce::OpenGLShaderProgram> buildProgram (juce::OpenGLContext& context,
                                                                    const juce::String& vertexShader,
                                                                    const juce::String& fragmentShader);
    /** Draws pairs of floats, one pair a vertex fed to two float attributes. */
    static void drawPairs (GLint firstAttribute, GLint secondAttribute, const std::vector<float>& pairs, GLenum mode);
    /** Multisampling and alpha blending, as the displays draw. */
    static void beginDisplayDrawing();
};
