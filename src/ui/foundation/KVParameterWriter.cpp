/*
 * Passes widget events on to the plugin: values go to the API, drag starts and ends to the
 * parameter list. A widget that is not a KVBoundControl, or is not bound, is ignored.
 */
#include "ui/foundation/KVParameterWriter.h"

#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/KVBoundControl.h"

KVParameterWriter::KVParameterWriter (KVPluginExtAPI& a, KVParameterList& l) : api (a), list (l) {}

void KVParameterWriter::write (juce::Component* widget)
{
    // Casts across from the JUCE base to the KVBoundControl side of the same object; a null widget
    // gives null.
    auto* control = dynamic_cast<KVBoundControl*> (widget);
    if (control != nullptr && control->isBound())
        api.setParameterFromGUI (control->paramId, control->getBoundValue(), control);
}

void KVParameterWriter::buttonClicked (juce::Button* b) { write (b); }
void KVParameterWriter::sliderValueChanged (juce::Slider* s) { write (s); }
void KVParameterWriter::comboBoxChanged (juce::ComboBox* c) { write (c); }

void KVParameterWriter::sliderDragStarted (juce::Slider* s)
{
    if (auto* control = dynamic_cast<KVBoundControl*> (s); control != nullptr && control->isBound())
        list.beginParameterChangeGesture (control->paramId);
}

void KVParameterWriter::sliderDragEnded (juce::Slider* s)
{
    if (auto* control = dynamic_cast<KVBoundControl*> (s); control != nullptr && control->isBound())
        list.endParameterChangeGesture (control->paramId);
}
