/*
 * Checks the graphics of the effects page at two levels. Pixel conversion, vertex positions, level
 * scales and shader names are tested on the CPU through plain calls, with no GL context. The later
 * tests open a real context and use probe subclasses that let the page draw, read pixels back
 * inside the same frame, store them for the test and only then raise a frame counter. A test
 * therefore changes the page's data, resets the counter, waits for new frames and then looks at
 * the stored pixels. Tests that need a context skip themselves when there is no display or no
 * frame arrives.
 */
#include "fx/KVEQHistory.h"
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/pages/fx/FXPanelWrapped.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace
{
/** Pixel data of a format no reader knows, to show what such a picture becomes. */
class UnknownFormatPixels : public juce::ImagePixelData
{
public:
    // Four bytes per pixel, filled with a non-zero value so that a reader copying them blindly
    // would be noticed.
    UnknownFormatPixels (int w, int h) : juce::ImagePixelData (juce::Image::UnknownFormat, w, h), bytes ((size_t) (w * h * 4), 0x7f) {}
    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override { return {}; }
    juce::ImagePixelData::Ptr clone() override { return new UnknownFormatPixels (width, height); }
    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }
    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode) override
    {
        bitmap.pixelFormat = juce::Image::UnknownFormat;
        bitmap.pixelStride = 4;
        bitmap.lineStride = width * 4;
        // Address of the requested pixel in tightly packed rows: in a picture 3 wide, pixel (1, 1)
        // starts at byte 1 * 12 + 4 = 16.
        bitmap.data = bytes.data() + (size_t) (y * width * 4 + x * 4);
        bitmap.size = bytes.size();
        bitmap.width = width - x;
        bitmap.height = height - y;
    }

private:
    std::vector<juce::uint8> bytes;
};

juce::Image image (juce::Image::PixelFormat format, int w, int h)
{
    // Cleared on creation and held as a software image, so the tests can set and read pixels in
    // memory whatever image type the platform would choose.
    return juce::Image (format, w, h, true, juce::SoftwareImageType());
}

// A complete effects panel over its own processor. The panel holds raw pointers into the
// processor, so the fixture is declared first and outlives it.
struct FXPage
{
    FXPage()
    {
        panel = std::make_unique<KVFXPanelV1> (fixture.processor.get(), &fixture.processor->getParameterList(),
                                               &fixture.processor->getFxModule(), background());
        panel->setBounds (0, 0, 1248, 288);
    }
    // One flat opaque colour, so a pixel without a widget has a known value. Being static, it also
    // serves tests that build their own panel.
    static juce::Image background()
    {
        auto i = image (juce::Image::ARGB, 1248, 288);
        i.clear (i.getBounds(), juce::Colour (0xff305070));
        return i;
    }
    ProcessorFixture fixture;
    std::unique_ptr<KVFXPanelV1> panel;
};
} // namespace

// ---- texture pixels ---------------------------------------------------------

TEST (GLTexturePixels, ConvertsEachKnownFormatToOpaqueOrStoredWordsBottomRowFirst)
{
    // RGB is stored blue first on this platform; the words must still read 0xAARRGGBB.
    auto rgb = image (juce::Image::RGB, 1, 2);
    rgb.setPixelAt (0, 0, juce::Colour (0xffff0000));
    rgb.setPixelAt (0, 1, juce::Colour (0xff0000ff));
    // Three different channel values, so any swap of channels changes the word.
    auto oneRgb = image (juce::Image::RGB, 1, 1);
    oneRgb.setPixelAt (0, 0, juce::Colour (0xff123456));
    auto argb = image (juce::Image::ARGB, 1, 1);
    argb.setPixelAt (0, 0, juce::Colour (0x80402010));   // stored premultiplied
    auto single = image (juce::Image::SingleChannel, 1, 1);
    // This format keeps only the alpha, 0x80, which is expected in all four bytes of the word.
    single.setPixelAt (0, 0, juce::Colour (0x80ffffff));

    // The expected word comes from JUCE's own premultiplied form: at half alpha, red 0x40 is
    // stored as 0x20.
    const juce::uint32 storedArgb = juce::Colour (0x80402010).getPixelARGB().getNativeARGB();
    const struct
    {
        juce::Image picture;
        std::vector<juce::uint32> words;
    } cases[] = {
        { rgb, { 0xff0000ff, 0xffff0000 } },   // the bottom (blue) row first
        { oneRgb, { 0xff123456 } },
        { argb, { storedArgb } },
        { single, { 0x80808080 } },
    };
    for (const auto& c : cases)
    {
        KVGLTexture texture;
        texture.init (c.picture);
        EXPECT_EQ (texture.getPixels(), c.words) << c.picture.getFormat();
        EXPECT_EQ (texture.getImageWidth(), c.picture.getWidth());
        EXPECT_EQ (texture.getTextureName(), 0u);   // no GL call before an upload
    }
}

