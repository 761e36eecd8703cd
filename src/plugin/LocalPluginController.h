#pragma once

#include "plugin/KVPluginController.h"

/** The product's controller: plays the editor's queued notes and messages
    on the audio thread and applies the engine's reports on the message thread. */
class KGLocalPluginController final : public KVPluginController
{
public:
    explicit KGLocalPluginController (Kgrt3AudioProcessor* processor);
    ~KGLocalPluginController() override;

    void processProcUpdate() override;
    void processGuiUpdate() override;

private:
    void playQueuedMidiEvents();
    void dispatchCtrlMsg (KVCtrlMsg& msg);
    void applyReport (const KVCtrlMsg& msg);
};
