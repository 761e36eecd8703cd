/*
 * Supplies the default conversions and the case-blind name search of the parameter interface; both
 * conversions ignore the id, so they suit plain numbers only.
 */
#include "presets/KVParameterAccess.h"
#include "presets/KVUserFileXml.h"

#include <cstdio>

int KVParameterAccess::findIdIgnoringCase (const juce::String& name) const
{
    for (int id = 0; id < getNumParameters(); ++id)
        if (getShortName (id).equalsIgnoreCase (name))
            return id;
    return -1;
}

juce::String KVParameterAccess::valueToText (int, float value) const
{
    return formatGeneral ((double) value);
}

float KVParameterAccess::textToValue (int, const juce::String& text) const
{
    return (float) KVUserFileXml::parseDouble (text);
}

juce::String KVParameterAccess::formatGeneral (double value)
{
    char buffer[64];
    // Digits beyond six are lost: 0.1234567 is written as 0.123457 and reads back slightly
    // changed.
    std::snprintf (buffer, sizeof (buffer), "%g", value);
    return juce::String (buffer);
}
