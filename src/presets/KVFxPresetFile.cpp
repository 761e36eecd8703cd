/*
 * Turns ranges of parameter ids into preset XML and applies such XML back through
 * KVParameterAccess, which holds the live values. Effect blocks are matched by name within their
 * own id range, while amplifier parameters are looked up across the list and then filtered by id.
 * A rack preset is the same effect blocks nested under one root, so single presets and racks share
 * the block functions. EQ, reverb and amplifier changes are bracketed by begin and end calls on
 * the parameter object, and that pairing has to be kept.
 */
#include "presets/KVFxPresetFile.h"
#include "presets/KVUserFileXml.h"

// Both ends of the range are included, so 61..72 gives twelve elements. Values are written as
// plain numbers here, unlike in createAmpPreset, which writes their text.
void KVFxPresetFile::appendParameters (juce::XmlElement& parent, const KVParameterAccess& params, int first, int last)
{
    for (int id = first; id <= last; ++id)
    {
        auto* p = parent.createNewChildElement ("Parameter");
        p->setAttribute ("Name", params.getShortName (id));
        p->setAttribute ("Value", (double) params.getValue (id));
    }
}

std::unique_ptr<juce::XmlElement> KVFxPresetFile::createReverbBlock (const KVParameterAccess& params)
{
    auto block = std::make_unique<juce::XmlElement> (reverbBlock.tag);
    appendParameters (*block, params, reverbBlock.first, reverbBlock.last);
    // Written even when the path is empty, so applying the block later also sets the path to empty
    // instead of keeping the one in use.
    block->createNewChildElement ("third_IR")->setAttribute ("path", params.getUserImpulseResponse());
    return block;
}

static std::unique_ptr<juce::XmlElement> createBlock (const KVFxPresetFile::Block& block, const KVParameterAccess& params)
{
    // Reverb takes its own route because its block carries the extra "third_IR" child. Going
    // through juce::String compares the characters of the tags, not their addresses.
    if (juce::String (block.tag) == KVFxPresetFile::reverbBlock.tag)
        return KVFxPresetFile::createReverbBlock (params);
    auto element = std::make_unique<juce::XmlElement> (block.tag);
    KVFxPresetFile::appendParameters (*element, params, block.first, block.last);
    return element;
}

static void setPresetAttributes (juce::XmlElement& root, const juce::String& author, const juce::String& category)
{
    root.setAttribute ("Author", author);
    root.setAttribute ("Category", category);
    root.setAttribute ("Rating", 0);
}

std::unique_ptr<juce::XmlElement> KVFxPresetFile::createEffectPreset (PresetType kind, const KVParameterAccess& params,
                                                                      const juce::String& author, const juce::String& category)
{
    std::unique_ptr<juce::XmlElement> root;
    switch (kind)
    {
        case compressorPreset: root = createBlock (compressorBlock, params); break;
        case delayPreset:      root = createBlock (delayBlock, params); break;
        case eqPreset:         root = createBlock (eqBlock, params); break;
        case reverbPreset:     root = createReverbBlock (params); break;
        case fxRackPreset:
            root = std::make_unique<juce::XmlElement> ("FX");
            for (const auto* block : { &compressorBlock, &eqBlock, &delayBlock, &reverbBlock })
                root->addChildElement (createBlock (*block, params).release());
            break;
        // Leaves before the attributes are set, since root is still null for any other kind.
        default: return nullptr;
    }
    setPresetAttributes (*root, author, category);
    return root;
}

std::unique_ptr<juce::XmlElement> KVFxPresetFile::createAmpPreset (const KVParameterAccess& params,
                                                                   const juce::String& author, const juce::String& category)
{
    auto root = std::make_unique<juce::XmlElement> ("amp");
    root->setAttribute ("Ver", "3.5.0");
    setPresetAttributes (*root, author, category);
    // Two separate ranges make up the amplifier: 205..297 gives 93 parameters and 426..462 gives
    // 37, so 130 elements are written in rising id order.
    for (const auto& range : { std::make_pair (ampFirst1, ampLast1), std::make_pair (ampFirst2, ampLast2) })
    {
        for (int id = range.first; id <= range.second; ++id)
        {
            auto* p = root->createNewChildElement ("Parameter");
            p->setAttribute ("Name", params.getShortName (id));
            p->setAttribute ("Value", params.valueToText (id, params.getValue (id)));
            // Informative only as far as applyAmpPreset goes: it finds parameters by "Name" and
            // doesn't read the index.
            p->setAttribute ("Index", id);
        }
    }
    return root;
}