TEST (GLTexturePixels, AnUnknownFormatGivesDefinedTransparentPixelsAndANullImageNone)
{
    KVGLTexture texture;
    // The image takes shared ownership of the new pixel object. Its 3 by 2 pixels must give six
    // zero words although its bytes are not zero.
    texture.init (juce::Image (new UnknownFormatPixels (3, 2)));
    ASSERT_EQ (texture.getPixels().size(), 6u);
    for (auto word : texture.getPixels())
        EXPECT_EQ (word, 0u);

    // Reusing the same texture shows that a null image also drops the words of the picture before
    // it.
    texture.init (juce::Image());
    EXPECT_TRUE (texture.getPixels().empty());
    texture.loadTextureToGL();   // nothing to upload: no GL call, no context needed
    EXPECT_EQ (texture.getTextureName(), 0u);
}

// ---- the overlay ------------------------------------------------------------

TEST (GLOverlay, ABackgroundFillsASurfaceOfTwiceItsSize)
{
    // The scale is surface width over component width, 2496 / 1248 = 2. A component of width zero
    // gives 1 instead of a division by zero.
    EXPECT_FLOAT_EQ (GLTexturePool::dpiScaleFor (2496, 1248), 2.0f);
    EXPECT_FLOAT_EQ (GLTexturePool::dpiScaleFor (1248, 1248), 1.0f);
    EXPECT_FLOAT_EQ (GLTexturePool::dpiScaleFor (100, 0), 1.0f);

    // Corners come as x, y pairs: bottom-left, bottom-right, top-left, top-right. That order lets
    // a strip of two triangles cover the rectangle.
    const auto v = GLTexturePool::overlayVertices ({ 0, 0, 2496, 576 });
    EXPECT_EQ (std::vector<int> (v.begin(), v.end()), (std::vector<int> { 0, 576, 2496, 576, 0, 0, 2496, 0 }));

    // The screen is measured in surface pixels and the bounds in component units; the scale of 2
    // passed below joins the two.
    const juce::Point<float> screen (2496.0f, 576.0f);
    const juce::Rectangle<float> bounds (0.0f, 0.0f, 1248.0f, 288.0f);
    const struct
    {
        juce::Point<float> at, clip, texture;
    } corners[] = {
        { { 0, 0 }, { -1, 1 }, { 0, 1 } },           // top-left samples the image's top row (last buffer row)
        { { 2496, 576 }, { 1, -1 }, { 1, 0 } },      // bottom-right: the first buffer row
        { { 1248, 288 }, { 0, 0 }, { 0.5f, 0.5f } },
    };
    // Clip space runs from -1 to 1 with y upwards, so the top row maps to +1. For the centre, x
    // 1248 divided by the scale is 624, half of the bounds' width, giving texture position 0.5.
    for (const auto& c : corners)
    {
        const auto clip = GLTexturePool::clipPositionFor (c.at, screen);
        const auto tex = GLTexturePool::texturePositionFor (c.at, bounds, 2.0f);
        EXPECT_FLOAT_EQ (clip.x, c.clip.x);
        EXPECT_FLOAT_EQ (clip.y, c.clip.y);
        EXPECT_FLOAT_EQ (tex.x, c.texture.x);
        EXPECT_FLOAT_EQ (tex.y, c.texture.y);
    }
}

TEST (GLOverlay, ASurfaceSmallerThanOnePixelDrawsNothing)
{
    juce::OpenGLContext context;   // never attached: any GL call would need a current context
    // A zero in one size and a negative value in the other must each make the call return false
    // before it reaches GL.
    EXPECT_FALSE (GLTexturePool::copyTexture (context, { 0, 0, 10, 10 }, { 0, 0, 10, 10 }, 0, 10, true, 1.0f));
    EXPECT_FALSE (GLTexturePool::copyTexture (context, { 0, 0, 10, 10 }, { 0, 0, 10, 10 }, 10, -1, false, 1.0f));
}

// ---- the display programs on the CPU ----------------------------------------

