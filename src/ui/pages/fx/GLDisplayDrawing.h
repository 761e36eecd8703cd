#pragma once

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <vector>

/** What the effects displays share when they draw with the GL (GL thread). */
struct GLDisplayDrawing
{
    /** The fragment stage the level history and the EQ spectrum share: nothing
        below the display's bottom row (fragYRange.x, in window rows) is drawn. */
    static constexpr const char* levelFragmentShader = R"(
uniform vec2 fragYRange;
varying vec4 destinationColour;
void main()
{
    if (gl_FragCoord.y <= fragYRange.x)
        discard;
    gl_FragColor = destinationColour;
}
)";

    /** Builds a program for context (when there is one) and replaces program with
        it; a failure keeps the program held before and gives false. */
    static bool replaceProgram (juce::OpenGLContext* context, std::unique_ptr<juce::OpenGLShaderProgram>& program,
                                const juce::String& vertexShader, const juce::String& fragmentShader);
    static GLint attribute (const juce::OpenGLShaderProgram& program, const char* name);
    static GLint uniform (const juce::OpenGLShaderProgram& program, const char* name);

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
