// The value of a table row as text.
#include "race/StatEntry.h"

// Written by the next step; until then this writes nothing.
void StatEntry::setValueToStringBuffer(SDKStringIM&) const {}
