#pragma once

#include "ui/foundation/KVEnvelopeCurve.h"

/** The mod-wheel envelope: start, attack, hold, decay, sustain level in percent. */
class KVAHDSCurve : public KVEnvelopeCurve
{
public:
    KVAHDSCurve (KVPluginExtAPI* api, KVParameterList* list, int firstIndex);

    static Design design();

protected:
    float heightForLevel (const CurvePoint& p) const override;
    float levelForHeight (float y) const override;
    std::vector<double> curveLevels() const override;
};
