/*
 * Restores node state from the attributes of an XML element, matching names exactly, so a field
 * whose attribute is absent keeps its value.
 */
#include "amp/graph/WDF.h"

void WDF::set_xml_status (const juce::XmlElement* element)
{
    for (int i = 0; i < element->getNumAttributes(); ++i)
    {
        const auto name = element->getAttributeName (i);
        const double value = element->getAttributeValue (i).getDoubleValue();
        if (name == "a")
            a = value;
        else if (name == "b")
            b = value;
    }
}

void ResVoltageSource::set_xml_status (const juce::XmlElement* element)
{
    // The base call picks up the two waves; the loop below then scans the same attributes again
    // for the source voltage.
    WDF::set_xml_status (element);
    for (int i = 0; i < element->getNumAttributes(); ++i)
        if (element->getAttributeName (i) == "Vs")
            Vs = element->getAttributeValue (i).getDoubleValue();
}
