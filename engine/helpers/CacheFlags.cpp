// The cache flags the resource cache asks of the game, answered by the running engine.
#include "framework/CacheFlags.h"

#include "engine/loop/AppEngine.h"

int engineCacheFlags(int resourceId) {
    const AppEngine* engine = AppEngine::getCanvas();
    // Nothing is cached before the engine exists; a lone cache user gets the general group.
    return engine ? engine->getCacheFlags(resourceId) : 3;
}
