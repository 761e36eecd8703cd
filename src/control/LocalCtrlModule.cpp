#include "control/LocalCtrlModule.h"
#include "plugin/LocalPluginController.h"

KNGLocalCtrlModule::KNGLocalCtrlModule (KVInstrument* inst, KVPluginExtAPI* api, KNGParameterList* list,
                                        KGLocalPluginController* controller)
    : KVControlModule (inst), pluginApi (api), parameterList (list), pluginController (controller),
      legatoToggle (inst), autoModWheel (inst), octaver (inst), strummer (inst),
      sequencer (inst, controller), riffer (inst), tabPlayer (inst, api)
{
    for (auto& delay : msgDelays)
        delay = std::make_unique<KVCtrlMsgDelay> (inst);
    for (auto& smoother : slideSmoothers)
        smoother = std::make_unique<KVSlideSmoother> (inst);
}

KNGLocalCtrlModule::~KNGLocalCtrlModule() = default;

void KNGLocalCtrlModule::processMidi (KVMidiEvent&, KVCtrlMsg& msg)
{
    // Guitar performance logic comes with the sample engine; until then every
    // event is consumed without sounding.
    msg.type = KVCtrlMsg::Nothing;
}

void KNGLocalCtrlModule::processCtrlMsg (KVCtrlMsg&)
{
}

void KNGLocalCtrlModule::checkAndUpdateRiff()
{
}

void KNGLocalCtrlModule::checkAndUpdatePattern()
{
}

void KNGLocalCtrlModule::reset()
{
}
