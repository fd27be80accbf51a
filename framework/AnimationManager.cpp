// The 2D animation data holder, its set-up and the image slots.
#include "framework/AnimationManager.h"

#include "framework/AnimPlayer.h"
#include "framework/AnimationEngine.h"
#include "framework/ResourceManager.h"
#include "runtime/lcdui/Image.h"

namespace {

// An image's slot is the position of its resource id in the list, so the order of IMAGE_RES_IDS
// must match the slot numbers stored in the sub-images.
int imageSlotOf(int resId) {
    for (int slot = 0; slot < ResourceManager::IMAGE_RES_COUNT; ++slot) {
        if (ResourceManager::IMAGE_RES_IDS[slot] == resId) return slot;
    }
    return -1;
}

}  // namespace

AnimationManagerData::AnimationManagerData() : m_players(AnimationManager::PLAYER_POOL_SIZE) {
    for (auto& slot : m_imageSlots) slot.store(nullptr, std::memory_order_relaxed);
}

// Deletes the pooled players and releases the one reference that each filled image slot holds.
AnimationManagerData::~AnimationManagerData() {
    for (int i = 0; i < m_players.length; ++i) {
        delete m_players[i];
        m_players[i] = nullptr;
    }
    for (auto& slot : m_imageSlots) midp::DECREF(slot.exchange(nullptr, std::memory_order_acq_rel));
}

// Brings the players and tables to an empty state, in which every animation has 0 frames. It must
// run before the files are read, as it would wipe their tables, and pointers to earlier pool
// players become invalid. Image slots are left alone.
void AnimationManager::constructAnimationManager(AnimationManagerData& data) {
    for (int i = 0; i < data.m_players.length; ++i) {
        delete data.m_players[i];
        data.m_players[i] = new AnimPlayer();
    }
    data.m_palette = midp::array<signed char>();
    data.m_animFrameCount = midp::array<unsigned char>(ANIM_COUNT);
    data.m_animFirstFrame = midp::array<short>(ANIM_COUNT);
    data.m_frameDuration = midp::array<short>(FRAME_CAPACITY);
    data.m_framePrimCount = midp::array<unsigned char>(FRAME_CAPACITY);
    data.m_frameFirstPrim = midp::array<short>(FRAME_CAPACITY);
    data.m_primData = midp::array<short>(PRIM_CAPACITY);
    for (SubImage& r : data.m_subImages) r = SubImage();
}

// The result says whether the id belongs to an image slot, not whether the image arrived: a failed
// load also returns true and leaves the slot empty for a later try.
bool AnimationManager::loadImage(AnimationManagerData& data, ResourceManager& resources, int resId) {
    int slot = imageSlotOf(resId);
    if (slot < 0) return false;
    std::atomic<midp::Image*>& target = data.m_imageSlots[slot];
    if (target.load(std::memory_order_acquire)) return true;
    midp::Image* image = resources.loadImage(resId);
    if (!image) return true;
    // This reference becomes the slot's own, so it is taken before the image is published.
    midp::INCREF(image);
    midp::Image* expected = nullptr;
    // Another loading thread may have filled the slot meanwhile: its image stays, ours goes.
    if (!target.compare_exchange_strong(expected, image, std::memory_order_acq_rel)) midp::DECREF(image);
    return true;
}

bool AnimationManager::loadImage(ResourceManager& resources, int resId) {
    return loadImage(framework::canvasAnimationData(), resources, resId);
}

bool AnimationManager::unloadImage(int resId) {
    int slot = imageSlotOf(resId);
    if (slot < 0) return false;
    // Empties the slot before releasing its reference, so later lookups find null. An already
    // empty slot also returns true.
    midp::DECREF(
        framework::canvasAnimationData().m_imageSlots[slot].exchange(nullptr, std::memory_order_acq_rel));
    return true;
}

// Adds no reference for the caller. Null means a slot out of range or not loaded.
midp::Image* AnimationManager::getImage(int slot) {
    if (slot < 0 || slot >= IMAGE_SLOTS) return nullptr;
    return framework::canvasAnimationData().m_imageSlots[slot].load(std::memory_order_acquire);
}