TEST (FXDisplayPrograms, LevelHistoryEQAndFanPlacePointsAsTheirProgramsDo)
{
    const float bottom = -0.5f, top = 0.5f;
    // Sixty decibels span the strip linearly, so -30 dB lies in the middle. Levels above zero are
    // not clamped: 6 dB is a tenth of the range and lands 0.1 above the top.
    const struct { float db, y; } history[] = { { -60.0f, bottom }, { 0.0f, top }, { 6.0f, top + 0.1f }, { -30.0f, 0.0f } };
    for (const auto& h : history)
        EXPECT_NEAR (WaveUIGL::clipYFor (h.db, bottom, top), h.y, 1e-6f) << h.db;

    const float n = 2048.0f;
    // Magnitudes count relative to the FFT length on a 90 dB range. A thousandth of it is -60 dB,
    // which leaves 30 of 90 dB, a third of the height above the bottom.
    const struct { float magnitude, y; } eq[] = { { n, top }, { n / 1000.0f, bottom + 1.0f / 3.0f }, { n * std::pow (10.0f, -4.5f), bottom } };
    for (const auto& e : eq)
        EXPECT_NEAR (EQGLCore::clipYFor (e.magnitude, n, bottom, top), e.y, 1e-5f) << e.magnitude;

    // The angle index runs over a half turn, 0 to the left, 50 straight down and 100 to the right.
    // Only x is multiplied by the height-to-width ratio, so radius 0.3 becomes 0.3 * 0.25 = 0.075
    // sideways but stays 0.3 downwards, which keeps the fan round on a wide page.
    const juce::Point<float> centre (0.2f, 0.8f);
    const auto below = DelayPanel::clipPositionFor (0.3f, 50.0f, centre, 0.25f);
    const auto left = DelayPanel::clipPositionFor (0.3f, 0.0f, centre, 0.25f);
    const auto right = DelayPanel::clipPositionFor (0.3f, 100.0f, centre, 0.25f);
    EXPECT_NEAR (below.x, 0.2f, 1e-6f);
    EXPECT_NEAR (below.y, 0.5f, 1e-6f);
    EXPECT_NEAR (left.x, 0.2f - 0.075f, 1e-6f);
    EXPECT_NEAR (right.x, 0.2f + 0.075f, 1e-6f);
    EXPECT_NEAR (left.y, 0.8f, 1e-6f);
}

TEST (FXDisplayPrograms, ASilentOrBrokenSpectrumPointStaysOnTheFloorInsteadOfTakingLog2OfZero)
{
    // Covers zero, a negative value, NaN and a positive value far below the floor. NaN needs its
    // own case because every ordered comparison with it is false, so a simple "less than" check
    // would let it through.
    for (float m : { 0.0f, -1.0f, std::nanf (""), 1e-30f })
    {
        const float drawable = EQGLCore::drawableMagnitude (m, 2048.0f);
        EXPECT_TRUE (std::isfinite (std::log2 (drawable / 2048.0f))) << m;
        EXPECT_NEAR (EQSpectrum::levelFor (m, 2048.0f), EQSpectrum::bottomDb, 1e-3f) << m;
    }
    EXPECT_NEAR (EQSpectrum::levelFor (2048.0f, 2048.0f), 0.0f, 1e-4f);
    // A frame length of zero gives the floor, not a division by zero.
    EXPECT_EQ (EQSpectrum::levelFor (100.0f, 0.0f), EQSpectrum::bottomDb);
}

TEST (FXDisplayPrograms, TheSpectrumLevelFollowsTheFFTLengthOfEachFrame)
{
    // The same magnitude from a frame twice as long is 6 dB quieter.
    EXPECT_NEAR (EQSpectrum::levelFor (64.0f, 2048.0f) - EQSpectrum::levelFor (64.0f, 4096.0f), 6.0206f, 1e-3f);

    KVEQHistory history;
    std::vector<EQHistoryData> pre (KVEQHistory::numPoints), post (KVEQHistory::numPoints);
    for (const auto& [rate, length] : { std::pair<float, int> { 44100.0f, 2048 }, { 96000.0f, 4096 }, { 32000.0f, 1024 } })
    {
        history.setHistorySampleRate (rate);
        // Starts at zero on each pass, so the length compared must have been written by this call
        // and not by the one before.
        int fftLength = 0;
        history.getHistoryData (pre, post, &fftLength);
        EXPECT_EQ (fftLength, length) << rate;
    }
}

