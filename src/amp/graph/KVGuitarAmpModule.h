#pragma once

#include "amp/graph/KVAmpModule.h"

#include <memory>

class KVGuitarPedalModule;
class KVParameterList;

/** The product's amplifier rack: the pedal board and the six heads, built up
    front so that switching never constructs anything on the audio thread. */
class KVGuitarAmpModule final : public KVAmpModule
{
public:
    /** Enters itself in the instrument and, when the list is the product's
        parameter list, in that list. */
    KVGuitarAmpModule (KVInstrument* instrument, KVParameterList* list);
    ~KVGuitarAmpModule() override;

    void updateDB() override {}
    /** As the rack's reset, with the pedals settled after it. Owner thread;
        a rack switched off on the audio thread clears its content without. */
    void reset() override;

    /** The pedal boards and the heads (amp/KVGuitarAmpModels.h), whose knobs
        the parameter list drives directly. */
    struct Models;
    Models& getModels() { return *models; }
    /** The pedal board of the head chosen last (getPedalBoard), whose
        switch, pedal and knobs the parameter list sets. */
    KVGuitarPedalModule& getPedalModule();

protected:
    void copyBoardSettings (int from, int to) override;

private:
    KVParameterList* parameterList;
    std::unique_ptr<Models> models;
};