// Scans the range for the name, with case, and stops at the first match. A name outside the range
// changes nothing, so a block can't reach another effect's parameters.
void KVFxPresetFile::applyParameter (const juce::XmlElement& element, KVParameterAccess& params, int first, int last)
{
    const auto name = element.getStringAttribute ("Name");
    for (int id = first; id <= last; ++id)
    {
        if (params.getShortName (id) == name)
        {
            // Through the list's reading rules: an amplifier preset writes its choices as names.
            params.setValue (id, params.textToValue (id, element.getStringAttribute ("Value")));
            return;
        }
    }
}

void KVFxPresetFile::applyBlock (const juce::XmlElement& block, const Block& range, KVParameterAccess& params)
{
    for (auto* child : block.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("Parameter"))
            applyParameter (*child, params, range.first, range.last);
}

void KVFxPresetFile::applyEQBlock (const juce::XmlElement& block, KVParameterAccess& params)
{
    // All changes of the block fall between begin and end. Don't add an early return between them,
    // or the block would stay open.
    params.beginEQBlock();
    applyBlock (block, eqBlock, params);
    params.endEQBlock();
}

void KVFxPresetFile::applyReverbBlock (const juce::XmlElement& block, KVParameterAccess& params)
{
    params.beginReverbBlock();
    // Children are applied in document order, so if "third_IR" appears twice the last path is set
    // last. Without one, the current path isn't touched.
    for (auto* child : block.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("Parameter"))
            applyParameter (*child, params, reverbBlock.first, reverbBlock.last);
        else if (child->getTagName().equalsIgnoreCase ("third_IR"))
            params.setUserImpulseResponse (child->getStringAttribute ("path"));
    }
    params.endReverbBlock();
}

bool KVFxPresetFile::applyEffectPreset (const juce::XmlElement& root, PresetType kind, KVParameterAccess& params)
{
    const auto tag = root.getTagName();
    // The tag is checked before the first value is set, so a refused preset leaves the parameters
    // as they were.
    switch (kind)
    {
        case compressorPreset:
            if (! tag.equalsIgnoreCase (compressorBlock.tag)) return false;
            applyBlock (root, compressorBlock, params);
            return true;
        case delayPreset:
            if (! tag.equalsIgnoreCase (delayBlock.tag)) return false;
            applyBlock (root, delayBlock, params);
            return true;
        case eqPreset:
            if (! tag.equalsIgnoreCase (eqBlock.tag)) return false;
            applyEQBlock (root, params);
            return true;
        case reverbPreset:
            if (! tag.equalsIgnoreCase (reverbBlock.tag)) return false;
            applyReverbBlock (root, params);
            return true;
        case fxRackPreset:
            if (! tag.equalsIgnoreCase ("FX")) return false;
            // Blocks are applied in the order the file has them, whatever order createEffectPreset
            // uses. Unknown children are skipped, and an effect whose block is absent keeps its
            // values; a rack with no blocks still answers true.
            for (auto* block : root.getChildIterator())
            {
                const auto blockTag = block->getTagName();
                if (blockTag.equalsIgnoreCase (eqBlock.tag))              applyEQBlock (*block, params);
                else if (blockTag.equalsIgnoreCase (compressorBlock.tag)) applyBlock (*block, compressorBlock, params);
                else if (blockTag.equalsIgnoreCase (delayBlock.tag))      applyBlock (*block, delayBlock, params);
                else if (blockTag.equalsIgnoreCase (reverbBlock.tag))     applyReverbBlock (*block, params);
            }
            return true;
        default:
            return false;
    }
}

bool KVFxPresetFile::isAmpId (int id)
{
    // Ids 298..425 lie between the two ranges and are refused, as is any negative id.
    return (id >= ampFirst1 && id <= ampLast1) || (id >= ampFirst2 && id <= ampLast2);
}

bool KVFxPresetFile::applyAmpPreset (const juce::XmlElement& root, KVParameterAccess& params)
{
    params.beginAmpPreset();
    for (auto* child : root.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("Parameter"))
            continue;
        // The lookup isn't limited to a range, so the id must be checked afterwards: a name that
        // resolves to 61, the first compressor id, is passed over.
        const int id = params.findIdIgnoringCase (child->getStringAttribute ("Name"));
        if (! isAmpId (id))
            continue;
        // Values were saved as text by valueToText, so they are read back through textToValue.
        params.setValue (id, params.textToValue (id, child->getStringAttribute ("Value")));
    }
    params.endAmpPreset();
    return true;
}

bool KVFxPresetFile::loadFile (const juce::File& file, PresetType kind, KVParameterAccess& params)
{
    auto root = KVUserFileXml::readFromFile (file);
    if (root == nullptr)
        return false;
    // Has to be sorted out before applyEffectPreset, whose switch answers false for the amplifier
    // kind.
    if (kind == ampPreset)
        return applyAmpPreset (*root, params);
    return applyEffectPreset (*root, kind, params);
}
