#pragma once

#include "ui/foundation/KVEnvelopeCurve.h"

/** The sample envelope: start, attack, decay, sustain level in dB, release. */
class KVADSRCurve : public KVEnvelopeCurve
{
public:
    KVADSRCurve (KVPluginExtAPI* api, KVParameterList* list, int firstIndex);

    static Design design();

protected:
    float heightForLevel (const CurvePoint& p) const override;
    float levelForHeight (float y) const override;
    std::vector<double> curveLevels() const override;
};
