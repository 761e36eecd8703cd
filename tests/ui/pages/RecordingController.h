#pragma once

#include "plugin/KVPluginController.h"

#include <vector>

/** A plug-in controller that keeps what the pages post for the audio thread. */
class RecordingController final : public KVPluginController
{
public:
    RecordingController() : KVPluginController (nullptr) { stopTimer(); }

    void timerCallback() override {}
    void processProcUpdate() override {}
    void processGuiUpdate() override {}

    /** The control messages posted since the last call, oldest first. */
    std::vector<KVCtrlMsg> takeMessages()
    {
        std::vector<KVCtrlMsg> messages;
        KVCtrlMsg m;
        while (popCtrlMsgToProc (m))
            messages.push_back (m);
        return messages;
    }
};
