#pragma once

#include "engine/KVControlModule.h"
#include "generators/KVAutoModWheel.h"
#include "generators/KVCtrlMsgDelay.h"
#include "generators/KVOctaver.h"
#include "generators/KVSequencer.h"
#include "generators/KVSlideSmoother.h"
#include "generators/KVStateToggle.h"
#include "generators/KVVodivuzi.h"
#include "generators/LocalRiffer.h"
#include "tab/KVTabPlayerV1.h"

#include <array>
#include <memory>

class KGLocalPluginController;
class KNGParameterList;
class KVPluginExtAPI;

/** The product's performance logic: turns MIDI and editor messages into
    strings, frets, articulations and sample groups. Audio thread only. It
    owns the helper clocks and the performance generators. */
class KNGLocalCtrlModule final : public KVControlModule
{
public:
    KNGLocalCtrlModule (KVInstrument* instrument, KVPluginExtAPI* api, KNGParameterList* list,
                        KGLocalPluginController* controller);
    ~KNGLocalCtrlModule() override;

    void processMidi (KVMidiEvent& event, KVCtrlMsg& msg) override;
    void processCtrlMsg (KVCtrlMsg& msg) override;
    void checkAndUpdateRiff() override;
    void checkAndUpdatePattern() override;

    /** Stops the players that must not run on after the host stops. */
    void reset();

    void setOpenStrings (const std::array<int, 6>& notes) { openStrings = notes; }
    const std::array<int, 6>& getOpenStrings() const { return openStrings; }

    KVVodivuzi& getStrummer() { return strummer; }
    KVSequencer& getSequencer() { return sequencer; }
    KTGRiffer& getRiffer() { return riffer; }
    KVTabPlayer& getTabPlayer() { return tabPlayer; }
    KVAutoModWheel& getAutoModWheel() { return autoModWheel; }

private:
    KVPluginExtAPI* pluginApi;
    KNGParameterList* parameterList;
    KGLocalPluginController* pluginController;

    std::array<std::unique_ptr<KVCtrlMsgDelay>, 7> msgDelays;
    KVStateToggle legatoToggle;
    std::array<std::unique_ptr<KVSlideSmoother>, 7> slideSmoothers;
    KVAutoModWheel autoModWheel;
    KVOctaver octaver;
    KVVodivuzi strummer;
    KVSequencer sequencer;
    KTGRiffer riffer;
    KVTabPlayer tabPlayer;

    std::array<int, 6> openStrings { { 40, 45, 50, 55, 59, 64 } };
};
