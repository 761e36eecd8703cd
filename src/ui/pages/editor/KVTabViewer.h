#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KNGParameterList;
class KVLabel;
class KVPluginController;
class KVTab;
class KVTabPlayer;

/** The score view of the tab page: a header line (capo, title, tabber,
    tempo) over a horizontally scrolling viewport that holds the staff. A
    Guitar Pro file dropped on it loads into the tab player; a successful drop
    is told to the page with a change message. Message thread only. */
class KVTabViewer : public juce::Component, public juce::FileDragAndDropTarget, public juce::ChangeBroadcaster
{
public:
    static constexpr int viewerWidth = 1050;
    static constexpr int viewerHeight = 171;

    KVTabViewer (KVTabPlayer* player, KNGParameterList* list, KVPluginController* controller);
    ~KVTabViewer() override;

    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Title, tabber and tempo of the player's song. */
    void songLoaded();
    /** Capo of the current track; the staff shows that track at the player's cursor. */
    void trackSelected();

    /** Whether a path names a tab file the player reads (by its extension, as written). */
    static bool isTabPath (const juce::String& path);
    /** Where the view scrolls to centre a beat at x. */
    static int centredViewX (int beatX, int viewWidth) { return juce::jmax (0, beatX - viewWidth / 2); }

    KVLabel& getTitleLabel() { return *title; }
    KVLabel& getTabberLabel() { return *tabber; }
    KVLabel& getTempoLabel() { return *tempo; }
    KVLabel& getCapoLabel() { return *capo; }
    juce::Viewport& getViewport() { return *viewport; }
    KVTab& getScore() { return *score; }

private:
    KVLabel* title;
    KVLabel* tabber;
    KVLabel* tempo;
    KVLabel* capo;
    juce::Viewport* viewport;
    KVTab* score;
    KVTabPlayer* tabPlayer;
    KNGParameterList* parameterList;
};
