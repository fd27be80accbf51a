// The engine's 2D image sets and the cache flags it gives the resource cache.
#include <cstdio>

#include "engine/loop/AppEngine.h"
#include "framework/AnimationManager.h"

namespace {

// The slot limits of cache groups 1, 2 and 3.
constexpr int CACHE_LIMIT_CAR_TEXTURES = 12;
constexpr int CACHE_LIMIT_CAR_MESHES = 12;
constexpr int CACHE_LIMIT_OTHER = 100;

}  // namespace

const long long AppEngine::IMAGE_IDS[][2] = {
    {55, IMAGE_SET_LOADING},     // loading.png
    {60, IMAGE_SET_PADLOCK},     // padlock.png
    {421, IMAGE_SET_PORTRAITS},  // ui_character_speak.png
    {417, IMAGE_SET_PORTRAITS},  // ui_character_chase.png
    {416, IMAGE_SET_PORTRAITS},  // ui_character_carmen.png
    {418, IMAGE_SET_PORTRAITS},  // ui_character_gmac.png
    {419, IMAGE_SET_PORTRAITS},  // ui_character_nickel.png
    {420, IMAGE_SET_PORTRAITS},  // ui_character_rose.png
    {422, IMAGE_SET_PORTRAITS},  // ui_character_zack.png
    {415, IMAGE_SET_PORTRAITS},  // ui_character_boss.png
    {-1, 0},
};

namespace {

// The shared car, wheel, effect and object files: they stay cached for the whole game.
constexpr int PERMANENT_RESOURCES[] = {5, 44, 59, 114, 408, 409, 432};

}  // namespace

void AppEngine::initCache() {
    m_resourceManager.setCacheGroupLimit(1, CACHE_LIMIT_CAR_TEXTURES);
    m_resourceManager.setCacheGroupLimit(2, CACHE_LIMIT_CAR_MESHES);
    m_resourceManager.setCacheGroupLimit(3, CACHE_LIMIT_OTHER);
}

int AppEngine::getCacheFlags(int resourceId) const {
    for (int id : PERMANENT_RESOURCES) {
        if (id == resourceId) return ResourceManager::CACHE_FLAG_PERMANENT;
    }
    if (indexOf(resourceId, m_carTextureIds) != -1 || indexOf(resourceId, m_carBodykitTextureIds) != -1)
        return 1;
    for (int car = 0; car < m_carChassisMeshIds.length; ++car) {
        const int owner = ResourceManager::getMergedM3GOwner(m_carChassisMeshIds[car]);
        if (owner != -1 && owner == resourceId) return 2;
    }
    return 3;
}

void AppEngine::loadImageRows(ResourceManager& resources, const long long (*rows)[2], long long mask) {
    for (int i = 0; rows[i][0] != -1; ++i) {
        if (!(rows[i][1] & mask)) continue;
        const int id = static_cast<int>(rows[i][0]);
        // The animation data takes every id of its image table at once (an image that fails to
        // load leaves its slot empty); any other id would never be taken, so it is not retried.
        if (!AnimationManager::loadImage(resources, id))
            std::printf("image %d is not a 2D animation image\n", id);
    }
}

void AppEngine::loadImages(long long mask) {
    loadImageRows(m_resourceManager, IMAGE_IDS, mask);
}

void AppEngine::unloadImages(long long mask) {
    for (int i = 0; IMAGE_IDS[i][0] != -1; ++i) {
        if (IMAGE_IDS[i][1] & mask) AnimationManager::unloadImage(static_cast<int>(IMAGE_IDS[i][0]));
    }
}

void AppEngine::unloadSceneGame() {
    for (int i = 0; IMAGE_IDS[i][0] != -1; ++i) {
        if (IMAGE_IDS[i][1] != IMAGE_SET_PORTRAITS)
            AnimationManager::unloadImage(static_cast<int>(IMAGE_IDS[i][0]));
    }
}
