/*
 * Fills the rising gain table at construction and on each refill.
 */
#include "amp/graph/KVFadeIn.h"

KVFadeIn::KVFadeIn (FadeType t) : KVFade (t) { refill(); }

void KVFadeIn::refill() { fillRising (rising, length, type); }
