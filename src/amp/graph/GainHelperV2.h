#pragma once

/** A three-point knob curve: (x0, y0) (x1, y1) (x2, y2) with x0 <= x1 <= x2
    and x0 < x2. Two positions may coincide; the rules never divide by a zero
    difference. */
struct GainHelperV2
{
    GainHelperV2 (float x0, float x1, float x2, float y0, float y1, float y2);

    /** Straight lines between the points (gains in dB, compressor amounts). */
    float linear (float v) const;
    /** Straight lines in dB between the points (frequencies, Q). */
    float geometric (float v) const;

    /** (x0, x1, x2, y0 - y1, 0, y2 - y1): the contribution relative to the middle. */
    GainHelperV2 relative() const;
    /** The same positions with every value raised by dB. */
    GainHelperV2 shifted (float dB) const;

    float x0, x1, x2, y0, y1, y2;
    float dx01, dx12, dy01, dy12;
    float ydB0, ydB1, dydB01, dydB12;
};

/** 20 log10(y), -100 at or below -100 and for y <= 0. */
float gainToDb (float gain);
/** 10^(0.05 d) in single precision; exactly 0 at or below -100 dB. */
float dbToGain (float dB);
