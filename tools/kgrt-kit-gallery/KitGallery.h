#pragma once

#include "ui/foundation/KVParameterWriter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class KVParameterList;
class KVPluginExtAPI;

/** One of each widget kind of the kit, in each of the three skins, bound to
    the parameters of a real list and written back through its owner. */
class KitGallery : public juce::Component
{
public:
    static constexpr int galleryWidth = 1250;
    static constexpr int panelHeight = 340;
    static constexpr int dialogHeight = 270;

    KitGallery (KVPluginExtAPI& api, KVParameterList& list);
    KitGallery (const KitGallery&) = delete;
    ~KitGallery() override;

    /** Lets every widget show the parameters' current values (the controller's refresh). */
    void refreshFromParameters();

    /** Where the gallery shows the product's alert box (drawn only with a display). */
    static juce::Rectangle<int> alertBoxArea() { return { 12, 3 * panelHeight + 34, 460, 180 }; }

    /** Draws the whole gallery into an image. */
    juce::Image render();

    void paint (juce::Graphics&) override;

private:
    struct Panel;
    void buildPanel (Panel& panel, int index);
    void buildDialogs();

    struct Dialogs;
    std::unique_ptr<Dialogs> dialogs;

    KVParameterList& list;
    KVParameterWriter writer;
    std::vector<std::unique_ptr<Panel>> panels;
};
