#pragma once

#include "amp/double/WDFAdaptor.h"
#include "amp/graph/triode_cc.h"

#include <cstdio>
#include <type_traits>

/** Writes a tree's waves in the operating-point document form: one element
    per node named after it, "a", "b" (sources also "Vs") in fixed point with
    20 decimals, an adaptor's children nested left then right. */
namespace WDFStateWriter
{
inline juce::String fixed (double value)
{
    char text[96];
    std::snprintf (text, sizeof (text), "%.20f", value);
    return text;
}

template <typename Node, typename = void>
struct IsAdaptor : std::false_type
{
};
template <typename Node>
struct IsAdaptor<Node, std::void_t<decltype (std::declval<Node&>().left)>> : std::true_type
{
};

template <typename Node>
juce::XmlElement* element (const Node& node)
{
    auto* e = new juce::XmlElement (node.name);
    e->setAttribute ("a", fixed (node.a));
    e->setAttribute ("b", fixed (node.b));
    if constexpr (std::is_base_of_v<ResVoltageSource, Node>)
        e->setAttribute ("Vs", fixed (node.Vs));
    if constexpr (IsAdaptor<Node>::value)
    {
        e->addChildElement (element (*node.left));
        e->addChildElement (element (*node.right));
    }
    return e;
}

/** The triode element: incident and reflected waves and the port voltages. */
inline juce::XmlElement* triodeElement (const triode_cc& triode, const juce::String& name)
{
    auto* e = new juce::XmlElement (name);
    const char* ports = "gkp";
    for (int k = 0; k < 3; ++k)
        e->setAttribute (juce::String ("a") + ports[k], fixed (triode.incident[(size_t) k]));
    for (int k = 0; k < 3; ++k)
        e->setAttribute (juce::String ("b") + ports[k], fixed (triode.reflected[(size_t) k]));
    for (int k = 0; k < 3; ++k)
        e->setAttribute (juce::String ("V") + ports[k],
                         fixed (0.5 * (triode.incident[(size_t) k] + triode.reflected[(size_t) k])));
    return e;
}

/** The whole document of a triode stage. */
template <typename Tree>
std::unique_ptr<juce::XmlElement> document (const Tree& tree, const juce::String& triodeName)
{
    auto root = std::make_unique<juce::XmlElement> (tree.name);
    root->addChildElement (triodeElement (*tree.triode, triodeName));
    auto* subtrees = root->createNewChildElement ("subtrees");
    subtrees->addChildElement (element (*tree.grid));
    subtrees->addChildElement (element (*tree.cathode));
    subtrees->addChildElement (element (*tree.plate));
    return root;
}
} // namespace WDFStateWriter
