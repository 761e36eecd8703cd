/*
 * Supplies the default note list, one static object shared by all callers.
 */
#include "engine/KVControlModule.h"

std::list<KVCtrlExt>& KVControlModule::getStandardOnNotes()
{
    static std::list<KVCtrlExt> none;
    return none;
}
