#pragma once

#include "amp/double/WDFAdaptor.h"
#include "amp/graph/triode_cc.h"

/** The frame of a triode stage: the triode as three-port root over a grid
    source, a cathode subtree and a plate subtree. Nothing is owned. */
template <typename Cathode, typename Plate>
struct WDFTreeThree
{
    explicit WDFTreeThree (const juce::String& stageName) : name (stageName) {}

    /** One sample: reflected passes up, the triode, incident passes down. */
    void cycle() noexcept
    {
        triode->incident[0] = grid->reflected();
        triode->incident[1] = cathode->reflected();
        triode->incident[2] = plate->reflected();
        triode->process_ascending_wave();
        grid->incident (triode->reflected[0]);
        cathode->incident (triode->reflected[1]);
        plate->incident (triode->reflected[2]);
    }

    /** Points the frame at its parts, settles the subtrees' DC resistances
        and, when a document is given, loads the operating point from it. */
    void attach (triode_cc* root, ResVoltageSource* gridSource, Cathode* cathodeRoot, Plate* plateRoot,
                 const juce::XmlElement* document)
    {
        triode = root;
        grid = gridSource;
        cathode = cathodeRoot;
        plate = plateRoot;
        cathode->calculateDCRes();
        plate->calculateDCRes();
        if (document != nullptr)
            loadOperatingPoint (*document);
    }

    /** Takes the triode's waves from the root's first child element and the
        subtrees' waves from the children of "subtrees" (any case) by position.
        Without "subtrees" the subtrees stay at rest. */
    void loadOperatingPoint (const juce::XmlElement& root)
    {
        if (auto* triodeElement = root.getFirstChildElement())
            triode->set_xml_status (triodeElement);
        const juce::XmlElement* subtrees = nullptr;
        for (auto* child : root.getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("subtrees"))
            {
                subtrees = child;
                break;
            }
        if (subtrees == nullptr)
            return;
        auto* gridElement = subtrees->getFirstChildElement();
        if (gridElement == nullptr)
            return;
        grid->set_xml_status (gridElement);
        auto* cathodeElement = gridElement->getNextElement();
        if (cathodeElement == nullptr)
            return;
        cathode->set_xml_status (cathodeElement);
        if (auto* plateElement = cathodeElement->getNextElement())
            plate->set_xml_status (plateElement);
    }

    juce::String name;
    triode_cc* triode = nullptr;
    ResVoltageSource* grid = nullptr;
    Cathode* cathode = nullptr;
    Plate* plate = nullptr;
};

/** Runs the two audio channels' instances of a stage over a block in place,
    sample by sample through their `step`, the channels in turn: the two
    channels' chains of dependent solves overlap in the processor. Each
    instance computes what its own pass over the block would. First each
    takes over a table handed to its solver. */
template <typename Stage>
void processStagePair (Stage& left, Stage& right, int numSamples, float* leftSamples, float* rightSamples) noexcept
{
    left.solver.takeOverTable();
    right.solver.takeOverTable();
    for (int i = 0; i < numSamples; ++i)
    {
        leftSamples[i] = left.step (leftSamples[i]);
        rightSamples[i] = right.step (rightSamples[i]);
    }
}

/** Runs a triode stage over a block in place, sample by sample through its
    `tick`; first the stage takes over a table handed to its solver. */
template <typename Stage>
void processTriodeStage (Stage& stage, int numSamples, float* samples) noexcept
{
    stage.solver.takeOverTable();
    for (int i = 0; i < numSamples; ++i)
        samples[i] = (float) stage.tick ((double) samples[i]);
}
