/*
 * Prepares sp3 after the base constructor has handled the nested sp2.
 */
#include "amp/double/Ch1V1bPsh.h"

namespace MesaDouble3CH
{
Ch1V1bPsh::Ch1V1bPsh (float sampleRate) : Ch1V1bBase (sampleRate)
{
    sp3.calculateDCRes();
}
} // namespace MesaDouble3CH
