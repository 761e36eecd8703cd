#pragma once

#include "params/KVAutomationControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The binding side shared by every parameter-bound widget: the value it
    shows for its owner, the modifier-key protocol and the tooltip.

    A widget never writes its parameter; its owner hears the JUCE callback and
    writes it (KVParameterWriter does that for pages that need nothing else). */
class KVBoundControl : public KVAutomationControl
{
public:
    enum class Modifier { none, automationWindow, reset };

    KVBoundControl (KVParameterList* list, int id, juce::ChangeListener* changeListener);

    /** What a press with these modifiers means: the right button or Alt opens
        the MIDI-controller window of an automatable parameter; otherwise Ctrl
        (the Control key) resets a parameter that allows it. Unbound widgets
        ignore both. */
    Modifier modifierFor (const juce::ModifierKeys& mods) const;
    /** The same with the reset tested first, as the effect pages' toggles and
        faders do: Ctrl+Alt resets instead of opening the window. */
    Modifier resetFirstModifierFor (const juce::ModifierKeys& mods) const;

    bool isBound() const { return param != nullptr; }
    /** The parameter's current value, or 0 when unbound. */
    float readParameter() const;
    float defaultValue() const;
    float minimum() const;
    float maximum() const;
    /** The parameter's long name, or empty when unbound. */
    juce::String parameterTooltip() const;

    /** The value the widget shows, as its owner writes it to the parameter. */
    virtual float getBoundValue() const = 0;

    /** Opens the MIDI-controller learning window for the parameter, or what
        the owner put in its place. */
    void openAutomationWindow();
    std::function<void (int)> onAutomationWindow;
};
