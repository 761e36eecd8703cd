#pragma once

/** Constants of the triode plate-current model (Koren's triode equation with
    a grid-current branch). */
struct params_TriodeK_struct
{
    double mu, ex, kg1, kp, kvb, rgk;
    double unused;   // carried by the model records, read by nothing
    double invMu, invKg1, invKp;
};

namespace params_triodek_model
{
/** Record 1 is the one every stage uses. */
extern const params_TriodeK_struct array_params_triodek_struct[2];
}
