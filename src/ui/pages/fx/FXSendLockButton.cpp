/*
 * Mirrors a shared lock flag in a toggle button: the constructor reads the flag and a click writes
 * it back.
 */
#include "ui/pages/fx/FXSendLockButton.h"

#include "ui/foundation/KVPictures.h"

FXSendLockButton::FXSendLockButton (std::atomic<bool>* lock, bool clearFlag)
    : FXStateButton (nullptr, KVPictures::get ("fxSendLock"), nullptr, -1), lockFlag (lock)
{
    if (lockFlag != nullptr && clearFlag)
        lockFlag->store (false);
    setToggleState (lockFlag != nullptr && lockFlag->load(), juce::dontSendNotification);
}

void FXSendLockButton::clicked()
{
    // The base handles the click first, and the flag then takes the resulting toggle state.
    FXStateButton::clicked();
    if (lockFlag != nullptr)
        lockFlag->store (getToggleState());
}
