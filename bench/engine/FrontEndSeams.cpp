// What the front end defines for the engine, as the benchmarks need it: no quick-race car choice
// is open.
#include "engine/QuickRaceCarChoice.h"

bool frontEndQuickRaceCarChoiceOpen() {
    return false;
}