// Shader names are looked up as text while the program runs, so the C++ compiler cannot notice a
// renamed uniform or attribute. Searching the sources finds one without needing a context.
TEST (FXDisplayPrograms, EveryProgramDeclaresTheNamesThePagesLookUp)
{
    const struct
    {
        juce::String source;
        std::vector<const char*> names;
    } programs[] = {
        { WaveUIGL::vertexShader_, { "amplitude", "pointX", "yRange", "sourceColour", "destinationColour" } },
        { WaveUIGL::fragmentShader_, { "fragYRange", "destinationColour", "gl_FragCoord", "discard" } },
        { DelayPanel::vertexShader_, { "radius", "angleIndex", "centerPosition", "heightOverWidth", "3.14159265358" } },
        { DelayPanel::fragmentShader_, { "0.6902", "0.9255", "0.18" } },
        { EQGLCore::vertexShader_, { "frequency", "amplitude", "fftLength", "xRange", "yRange", "freqInLog10Range", "sourceColour" } },
    };
    for (const auto& p : programs)
    {
        // GLSL accepts a version line only at the start of a shader, so a source that carried one
        // could not have anything put in front of it.
        EXPECT_FALSE (p.source.contains ("#version"));
        for (auto* name : p.names)
            EXPECT_TRUE (p.source.contains (name)) << name;
    }
    // Both displays share one fragment program, so the names checked for the level history hold
    // for the EQ as well.
    EXPECT_EQ (EQGLCore::fragmentShader_, WaveUIGL::fragmentShader_);
}

// ---- layouts ----------------------------------------------------------------

TEST (FXDisplayLayouts, TheHistoryAreaAndTheMeterColumnsLineUp)
{
    EXPECT_EQ (WaveUIGL::waveArea_, juce::Rectangle<int> (316, 48, 662, 187));
    WaveUIGL history;
    // One point for every two pixels of the area's width: 662 / 2 = 331.
    EXPECT_EQ (history.getPointCount(), 331);
    // The meters differ only in x, 46 pixels apart on the compressor page. Both output meters sit
    // at 1211, so the column stays in place when the unit changes.
    const struct { juce::Rectangle<int> bounds; int x; } meters[] = {
        { KVCompUIV1::inMeterBound_, 1119 }, { KVCompUIV1::gainMeterBound_, 1165 },
        { KVCompUIV1::outMeterBound_, 1211 }, { KVEQUIV1::outMeterBound_, 1211 },
    };
    for (const auto& m : meters)
        EXPECT_EQ (m.bounds, juce::Rectangle<int> (m.x, 43, 35, 201));
}

// ---- the effects page switching between GL and software ----------------------

TEST (FXPageGL, WithGLOnThePagesLeaveTheirBackgroundsAndDisplaysToTheGLAndGetThemBackWhenOff)
{
    FXPage t;
    auto& panel = *t.panel;
    panel.showUnit (KVFXUnitPage::eqUnit);
    const juce::Point<int> empty (1100, 275);   // no widget there: the page's background only
    const auto background = panel.getEQPage().getBackground().getPixelAt (empty.x, empty.y);
    EXPECT_EQ (kittest::paint (panel).getPixelAt (empty.x, empty.y), background);

    // The EQ is the unit on show, yet the displays of the compressor and the echo must be
    // initialised by the same call.
    panel.enableOpenGL();
    EXPECT_TRUE (panel.isOpenGLEnabled());
    EXPECT_TRUE (panel.getEQPage().getSpectrum().isGLInitialised());
    EXPECT_TRUE (panel.getCompressorPage().getHistory().isGLInitialised());
    EXPECT_TRUE (panel.getEchoPage().getFans().isGLInitialised());
    EXPECT_EQ (kittest::paint (panel).getPixelAt (empty.x, empty.y).getAlpha(), 0);   // left to the GL

    panel.enableOpenGL();   // twice: still one context, still on
    EXPECT_TRUE (panel.isContextAttached());
    panel.disableOpenGL();
    panel.disableOpenGL();   // while detached: only the flags
    EXPECT_FALSE (panel.isContextAttached());
    EXPECT_FALSE (panel.getEQPage().getSpectrum().isGLInitialised());
    EXPECT_EQ (kittest::paint (panel).getPixelAt (empty.x, empty.y), background);
}

