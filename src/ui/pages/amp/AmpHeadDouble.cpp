/*
 * Reuses the AmpHeadTriple layout with another face and parameters counted from 259.
 */
#include "ui/pages/amp/AmpHeadDouble.h"

AmpHeadDouble::AmpHeadDouble (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* label)
    : AmpHeadTriple ("Metal Double", "ampFace5", doubleFirstParam, api, list, label)
{
}
