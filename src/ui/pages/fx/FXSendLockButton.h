#pragma once

#include "ui/foundation/FXStateButton.h"

#include <atomic>

/** The padlock beside an effect's send: while it is closed the effect keeps
    its send level whatever new value the send parameter gets (a preset, the
    host), so a send set for the song survives browsing presets. It is bound
    to no parameter; it writes the effect's own lock flag. */
class FXSendLockButton : public FXStateButton
{
public:
    /** lock: the effect's flag (null: the button only toggles). The button
        starts from the flag, or clears it first when clearFlag is set. */
    FXSendLockButton (std::atomic<bool>* lock, bool clearFlag);

    void clicked() override;

private:
    std::atomic<bool>* lockFlag;
};
