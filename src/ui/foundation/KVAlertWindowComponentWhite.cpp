#include "ui/foundation/KVAlertWindowComponentWhite.h"

#include "ui/foundation/KVLookAndFeelWhite.h"

KVAlertWindowComponentWhite::KVAlertWindowComponentWhite()
{
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
}

KVAlertWindowComponentWhite& KVAlertWindowComponentWhite::getDefault()
{
    // Built after the skin it uses, so it is gone before the skin at exit.
    static KVAlertWindowComponentWhite instance;
    return instance;
}