TEST (FXPageGL, TheGLIsInUseUnlessTheSettingSaysFalseInAnyCase)
{
    // Only the word itself switches the GL off; "no" leaves it on.
    const struct { const char* setting; bool wanted; } cases[] = {
        { "true", true }, { "false", false }, { "FALSE", false }, { "False", false }, { "", true }, { "no", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KVFXPanelV1::glWantedBy (c.setting), c.wanted) << c.setting;
}

TEST (FXPageGL, ThePageStartsTheGLOnlyWhenInUseAndAfterItShows)
{
    FXPage t;
    auto& panel = *t.panel;
    panel.setGLUse (false);
    panel.setPageShowing (true);
    // Lets time pass before the check, because a start that is merely delayed would not show
    // immediately after the call.
    kittest::runMessages (400);
    EXPECT_FALSE (panel.isOpenGLEnabled());

    panel.setGLUse (true);
    panel.setPageShowing (true);
    EXPECT_FALSE (panel.isOpenGLEnabled());   // not at once
    // The start comes through the message loop, so messages have to run before the flag can
    // change. Hiding the page below needs no such wait and takes effect within the call.
    kittest::runMessages (450);
    EXPECT_TRUE (panel.isOpenGLEnabled());
    panel.setPageShowing (false);
    EXPECT_FALSE (panel.isOpenGLEnabled());
    EXPECT_FALSE (panel.isContextAttached());
}

TEST (FXPageGL, TheTexturesArePreparedOnceFromEachUnitsBackground)
{
    FXPage t;
    auto& panel = *t.panel;
    const struct { GLSubComponent* display; KVFXUnitPage* page; } displays[] = {
        { &panel.getCompressorPage().getHistory(), &panel.getCompressorPage() },
        { &panel.getEQPage().getSpectrum(), &panel.getEQPage() },
        { &panel.getEchoPage().getFans(), &panel.getEchoPage() },
    };
    for (const auto& d : displays)
    {
        EXPECT_EQ (d.display->getTexture().getImageWidth(), 1248);
        EXPECT_EQ (d.display->getTexture().getImageHeight(), 288);
        EXPECT_EQ (d.display->getTexture().getPixels().size(), (size_t) 1248 * 288);
        // Comparing two JUCE images tests whether they share the same pixel data, so this shows
        // the display uses the page's own picture and not an equal copy.
        EXPECT_TRUE (d.display->getBackgroundImage() == d.page->getBackground());
    }
    EXPECT_TRUE (panel.getTexture().getPixels().empty());   // the page has no background of its own
}

// ---- a real context under the test display ------------------------------------

namespace
{
/** A GL page whose frames read back two pixels of what they drew. */
class ProbeComponent : public OpenGLComponent
{
public:
    explicit ProbeComponent (juce::Image background) : OpenGLComponent (std::move (background)) {}
    void renderOpenGL() override
    {
        // The base class draws first; reading back before that would not see this frame's picture.
        OpenGLComponent::renderOpenGL();
        const auto size = getGLSize();
        juce::uint8 top[4] = {}, bottom[4] = {};
        // GL counts rows from the bottom, so the large y is near the top of the component. Both
        // points stay a pixel clear of the edge.
        juce::gl::glReadPixels (size.x / 2, size.y - 2, 1, 1, juce::gl::GL_RGBA, juce::gl::GL_UNSIGNED_BYTE, top);
        juce::gl::glReadPixels (size.x / 2, 1, 1, 1, juce::gl::GL_RGBA, juce::gl::GL_UNSIGNED_BYTE, bottom);
        // Packed as 0xRRGGBB with the alpha left out, to compare directly with plain colour
        // numbers.
        topPixel = (juce::uint32) (top[0] << 16 | top[1] << 8 | top[2]);
        bottomPixel = (juce::uint32) (bottom[0] << 16 | bottom[1] << 8 | bottom[2]);
        // Raised last, so a test that sees the new count also sees the pixels of that frame.
        ++frames;
    }
    // Atomic because JUCE renders on a thread of its own while the test reads on the message
    // thread.
    std::atomic<juce::uint32> topPixel { 0 }, bottomPixel { 0 };
    std::atomic<int> frames { 0 };
};

/** Waits for frames with a deadline a loaded machine meets. */
bool waitForFrames (std::atomic<int>& frames, int atLeast)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    // Messages are run instead of sleeping, since the window and the context depend on the message
    // loop. The count is read again after the loop, so a frame from the last slice still counts.
    while (frames.load() < atLeast && juce::Time::getMillisecondCounter() < deadline)
        kittest::runMessages (20);
    return frames.load() >= atLeast;
}
} // namespace

