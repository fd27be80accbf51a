#pragma once

// The cache flags of a resource as the running engine gives them (its table of permanent
// resources and cache groups): bits 0-2 the cache group (1 to 3), bit 4 permanent. The engine
// defines it; the test and benchmark programs define their own (tests/support/GameStubs.h).
// Called by the resource cache on any thread that loads through it.
int engineCacheFlags(int resourceId);
