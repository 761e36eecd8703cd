#include "HostEditor.h"

#include "LoadedModules.h"
#include "ScreenGrab.h"

#include <algorithm>
#include <cstdlib>

class HostEditor::Window : public juce::DocumentWindow
{
public:
    explicit Window (const juce::String& name)
        : juce::DocumentWindow (name, juce::Colours::black, juce::DocumentWindow::closeButton, true)
    {
        setUsingNativeTitleBar (true);
    }

    void closeButtonPressed() override { closed = true; }

    bool closed = false;
};

HostEditor::HostEditor (std::unique_ptr<Window> w) : window (std::move (w)) {}

HostEditor::~HostEditor()
{
    // The editor's OpenGL context takes the driver with it when it closes.
    LoadedModules::keepMappedUntilExit();
    if (window != nullptr)
        window->clearContentComponent();
}

std::unique_ptr<HostEditor> HostEditor::open (HostSession& session, const HostCommandLine& options, juce::String& error)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        error = "the editor needs an X display (run under xvfb-run with a window manager such as twm)";
        return nullptr;
    }
    if (! session.loadState (options.loadState, error))
        return nullptr;

    auto& plugin = session.instance();
    if (! plugin.hasEditor())
    {
        error = "the plug-in has no editor";
        return nullptr;
    }

    // The page travels to the plug-in (loaded into this process) through the
    // environment; the editor names the page it could not show in the reply.
    ::unsetenv ("KGRT_EDITOR_PAGE_ERROR");
    // The effects units' names open the effects page on that unit's page.
    const bool fxUnit = juce::StringArray { "compressor", "echo", "eq", "reverb" }.contains (options.page);
    if (fxUnit)
        ::setenv ("KGRT_EDITOR_FX_PAGE", options.page.toRawUTF8(), 1);
    else
        ::unsetenv ("KGRT_EDITOR_FX_PAGE");
    // A snapshot shows the effects displays painted in software unless --gl asks for them as the
    // settings say; edit always runs them as the settings say.
    if (options.command == "snapshot" && ! options.gl)
        ::setenv ("KGRT_EDITOR_GL", "off", 1);
    else
        ::unsetenv ("KGRT_EDITOR_GL");
    if (options.page.isNotEmpty())
        ::setenv ("KGRT_EDITOR_PAGE", fxUnit ? "fx" : options.page.toRawUTF8(), 1);
    else
        ::unsetenv ("KGRT_EDITOR_PAGE");

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        error = "the plug-in could not make its editor";
        return nullptr;
    }
    if (const char* pageError = std::getenv ("KGRT_EDITOR_PAGE_ERROR"); pageError != nullptr && *pageError != 0)
    {
        error = "cannot show the page: " + juce::String::fromUTF8 (pageError);
        return nullptr;
    }
    if (options.width > 0 && options.height > 0)
        editor->setSize (options.width, options.height);

    auto window = std::make_unique<Window> (session.instance().getName());
    window->setContentOwned (editor.release(), true);
    window->setTopLeftPosition (40, 40);
    window->setVisible (true);
    return std::unique_ptr<HostEditor> (new HostEditor (std::move (window)));
}

void HostEditor::runUntilClosed()
{
    while (! window->closed)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

namespace
{
bool isOneColour (const juce::Image& image)
{
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != first)
                return false;
    return true;
}

/** Whether a 16 x 16 square (on a 16-pixel grid) of the editor's 580-pixel
    high page area is pure black: a part of the plug-in's window not painted
    yet. The skin draws no such area there (windows that grow the editor leave
    the area they add black). */
bool hasUnpaintedSquare (const juce::Image& image)
{
    constexpr int side = 16;
    const int height = std::min (image.getHeight(), 580);
    for (int top = 0; top + side <= height; top += side)
        for (int left = 0; left + side <= image.getWidth(); left += side)
        {
            bool black = true;
            for (int y = top; y < top + side && black; ++y)
                for (int x = left; x < left + side && black; ++x)
                    black = (image.getPixelAt (x, y).getARGB() & 0xffffffu) == 0;
            if (black)
                return true;
        }
    return false;
}
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

bool HostEditor::grab (juce::Image& image, juce::String& error) const
{
    auto* content = window->getContentComponent();
    auto* peer = window->getPeer();
    const auto area = peer->getComponent().getLocalArea (content, content->getLocalBounds());
    std::vector<std::uint32_t> pixels;
    std::string reason;
    const auto scale = (float) peer->getPlatformScaleFactor();
    const int w = juce::roundToInt ((float) (area.getRight()) * scale), h = juce::roundToInt ((float) area.getBottom() * scale);
    if (! ScreenGrab::grab ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), w, h, pixels, reason))
    {
        error = reason;
        return false;
    }
    const auto left = juce::roundToInt ((float) area.getX() * scale), top = juce::roundToInt ((float) area.getY() * scale);
    image = juce::Image (juce::Image::RGB, w - left, h - top, false);
    for (int y = top; y < h; ++y)
        for (int x = left; x < w; ++x)
            image.setPixelAt (x - left, y - top, juce::Colour (pixels[(size_t) y * (size_t) w + (size_t) x]));
    return true;
}

bool HostEditor::snapshot (const juce::File& file, int settleMilliseconds, bool untilStill, juce::String& error)
{
    if (window->getContentComponent() == nullptr || window->getPeer() == nullptr)
    {
        error = "the editor window did not open";
        return false;
    }
    auto& messages = *juce::MessageManager::getInstance();
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) settleMilliseconds;
    while (juce::Time::getMillisecondCounter() < until)
        messages.runDispatchLoopUntil (20);

    // On a busy machine the window may show only its background when the
    // settling time is over, or parts of it still black: the plug-in paints
    // its own window, and its paints have not all reached it yet. Pending
    // paints are forced and the picture taken again until it shows more than
    // one colour and no unpainted square (and, when asked, until it no longer
    // changes), for at most a further 90 s: a GL context's first frame
    // (shaders compiled and textures uploaded on a software renderer) can take
    // that long on a loaded machine.
    juce::Image image, previous;
    const auto giveUp = juce::Time::getMillisecondCounter() + 90000;
    for (;;)
    {
        window->getPeer()->performAnyPendingRepaintsNow();
        if (! grab (image, error))
            return false;
        const bool painted = ! isOneColour (image) && ! hasUnpaintedSquare (image);
        const bool still = ! untilStill || (previous.isValid() && samePixels (image, previous));
        if ((painted && still) || juce::Time::getMillisecondCounter() >= giveUp)
            break;
        previous = image;
        messages.runDispatchLoopUntil (150);
    }

    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}