TEST (FXPageGLContext, AContextDrawsTheBackgroundUprightWithRedStayingRedAndReleasesEverything)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    auto picture = image (juce::Image::RGB, 200, 100);   // RGB: the byte order a PNG without alpha gets
    // Red above blue: a picture drawn upside down, or one with red and blue swapped, would show
    // blue at the top.
    picture.clear ({ 0, 0, 200, 50 }, juce::Colour (0xffff0000));
    picture.clear ({ 0, 50, 200, 50 }, juce::Colour (0xff0000ff));
    // Counts are compared with this starting number, so textures that exist for other reasons do
    // not disturb the test.
    const int texturesBefore = KVGLTexture::liveTextureCount();
    {
        ProbeComponent probe (picture);
        probe.setSize (200, 100);
        probe.addToDesktop (0);
        probe.setVisible (true);
        probe.enableOpenGL();
        if (! waitForFrames (probe.frames, 3))
        {
            // The GL is switched off before leaving the scope, while the component is still whole
            // and before its destructor runs.
            probe.disableOpenGL();
            GTEST_SKIP() << "no GL frames on this display";
        }
        EXPECT_EQ (probe.topPixel.load(), 0xff0000u);
        EXPECT_EQ (probe.bottomPixel.load(), 0x0000ffu);
        EXPECT_GT (probe.getRenderingScale(), 0.0);
        EXPECT_EQ (KVGLTexture::liveTextureCount(), texturesBefore + 1);

        probe.disableOpenGL();
        // Checked directly after the call, so the texture must be gone by the time the switch-off
        // returns.
        EXPECT_EQ (KVGLTexture::liveTextureCount(), texturesBefore);

        // Again from the kept pixels.
        probe.frames = 0;
        // Cleared so that red left over from the first run cannot pass for a new frame.
        probe.topPixel = 0;
        probe.enableOpenGL();
        // Failing is right here where the first wait only skipped, because this display has
        // already delivered frames.
        ASSERT_TRUE (waitForFrames (probe.frames, 3));
        EXPECT_EQ (probe.topPixel.load(), 0xff0000u);
        probe.disableOpenGL();
    }
    EXPECT_EQ (KVGLTexture::liveTextureCount(), texturesBefore);
}

namespace
{
/** The effects page reading back one point of the EQ's spectrum area each frame. */
class ProbePanel : public KVFXPanelV1
{
public:
    using KVFXPanelV1::KVFXPanelV1;
    void renderOpenGL() override
    {
        KVFXPanelV1::renderOpenGL();
        const float scale = (float) getRenderingScale();
        juce::uint8 rgba[4] = {};
        // Reads the point at x 630, row 150 from the top. GL counts from below, so at scale 1 that
        // is row 288 - 1 - 150 = 137.
        juce::gl::glReadPixels ((int) (630 * scale), (int) ((288 - 1 - 150) * scale), 1, 1, juce::gl::GL_RGBA,
                                juce::gl::GL_UNSIGNED_BYTE, rgba);
        spectrumPixel = (juce::uint32) (rgba[0] << 16 | rgba[1] << 8 | rgba[2]);
        ++frames;
    }
    std::atomic<juce::uint32> spectrumPixel { 0 };
    std::atomic<int> frames { 0 };
};
} // namespace

TEST (FXPageGLContext, TheEffectsPageBuildsItsProgramsAndDrawsTheShownPageUnderARealContext)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    const int texturesBefore = KVGLTexture::liveTextureCount();
    {
        ProcessorFixture fixture;
        ProbePanel panel (fixture.processor.get(), &fixture.processor->getParameterList(),
                          &fixture.processor->getFxModule(), FXPage::background());
        panel.setBounds (0, 0, 1248, 288);
        panel.showUnit (KVFXUnitPage::eqUnit);
        panel.addToDesktop (0);
        panel.setVisible (true);
        panel.enableOpenGL();
        if (! waitForFrames (panel.frames, 3))
        {
            panel.disableOpenGL();
            GTEST_SKIP() << "no GL frames on this display";
        }
        // All three textures exist although only the EQ page is showing.
        EXPECT_EQ (KVGLTexture::liveTextureCount(), texturesBefore + 3);   // the three units' backgrounds
        const auto background = panel.spectrumPixel.load();

        // Full-scale spectra fill the area under the 0 dB row; one silent point must not break the frame.
        std::vector<float> magnitudes (501, 2048.0f);
        // Zero has no logarithm, so this point exercises the lower limit inside the real shader
        // data. The others equal the FFT length, which is 0 dB.
        magnitudes[0] = 0.0f;
        panel.getEQPage().getSpectrum().setSpectra (magnitudes, magnitudes, 2048);
        // Reset after the new spectra are set. Waiting for several frames matters because one
        // already under way may have been drawn from the old data.
        panel.frames = 0;
        ASSERT_TRUE (waitForFrames (panel.frames, 3));
        EXPECT_NE (panel.spectrumPixel.load(), background);

        // Gives both displays something to draw before their pages are shown below.
        panel.getCompressorPage().getHistory().append (-3.0f, -12.0f, -15.0f);
        panel.getEchoPage().getFans().appendFanLevel (-6.0f, -12.0f);
        // Reverb has no display among the three tested above, but its page must keep producing
        // frames as well.
        for (int unit : { KVFXUnitPage::compressorUnit, KVFXUnitPage::echoUnit, KVFXUnitPage::reverbUnit })
        {
            panel.showUnit (unit);
            panel.frames = 0;
            // An expectation and not an assertion, so one failing unit does not keep the rest from
            // being tried or the GL from being switched off.
            EXPECT_TRUE (waitForFrames (panel.frames, 2)) << unit;
        }
        panel.disableOpenGL();
        EXPECT_EQ (KVGLTexture::liveTextureCount(), texturesBefore);
    }
}

