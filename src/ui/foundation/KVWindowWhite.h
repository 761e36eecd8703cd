#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A secondary window of the white skin (presets, settings, lists), with a
    maximise and a close button. Its close button only hides it, answering 0
    (no) when it was entered modally; the owner keeps the window and shows it
    again later. Not opaque: the panel it holds draws its own margin and
    shadow, which a compositor shows through. */
class KVWindowWhite : public juce::DocumentWindow
{
public:
    explicit KVWindowWhite (const juce::String& name, bool onDesktop = true);

    void closeButtonPressed() override;
    /** Keeps the title-bar buttons working while another window has the
        focus: the framework disables them there, so a click on the close
        cross of a window the window manager had not yet made active (just
        after it opened, or once the user went back to the editor) would do
        nothing and leave the window open. */
    void activeWindowStatusChanged() override;
    /** Resized by its bottom and right edges, 11 pixels wide. */
    juce::BorderSize<int> getBorderThickness() override { return { 0, 0, 11, 11 }; }
    /** The content covers the whole window, title-bar area included. */
    juce::BorderSize<int> getContentComponentBorder() override { return {}; }
    /** Keeps the content, which covers the whole window, behind the title-bar buttons. */
    void childrenChanged() override;

    /** Resizable by its border from the given minimum up to the main display's usable area. */
    void setResizeLimitsToDisplay (int minimumWidth, int minimumHeight);
};
