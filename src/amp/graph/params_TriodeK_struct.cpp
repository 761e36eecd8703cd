/*
 * Holds two records of triode constants; invMu, invKg1 and invKp must stay the reciprocals of mu,
 * kg1 and kp, as 1 / 63.24 is about 0.0158.
 */
#include "amp/graph/params_TriodeK_struct.h"

namespace params_triodek_model
{
const params_TriodeK_struct array_params_triodek_struct[2] = {
    { 63.24, 1.338, 306.7, 208.5, 2363.0, 2000.0, 1e-09, 0.015812776723592662, 0.0032605151613955006, 0.004796163069544364 },
    { 108.93, 0.988, 389.8, 677.7, 10751.0, 2000.0, 1e-09, 0.009180207472688882, 0.002565418163160595, 0.0014755791648221927 },
};
}