namespace
{
/** The effects page reading back one column of what its GL drew, top row first. */
class ColumnProbePanel : public KVFXPanelV1
{
public:
    using KVFXPanelV1::KVFXPanelV1;
    // Atomic, as a test sets it on the message thread while the render thread reads it.
    std::atomic<int> column { 654 };   // the EQ spectrum's x 525, between the 700 and 800 Hz grid lines
    void renderOpenGL() override
    {
        KVFXPanelV1::renderOpenGL();
        const float scale = (float) getRenderingScale();
        std::vector<juce::uint8> rgba ((size_t) 288 * 4);
        // Reads one pixel per row and turns GL's bottom-up order round, so index 0 is the top row
        // of the page.
        for (int row = 0; row < 288; ++row)
            juce::gl::glReadPixels ((int) (column * scale), (int) ((288 - 1 - row) * scale), 1, 1, juce::gl::GL_RGBA,
                                    juce::gl::GL_UNSIGNED_BYTE, rgba.data() + 4 * row);
        {
            // The slow reads are done before the lock is taken; only the exchange of the finished
            // column is guarded, so a test never sees half a column.
            const std::lock_guard<std::mutex> lock (columnLock);
            pixels = std::move (rgba);
        }
        ++frames;
    }
    juce::Colour pixel (int row) const
    {
        const std::lock_guard<std::mutex> lock (columnLock);
        const auto* p = pixels.data() + 4 * row;
        // Before the first frame there is no column, and a default colour is returned.
        return pixels.empty() ? juce::Colour() : juce::Colour (p[0], p[1], p[2]);
    }
    std::atomic<int> frames { 0 };

private:
    mutable std::mutex columnLock;
    std::vector<juce::uint8> pixels;
};
} // namespace

TEST (FXPageGLContext, TheEQSpectraAreWhiteOnTheSameNinetyDecibelScaleAsInSoftware)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    ProcessorFixture fixture;
    ColumnProbePanel panel (fixture.processor.get(), &fixture.processor->getParameterList(), &fixture.processor->getFxModule(),
                            FXPage::background());
    panel.setBounds (0, 0, 1248, 288);
    panel.showUnit (KVFXUnitPage::eqUnit);
    panel.addToDesktop (0);
    panel.setVisible (true);
    panel.enableOpenGL();
    // Rows are compared with page coordinates one to one, so any scale other than 1 skips the
    // test.
    if (! waitForFrames (panel.frames, 3) || panel.getRenderingScale() != 1.0)
    {
        panel.disableOpenGL();
        GTEST_SKIP() << "no GL frames at scale 1 on this display";
    }
    std::vector<juce::Colour> before;
    for (int row = 0; row < 288; ++row)
        before.push_back (panel.pixel (row));
    // The input at the -90 dB floor, the output flat at -45 dB: its line halfway down the area (48 to 236).
    const float fftLength = 2048.0f;
    // -45 dB is a gain of about 0.0056, so the output's magnitude is roughly 11.5 for a length of
    // 2048. On the 90 dB scale that is half of the 188 rows.
    panel.getEQPage().getSpectrum().setSpectra (std::vector<float> (501, 0.0f),
                                                std::vector<float> (501, fftLength * juce::Decibels::decibelsToGain (-45.0f)),
                                                (int) fftLength);
    panel.frames = 0;
    ASSERT_TRUE (waitForFrames (panel.frames, 3));
    int brightestRow = 48;
    // Only a strictly brighter row replaces the current one, so of equal rows the uppermost is
    // kept.
    for (int row = 48; row < 236; ++row)
        if (panel.pixel (row).getPerceivedBrightness() > panel.pixel (brightestRow).getPerceivedBrightness())
            brightestRow = row;
    // The stored column stays readable after the GL is off, because it lives in the panel and not
    // in the context.
    panel.disableOpenGL();
    EXPECT_NEAR (brightestRow, 48 + 94, 1);
    const auto line = panel.pixel (brightestRow);
    // How far each channel moved from what lay behind towards white: alike for a white layer.
    const auto behind = before[(size_t) brightestRow];
    // Gives the share of the way to white for one channel: a ground of 0.2 drawn as 0.6 is 0.4 /
    // 0.8 = 0.5. Comparing raw channels would not work, as the ground itself is tinted.
    auto towardsWhite = [&line, &behind] (float (juce::Colour::*channel) () const noexcept)
    {
        const float bg = (behind.*channel)();
        return ((line.*channel)() - bg) / (1.0f - bg);
    };
    const float red = towardsWhite (&juce::Colour::getFloatRed), green = towardsWhite (&juce::Colour::getFloatGreen),
                blue = towardsWhite (&juce::Colour::getFloatBlue);
    EXPECT_GT (red, 0.2f) << "the output's line is bright";
    EXPECT_NEAR (red, green, 0.05f) << "white, not tinted";
    EXPECT_NEAR (green, blue, 0.05f) << "white, not tinted";
}

