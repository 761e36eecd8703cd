/*
 * Calls the list's tellHostNow every 20 ms for as long as the object lives.
 */
#include "params/KVHostNotifier.h"
#include "params/KVParameterList.h"

KVHostNotifier::KVHostNotifier (KVParameterList& l) : list (l)
{
    startTimer (20);
}

KVHostNotifier::~KVHostNotifier()
{
    stopTimer();
}

void KVHostNotifier::timerCallback()
{
    list.tellHostNow();
}
