/*
 * Builds shader programs and draws float pairs for displays that use the GL. A display can get its
 * program from replaceProgram, look up locations with attribute and uniform, and hand two
 * attribute locations to drawPairs. No state is kept here: the caller owns the programs, and a
 * vertex buffer lives for one draw. The context must be current, and the program must be in use
 * before drawPairs, which does not select one.
 */
#include "ui/pages/fx/GLDisplayDrawing.h"

using namespace juce::gl;

std::unique_ptr<juce::OpenGLShaderProgram> GLDisplayDrawing::buildProgram (juce::OpenGLContext& c,
                                                                        const juce::String& vertexShader,
                                                                        const juce::String& fragmentShader)
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (c);
    // The chain stops at the first stage that fails, and the unfinished program is destroyed on
    // return.
    if (program->addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (vertexShader))
        && program->addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (fragmentShader))
        && program->link())
        return program;
    DBG ("display program: " << program->getLastError());
    return nullptr;
}

void GLDisplayDrawing::beginDisplayDrawing()
{
    glEnable (GL_MULTISAMPLE);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GLDisplayDrawing::drawPairs (GLint first, GLint second, const std::vector<float>& pairs, GLenum mode)
{
    // A location is -1 when the linked program has no such attribute, and fewer than four floats
    // make fewer than two vertices, too few for a line.
    if (first < 0 || second < 0 || pairs.size() < 4)
        return;
    GLuint buffer = 0;
    glGenBuffers (1, &buffer);
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (pairs.size() * sizeof (float)), pairs.data(), GL_STREAM_DRAW);
    // Each vertex takes 8 bytes: the first attribute starts at byte 0, the second at byte 4. Six
    // floats give three vertices, and the division below drops an odd last float.
    glVertexAttribPointer ((GLuint) first, 1, GL_FLOAT, GL_FALSE, 2 * sizeof (float), nullptr);
    glVertexAttribPointer ((GLuint) second, 1, GL_FLOAT, GL_FALSE, 2 * sizeof (float), (void*) sizeof (float));
    glEnableVertexAttribArray ((GLuint) first);
    glEnableVertexAttribArray ((GLuint) second);
    glDrawArrays (mode, 0, (GLsizei) (pairs.size() / 2));
    glDisableVertexAttribArray ((GLuint) first);
    glDisableVertexAttribArray ((GLuint) second);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glDeleteBuffers (1, &buffer);
}

bool GLDisplayDrawing::replaceProgram (juce::OpenGLContext* context, std::unique_ptr<juce::OpenGLShaderProgram>& program,
                                       const juce::String& vertexShader, const juce::String& fragmentShader)
{
    if (context == nullptr)
        return false;
    auto built = buildProgram (*context, vertexShader, fragmentShader);
    if (built == nullptr)
        return false;
    program = std::move (built);
    return true;
}

GLint GLDisplayDrawing::attribute (const juce::OpenGLShaderProgram& program, const char* name)
{
    return glGetAttribLocation (program.getProgramID(), name);
}

GLint GLDisplayDrawing::uniform (const juce::OpenGLShaderProgram& program, const char* name)
{
    return glGetUniformLocation (program.getProgramID(), name);
}
