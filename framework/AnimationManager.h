#pragma once

#include <atomic>

#include "runtime/util/array.h"

namespace midp {
class Graphics;
class Image;
}  // namespace midp

class AnimPlayer;
class ResourceManager;

// A source rectangle in one of the 2D animation images.
struct SubImage {
    int imageSlot = 0;  // 0 to 13, an index into the image slots
    int srcX = 0;
    int srcY = 0;
    int width = 0;
    int height = 0;
};

// The 2D frame animations: the frame and primitive tables read from "animdata.bin", the
// sub-images of "image.bin", the palette of "color.bin", the fourteen image slots and the pool
// of cursors. The engine holds one by value; the tables are written only while it is set up.
//
// Image slots are filled by loading threads while the main thread draws: each slot is an atomic
// pointer that goes from empty to loaded in one step and holds one reference.
class AnimationManagerData {
public:
    AnimationManagerData();
    ~AnimationManagerData();
    AnimationManagerData(const AnimationManagerData&) = delete;
    AnimationManagerData& operator=(const AnimationManagerData&) = delete;

    midp::array<AnimPlayer*> m_players;  // the cursor pool, owned
    midp::array<signed char> m_palette;  // RGB bytes, three per entry
    // Frame counts and primitive counts are stored unsigned: the file's counts are bytes of 0-255.
    midp::array<unsigned char> m_animFrameCount;
    midp::array<short> m_animFirstFrame;
    midp::array<short> m_frameDuration;
    midp::array<unsigned char> m_framePrimCount;
    midp::array<short> m_frameFirstPrim;
    midp::array<short> m_primData;
    SubImage m_subImages[59];
    std::atomic<midp::Image*> m_imageSlots[14];
};

// The static operations on the 2D animation data. All but the set-up operations and the first
// loadImage form work on the engine's data (framework/AnimationEngine.h).
class AnimationManager {
public:
    static constexpr int ANIM_COUNT = 27;
    static constexpr int FRAME_CAPACITY = 192;
    static constexpr int PRIM_CAPACITY = 1507;
    static constexpr int SUBIMAGE_COUNT = 59;
    static constexpr int IMAGE_SLOTS = 14;
    static constexpr int PLAYER_POOL_SIZE = 48;

    static constexpr int RES_ANIMDATA = 3;
    static constexpr int RES_COLORS = 40;
    static constexpr int RES_SUBIMAGES = 46;

    // Primitive types; 9 and values above 12 have no meaning and draw nothing.
    static constexpr int PRIM_IMAGE = 0;
    static constexpr int PRIM_CLIP = 1;
    static constexpr int PRIM_COLLISION_BOX = 2;
    static constexpr int PRIM_RECT = 3;
    static constexpr int PRIM_FILL_RECT = 4;
    static constexpr int PRIM_ELLIPSE = 5;
    static constexpr int PRIM_FILL_ELLIPSE = 6;
    static constexpr int PRIM_FIRE_POINT = 7;
    static constexpr int PRIM_LINE = 8;
    static constexpr int PRIM_COLOUR = 10;
    static constexpr int PRIM_IMAGE_MIRRORED = 11;
    static constexpr int PRIM_FILL_TRIANGLE = 12;

    // Set-up, in this order, on the engine's data. A file that is missing or does not fit the
    // tables is refused with one printed line naming it; the tables it fills stay empty (every
    // animation has 0 frames, every sub-image is empty). Each returns true when its file was read.
    static void constructAnimationManager(AnimationManagerData& data);
    static bool loadSubimageFile(AnimationManagerData& data, ResourceManager& resources);
    static bool loadAnimFile(AnimationManagerData& data, ResourceManager& resources);
    // The palette is as long as the size table gives for color.bin; bytes past the file stay 0.
    static bool loadColorsFile(AnimationManagerData& data, ResourceManager& resources);

    // The same readers on bytes in memory; name is what a refusal prints.
    static bool readSubimages(AnimationManagerData& data, const signed char* bytes, int length,
                              const char* name);
    static bool readAnimations(AnimationManagerData& data, const signed char* bytes, int length,
                               const char* name);
    static void readColors(AnimationManagerData& data, const signed char* bytes, int length, int paletteSize);

    // Images by resource id (one of ResourceManager::IMAGE_RES_IDS). loadImage returns false for
    // an id that is not listed, true otherwise, also when the image did not load; a slot already
    // filled keeps its image. Safe on loading threads: two threads loading one slot keep one image.
    static bool loadImage(AnimationManagerData& data, ResourceManager& resources, int resId);
    static bool loadImage(ResourceManager& resources, int resId);
    // Empties the slot and releases its image; false for an id that is not listed. Main thread.
    static bool unloadImage(int resId);
    // The image in a slot (not counted for the caller), null when empty or outside 0-13.
    static midp::Image* getImage(int slot);

    // Frame count of an animation, -1 outside 0-26.
    static int animGetNumFrames(int anim);
    // Display time of a frame in milliseconds; 0 for a frame that the animation does not have.
    static int animFrameGetDuration(int anim, int frame);
    // Slots per primitive type, including the type slot: 0 for 9 and for values outside 0-12.
    static int getNumAttributes(int type);

    // Drawing colour from a palette entry; entries past the palette are black.
    static void setColor(midp::Graphics* g, int index);
    // Draws one frame with its origin at (x, y). Nothing for a frame the animation does not have.
    // The caller's clip comes back afterwards; the frame's last colour stays set.
    static void drawAnimFrame(midp::Graphics* g, int anim, int frame, int x, int y);
    // Draws one vector or colour primitive whose type slot is slot; returns 0.
    static int drawPrimitive(midp::Graphics* g, int x, int y, int slot, int type);

    // Cursor drawing: the cursor's frame at (x, y), false when it has no animation; and the frame
    // of the lowest pool cursor that has anim, playing or stopped, false when none has it.
    static bool drawAnim(midp::Graphics* g, AnimPlayer& player, int x, int y);
    static bool drawAnim(midp::Graphics* g, int anim, int x, int y);

    // The pool of cursors.
    static AnimPlayer* createAnimPlayer();
    static bool startAnim(int anim, bool restart, bool loop);
    static bool startAnimReverse(int anim, bool restart, bool loop);
    static void stopAnim(int anim);
    static void stopAllAnims();
    static void updateAnims(int ms);

    // Queries on the primitive whose type slot is slot (0 outside the table).
    static int getPrimitiveX(int slot);
    static int getPrimitiveY(int slot);
    static int getPrimitiveWidth(int slot);
    static int getPrimitiveHeight(int slot);
    // Extents of a frame over its primitives other than colour primitives; 0 for a frame without
    // them. X and Y of a frame of colour primitives only are the integer maximum.
    static int getAnimFrameX(int anim, int frame);
    static int getAnimFrameY(int anim, int frame);
    static int getAnimFrameWidth(int anim, int frame);
    static int getAnimFrameHeight(int anim, int frame);
    // The frame's first collision box as x, y, width, height; zeros and false when it has none.
    static bool getAnimFrameCollisionBox(int* out, int anim, int frame);
    static bool getAnimFrameCollisionBox(midp::array<int>& out, int anim, int frame);
    // The frame's n-th fire point (from 0) as x, y; zeros and false when it has not that many.
    static bool getAnimFrameFirePoint(int* out, int anim, int frame, int n);
    static bool getAnimFrameFirePoint(midp::array<int>& out, int anim, int frame, int n);
    static int getAnimFrameFirePointCount(int anim, int frame);

private:
    static bool startInPool(int anim, bool restart, bool loop, bool reverse);
};
