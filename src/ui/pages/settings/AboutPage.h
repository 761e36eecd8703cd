#pragma once

#include "ui/foundation/FXClickButton.h"
#include "ui/pages/settings/DraggableComponent.h"

#include <array>
#include <functional>
#include <memory>

class KVPluginExtAPI;

/** The settings window's about page: version, credits, the rights notice,
    whether a newer version exists, and links to the maker's pages. */
class AboutPage : public DraggableComponent, public juce::Button::Listener, private juce::Timer
{
public:
    static constexpr const char* versionText = "3.5.0";
    static constexpr int numLinks = 6;
    /** The maker's pages: the logo's first, then the five small buttons'. */
    static const std::array<const char*, numLinks> linkAddresses;
    static constexpr const char* updateAddress = "https://korvane.example/guitar-rt/download";

    /** The upgrade notice: a text without background that tells whether a newer version exists. */
    class upgradeButton : public juce::TextButton
    {
    public:
        upgradeButton() = default;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    };

    AboutPage (juce::Component* parent, KVPluginExtAPI* api);
    ~AboutPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Shows what the update check knows now; true once its answer is final. */
    bool showUpdateState();

    /** Opens a web address in the system's browser: only http and https
        addresses, through xdg-open started directly (no shell) when it
        exists; false when nothing was started. */
    static bool openAddress (const juce::String& url);
    /** Whether an address may be handed to the browser. */
    static bool isWebAddress (const juce::String& url);

    /** What opens an address (tests replace it). */
    std::function<bool (const juce::String&)> openLink = [] (const juce::String& url) { return openAddress (url); };

    juce::Button& getLinkButton (int i) { return *linkButtons[(size_t) i]; }
    upgradeButton& getUpgradeButton() { return *upgrade; }

private:
    void timerCallback() override;

    KVPluginExtAPI* api;
    std::array<std::unique_ptr<FXClickButton>, numLinks> linkButtons;
    std::unique_ptr<upgradeButton> upgrade;
};
