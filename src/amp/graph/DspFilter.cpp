#include "amp/graph/DspFilter.h"

namespace Dsp
{
namespace Butterworth
{
namespace Design
{

ParamInfo sampleRateInfo()
{
    return { idSampleRate, "Fs", "Sample Rate", 11025, 192000, 44100,
             ParamInfo::Real_toControlValue, ParamInfo::Real_toNativeValue, ParamInfo::Hz_toString };
}

ParamInfo orderInfo (int maxOrder)
{
    return { idOrder, "Order", "Order", 1, (double) maxOrder, 2,
             ParamInfo::Int_toControlValue, ParamInfo::Int_toNativeValue, ParamInfo::Int_toString };
}

ParamInfo frequencyInfo (const char* name)
{
    return { idFrequency, "Fc", name, 10, 22040, 2000,
             ParamInfo::Log_toControlValue, ParamInfo::Log_toNativeValue, ParamInfo::Hz_toString };
}

ParamInfo qInfo()
{
    return { idQ, "Q", "Resonance", -4, 4, 1,
             ParamInfo::Pow2_toControlValue, ParamInfo::Pow2_toNativeValue, ParamInfo::Real_toString };
}

ParamInfo bandwidthInfo()
{
    return { idBandwidth, "BW", "Bandwidth (Hz)", 10, 22040, 1720,
             ParamInfo::Log_toControlValue, ParamInfo::Log_toNativeValue, ParamInfo::Hz_toString };
}

} // namespace Design
} // namespace Butterworth
} // namespace Dsp
