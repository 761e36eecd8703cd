/*
 * Shows the version and credits, opens web pages from its buttons, and reports the result of an
 * update check that runs elsewhere. The constructor asks for the state once and, if it isn't
 * final, a timer repeats the question every 500 ms until it is. Clicks arrive in buttonClicked and
 * go through openLink, which by default ends in openAddress, where the address is checked before a
 * process is started.
 */
#include "ui/pages/settings/AboutPage.h"

#include "presets/KVUpdateCheck.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"

const std::array<const char*, AboutPage::numLinks> AboutPage::linkAddresses {
    "https://korvane.example/",           "https://korvane.example/community", "https://korvane.example/videos",
    "https://korvane.example/news",       "https://korvane.example/forum",     "https://korvane.example/support"
};

namespace
{
// Same order as linkAddresses and linkButtons: one index selects the address, the tooltip and the
// button.
const char* linkTips[AboutPage::numLinks] = { "LinkHome", "LinkCommunity", "LinkVideos", "LinkNews", "LinkForum",
                                              "LinkSupport" };
}

AboutPage::AboutPage (juce::Component* parent, KVPluginExtAPI* extApi) : DraggableComponent (parent), api (extApi)
{
    for (int i = 0; i < numLinks; ++i)
    {
        // The small buttons' pictures count from 0, so button 1 uses "aboutLink0" and button 5
        // "aboutLink4".
        auto& b = linkButtons[(size_t) i];
        if (i == 0)
            b = std::make_unique<FXClickButton> (this, KVPictures::get ("aboutLogo"));
        else
            b = std::make_unique<FXClickButton> (this, KVPictures::get ("aboutLink" + juce::String (i - 1)),
                                                 KVPictures::get ("hoverVeil"));
        b->setTooltip (TRANS (linkTips[i]));
        addAndMakeVisible (*b);
    }
    upgrade = std::make_unique<upgradeButton>();
    addAndMakeVisible (*upgrade);
    // The check runs on its own thread; until it answers the page says there is nothing newer.
    if (! showUpdateState())
        startTimer (500);
}

AboutPage::~AboutPage()
{
    // The callback uses the upgrade button, so the timer stops before the members are destroyed.
    stopTimer();
}

bool AboutPage::showUpdateState()
{
    const bool newer = KVUpdateCheck::checkNeedUpdate();
    // Removed on every call and added back only for a newer version, so a click on the
    // "AlreadyUpdate" text doesn't reach buttonClicked.
    upgrade->removeListener (this);
    if (newer)
        upgrade->addListener (this);
    upgrade->setButtonText (TRANS (newer ? "NeedUpdate" : "AlreadyUpdate"));
    // A newer version settles the answer at once. Otherwise the check must have finished; the 0 is
    // there so that the message thread doesn't wait for it.
    return newer || KVUpdateCheck::waitUntilFinished (0);
}

void AboutPage::timerCallback()
{
    if (showUpdateState())
        stopTimer();
}

bool AboutPage::isWebAddress (const juce::String& url)
{
    // The scheme must match in lower case, and a scheme without a host is refused. An address
    // containing white space, a quote or a backslash is rejected whole, not escaped.
    const juce::URL parsed (url);
    const auto scheme = parsed.getScheme();
    return (scheme == "http" || scheme == "https") && parsed.getDomain().isNotEmpty()
        && ! url.containsAnyOf (" \t\r\n\"'`\\");
}

bool AboutPage::openAddress (const juce::String& url)
{
    if (! isWebAddress (url))
        return false;
    juce::String opener;
    // Takes the first match in PATH order. Empty and relative entries are skipped before a
    // juce::File is made from them, as that class expects absolute paths.
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (juce::File::isAbsolutePath (folder) && juce::File (folder).getChildFile ("xdg-open").existsAsFile())
        {
            opener = juce::File (folder).getChildFile ("xdg-open").getFullPathName();
            break;
        }
    if (opener.isEmpty())
        return false;
    juce::ChildProcess process;
    // True tells that the process was launched, not that a page opened. The 0 leaves its output
    // uncaptured, and the opener keeps running after this object is gone.
    return process.start (juce::StringArray { opener, url }, 0);
}

void AboutPage::buttonClicked (juce::Button* button)
{
    if (button == upgrade.get())
    {
        openLink (updateAddress);
        return;
    }
    for (int i = 0; i < numLinks; ++i)
        if (button == linkButtons[(size_t) i].get())
            openLink (linkAddresses[(size_t) i]);
}

void AboutPage::paint (juce::Graphics& g)
{
    KVSettingsPanelV1::drawFrame (g, { 17.5f, 16.5f, 543.0f, 71.0f });
    KVSettingsPanelV1::drawFrame (g, { 17.5f, 105.5f, 543.0f, 191.0f });
    using J = juce::Justification;
    KVSettingsPanelV1::drawLabel (g, "VerNum", { 23, 52, 110, 30 }, J::centredRight);
    g.drawText (versionText, 150, 52, 110, 30, J::centredLeft);
    // Rows are 30 apart, the same as their height. Labels end at x 133 (23 + 110) and the names
    // start at 150.
    const struct { int y; const char* label; const char* staff; } rows[] = {
        { 111, "ProducedBy", "ProducedStaff" }, { 141, "ProgramBy", "ProgramStaff" }, { 171, "SampledBy", "SampleStaff" },
        { 201, "ArtDesignBy", "ProducedStaff" }, { 231, "RecordBy", "RecordStaff" }
    };
    for (const auto& r : rows)
    {
        KVSettingsPanelV1::drawLabel (g, r.label, { 23, r.y, 110, 30 }, J::centredRight);
        KVSettingsPanelV1::drawLabel (g, r.staff, { 150, r.y, 500, 30 }, J::centredLeft);
    }
    KVSettingsPanelV1::drawLabel (g, "CopyRightAt", { 264, 411, 300, 16 }, J::centredRight);
}

void AboutPage::resized()
{
    linkButtons[0]->setBounds (454, 364, 107, 31);
    // Buttons 1 to 5 start at 377, 417, 457, 497 and 537, which leaves 14 pixels between them.
    for (int i = 1; i < numLinks; ++i)
        linkButtons[(size_t) i]->setBounds (377 + 40 * (i - 1), 329, 26, 26);
    // Centred on y 67 like the version text, which paint() draws from 52 with a height of 30.
    upgrade->setBounds (188, 59, 150, 16);
}

void AboutPage::upgradeButton::mouseEnter (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    juce::TextButton::mouseEnter (e);
}

void AboutPage::upgradeButton::mouseExit (const juce::MouseEvent& e)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    juce::TextButton::mouseExit (e);
}

// Draws the text alone, and nothing when it is empty. Hovering lowers the opacity to 191 of 255,
// while pressing changes nothing. The cast selects the 0 to 255 overload of withAlpha, since a
// plain int would be ambiguous with the float one.
void AboutPage::upgradeButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    if (getButtonText().isEmpty())
        return;
    g.setFont (getLookAndFeel().getTextButtonFont (*this, getHeight()));
    // The product's blue, darkened so that the link reads on the white page.
    g.setColour (juce::Colour (0xff0090c4).withAlpha ((juce::uint8) (isMouseOver ? 191 : 255)));
    g.drawText (TRANS (getButtonText()), getLocalBounds(), juce::Justification::centredLeft, false);
}
