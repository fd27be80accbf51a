// The 2D animation image slots: loading by resource id, and loading threads filling slots while
// the main thread draws and unloads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/AnimationManager.h"
#include "framework/ResourceManager.h"
#include "runtime/lcdui/Image.h"
#include "tests/TestPaths.h"
#include "tests/framework/AnimationData.h"
#include "tests/framework/ResourceFolder.h"

namespace {

using frameworktest::Bytes;
using frameworktest::InstalledAnimationData;
using frameworktest::RecordingGraphics;

// Image slots by resource id: slot 2 holds padlock.png (60).
TEST(AnimationImages, LoadOnceUnloadAndUnlistedIds) {
    InstalledAnimationData d;
    resourcetest::ResourceFolder folder;
    ResourceManager resources;
    EXPECT_FALSE(AnimationManager::loadImage(resources, 3));
    EXPECT_FALSE(AnimationManager::unloadImage(3));
    // A missing file still reports true and leaves the slot empty.
    EXPECT_TRUE(AnimationManager::loadImage(resources, 60));
    EXPECT_EQ(AnimationManager::getImage(2), nullptr);
    EXPECT_TRUE(AnimationManager::unloadImage(60));
    folder.copy(60, std::string(VOSKET_RESPACK_DIR) + "/images/solid_red_rgb.png");
    EXPECT_TRUE(AnimationManager::loadImage(resources, 60));
    midp::Image* image = AnimationManager::getImage(2);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(AnimationManager::loadImage(resources, 60));
    EXPECT_EQ(AnimationManager::getImage(2), image);
    EXPECT_EQ(AnimationManager::getImage(14), nullptr);
    EXPECT_TRUE(AnimationManager::unloadImage(60));
    EXPECT_EQ(AnimationManager::getImage(2), nullptr);
}

// A loading thread loads the images of slots 0 and 2 over and over while the main thread draws a
// frame of both and unloads them; every image ends released (ASan) without a race (TSan).
TEST(AnimationImages, LoadingThreadFillsSlotsWhileTheMainThreadDraws) {
    InstalledAnimationData d;
    resourcetest::ResourceFolder folder;
    folder.copy(7, std::string(VOSKET_RESPACK_DIR) + "/images/solid_red_rgb.png");
    folder.copy(60, std::string(VOSKET_RESPACK_DIR) + "/images/solid_red_rgb.png");
    Bytes sub;
    sub.s16s({0, 0, 0, 2, 2});
    sub.s16s({2, 0, 0, 2, 2});
    for (int i = 2; i < AnimationManager::SUBIMAGE_COUNT; ++i) sub.s16s({0, 0, 0, 0, 0});
    ASSERT_TRUE(AnimationManager::readSubimages(d.data, sub.data.data(), sub.size(), "image.bin"));
    Bytes anim;
    anim.u8(1).s16(100).u8(2).u8(0).s16s({0, 0, 0}).u8(0).s16s({1, 10, 0});
    for (int a = 1; a < AnimationManager::ANIM_COUNT; ++a) anim.u8(0);
    ASSERT_TRUE(AnimationManager::readAnimations(d.data, anim.data.data(), anim.size(), "animdata.bin"));

    ResourceManager resources;
    // The main thread unloads now and then while the loader works; the loader's last pair of
    // loads waits until the main thread has stopped unloading, so both slots end filled.
    std::atomic<bool> stopUnloading{false};
    std::atomic<bool> unloadingStopped{false};
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 200; ++i) {
            AnimationManager::loadImage(d.data, resources, 7);
            AnimationManager::loadImage(d.data, resources, 60);
        }
        stopUnloading.store(true, std::memory_order_release);
        while (!unloadingStopped.load(std::memory_order_acquire)) std::this_thread::yield();
        AnimationManager::loadImage(d.data, resources, 7);
        AnimationManager::loadImage(d.data, resources, 60);
        done.store(true, std::memory_order_release);
    });
    RecordingGraphics g;
    int draws = 0;
    while (!done.load(std::memory_order_acquire)) {
        AnimationManager::drawAnimFrame(&g, 0, 0, 0, 0);
        if (stopUnloading.load(std::memory_order_acquire)) {
            unloadingStopped.store(true, std::memory_order_release);
        } else if (++draws % 16 == 0) {
            AnimationManager::unloadImage(7);
            AnimationManager::unloadImage(60);
        }
    }
    loader.join();
    AnimationManager::drawAnimFrame(&g, 0, 0, 0, 0);
    EXPECT_EQ(g.calls.back(), "setClip 0 0 1024 600");
    EXPECT_NE(AnimationManager::getImage(0), nullptr);
    EXPECT_NE(AnimationManager::getImage(2), nullptr);
}

}  // namespace
