/*
 * Turns a MIDI event into a row number and a value from 0 to 1, then either binds a waiting
 * parameter to that row or sets the parameter already bound to it.
 */
#include "control/KNGLearnedControls.h"
#include "control/KNGParamIds.h"
#include "control/LocalCtrlModule.h"

KNGLearnedControls::KNGLearnedControls (KNGLocalCtrlModule& m) : module (m)
{
}

// The status is compared whole, so it must arrive without channel bits: 0x91 matches no case.
// value is written only when a row is returned.
int KNGLearnedControls::rowFor (const KVMidiEvent& event, float& value) const
{
    const int key = event.data1;
    switch (event.status)
    {
        case 0x80:
        case 0x90:
        {
            if (module.env().paramOn (pidStrumToggle))
                return noRow;
            const bool keyPasses = (key >= 38 && key <= 84) || (key >= 89 && key <= 96) || (key >= 101 && key <= 103);
            if (! keyPasses)
                return noRow;
            // A note-on with velocity 0 is dropped and does not count as a note-off.
            if (event.status == 0x90 && event.data2 == 0)
                return noRow;
            value = (float) event.data2 / 127.0f;
            return event.status == 0x90 ? 0 : 1;
        }
        case 0xB0:
            // In MIDI these controllers carry data entry and parameter numbers, so they are no
            // free knobs.
            if (key == 6 || (key >= 98 && key <= 101) || key > 127)
                return noRow;
            value = (float) event.data2 / 127.0f;
            return key + 4;
        case 0xD0:
            value = (float) event.data1 / 127.0f;
            return 2;
        case 0xE0:
            // The 14-bit bend has data2 as its high half: 64 and 0 give 8192 / 16383, about 0.5.
            value = (float) (((event.data2 & 0x7F) << 7) | (event.data1 & 0x7F)) / 16383.0f;
            return 3;
        default:
            return noRow;
    }
}

void KNGLearnedControls::process (const KVMidiEvent& event)
{
    float value = 0.0f;
    const int row = rowFor (event, value);
    if (row < 0 || row >= KNGPlayState::numControllerRows)
        return;

    auto& play = module.play();
    // The event that binds a row does not also move the parameter.
    if (play.learnPendingId != -1)
    {
        play.midiControllerMap[(size_t) row] = play.learnPendingId;
        play.learnPendingId = -1;
        return;
    }

    const int id = play.midiControllerMap[(size_t) row];
    if (id >= 0 && id < 468)
        module.env().setParameter (id, module.env().convertFromNormValue (id, value));
}
