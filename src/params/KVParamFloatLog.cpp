/*
 * Fixes the continuous parameter's range to audible frequencies and swaps in a logarithmic host
 * adaptor, while storing stays with the base class.
 */
#include "params/KVParamFloatLog.h"
#include "params/juceParameterFloatLog.h"

// assignParam leaves the value alone, so it reads 1, below the range, until the first store.
KVParamFloatLog::KVParamFloatLog() : KVParamFloat (KVParamKind::FloatLog, 1.0f)
{
}

void KVParamFloatLog::assignParam (const juce::String& name, int id, float defaultV, float, float,
                                   const juce::String& help, KVParam** table)
{
    KVParam::assignParam (name, id, lowest, highest, defaultV, help, table, true);
}

std::unique_ptr<juce::RangedAudioParameter> KVParamFloatLog::createHostAdaptor()
{
    auto adaptor = std::make_unique<juceParameterFloatLog> (*this);
    hostAdaptor = adaptor.get();
    hostParameter = adaptor.get();
    return adaptor;
}
