#include "tab/KVTabPlayerV1.h"

KVTabPlayer::KVTabPlayer (KVInstrument* inst, KVPluginExtAPI* api) : pluginApi (api), instrument (inst)
{
}

KVTabPlayer::~KVTabPlayer() = default;

bool KVTabPlayer::load (juce::String)
{
    return false;
}

bool KVTabPlayer::jumpToBeat (int, int)
{
    return false;
}

int KVTabPlayer::getNumMeasures() const
{
    return 0;
}

int KVTabPlayer::getNumBeats (int) const
{
    return 0;
}

double KVTabPlayer::getBeatShare (int, int) const
{
    return 0.0;
}