TEST (FXPageGLContext, TheEchoFansWhilePlayingLookTheSameInSoftwareAndInOpenGL)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    ProcessorFixture fixture;
    ColumnProbePanel panel (fixture.processor.get(), &fixture.processor->getParameterList(), &fixture.processor->getFxModule(),
                            FXPage::background());
    // Chosen before the GL starts, so that no frame reads the default column.
    panel.column = (int) DelayPanel::leftCentre.x;   // straight down through the left fan
    panel.setBounds (0, 0, 1248, 288);
    panel.showUnit (KVFXUnitPage::echoUnit);
    panel.addToDesktop (0);
    panel.setVisible (true);
    panel.enableOpenGL();
    if (! waitForFrames (panel.frames, 3) || panel.getRenderingScale() != 1.0)
    {
        panel.disableOpenGL();
        GTEST_SKIP() << "no GL frames at scale 1 on this display";
    }
    // As while playing: the echo's level rings fill and the page's ticks read them
    // while the GL draws, until the whole fan stands at one level.
    auto& page = panel.getEchoPage();
    auto& history = fixture.processor->getFxModule().delay.history;
    // Ten ticks more than there are angles, as a margin for the whole fan to fill.
    for (int tick = 0; tick < DelayPanel::angleCount + 10; ++tick)
    {
        for (int i = 0; i < 882; ++i)
            history.updateHistoryStereo (0.3f, 0.3f, 0.2f, 0.1f, 0.05f, 0.05f, 1.0f);
        page.readMeters();
        // Running messages now and then lets frames be drawn between the updates, so drawing and
        // filling overlap.
        if (tick % 20 == 0)
            kittest::runMessages (5);
    }
    // The middle angle points straight down, the same direction as the probed column, so its
    // radius gives the lower end of the fan there.
    const float radius = page.getFans().getLeftRadii()[(size_t) DelayPanel::angleCount / 2];
    // Stops the test if the fan is too short. With more than 30 pixels, and three trimmed at each
    // end, at least some twenty rows remain to compare.
    ASSERT_GT (radius, DelayPanel::innerRadius + 30.0f) << "a fan to look at";
    panel.frames = 0;
    ASSERT_TRUE (waitForFrames (panel.frames, 3));
    std::vector<juce::Colour> gl;
    for (int row = 0; row < 288; ++row)
        gl.push_back (panel.pixel (row));
    // Has to come before the software painting, because with the GL on the page leaves its
    // background and displays unpainted.
    panel.disableOpenGL();
    const auto software = kittest::paint (panel);

    // Inside the fan (clear of its anti-aliased edges) and outside it, row by row.
    const int column = panel.column.load();
    const int top = (int) (DelayPanel::leftCentre.y + DelayPanel::innerRadius) + 3;
    const int bottom = (int) (DelayPanel::leftCentre.y + radius) - 3;
    int differing = 0;
    for (int row = top; row < bottom; ++row)
    {
        const auto a = gl[(size_t) row], b = software.getPixelAt (column, row);
        // The distance is that of the worst channel. Up to 4 of 255 is accepted as rounding
        // between the two renderers.
        const int apart = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                      std::abs (a.getBlue() - b.getBlue()));
        // Every row beyond the limit is counted, but only the first three are printed, to keep a
        // failure readable.
        if (apart > 4 && ++differing <= 3)
            ADD_FAILURE() << "row " << row << ": OpenGL " << a.toDisplayString (false) << ", software "
                          << b.toDisplayString (false);
    }
    EXPECT_EQ (differing, 0) << "the fan's rows " << top << " to " << bottom;
    // The fan is there: its rows differ from the page without it.
    page.getFans().flattenFans();
    const auto plain = kittest::paint (panel);
    EXPECT_NE (software.getPixelAt (column, (top + bottom) / 2), plain.getPixelAt (column, (top + bottom) / 2));
}
