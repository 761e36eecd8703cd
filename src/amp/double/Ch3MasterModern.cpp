/*
 * Builds the master's network; at position 0.5 both pot legs are 495 kohm. Members initialise in
 * declaration order, so position must stay ahead of Rm.
 */
#include "amp/double/Ch3MasterModern.h"

namespace MesaDouble3CH
{
Ch3MasterModern::Ch3MasterModern (float sampleRate)
    : T ((double) (1.0f / sampleRate)),
      Rp (72000.0, "Rp"),
      Cp (3e-9, T, "Cp"),
      Sp (&Rp, &Cp, "Sp"),
      Rm ((double) position * 990000.0, "Rm"),
      Rmc ((1.0 - (double) position) * 990000.0, "Rmc"),
      Cm (1e-11, T, "Cm"),
      Pm (&Cm, &Rm, "Pm"),
      Sm (&Pm, &Rmc, "Sm"),
      P (&Sp, &Sm, "P"),
      root ("src")
{
    P.calculateDCRes();
}
} // namespace MesaDouble3CH
