#pragma once

#include "client/s_writef.h"

// How many entries precede the list's first missing entry (all when none is missing).
int ALENG(const TextList& list, CallSite from = CallSite::current());
