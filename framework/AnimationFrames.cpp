// The frame tables of the 2D animations: counts, durations, drawing and the extent, collision-box
// and fire-point queries. Every walk stays inside the tables that the reader filled.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "framework/AnimationEngine.h"
#include "framework/AnimationManager.h"
#include "runtime/lcdui/Graphics.h"

namespace {

// Slots per primitive type, counting the type itself: 4 means a type and three operands. The file
// reader lays out the slots by this table and the frame walks step by it, so both must see the
// same numbers. A 0 marks a type without a layout.
constexpr int SLOTS_PER_TYPE[13] = {4, 5, 5, 5, 5, 5, 5, 3, 5, 0, 2, 4, 5};
constexpr int ANCHOR_TOP_LEFT = 9;
constexpr int TRANSFORM_MIRROR = 2;

AnimationManagerData& data() {
    return framework::canvasAnimationData();
}

// The slots one primitive takes in a walk. Types without a meaning take one slot, as in the file.
int stepOf(int type) {
    // Must agree with the step in readAnimations; a difference would make a walk take operands for
    // types from there on. The minimum of 1 also keeps every walk moving.
    int slots = AnimationManager::getNumAttributes(type);
    return slots > 0 ? slots : 1;
}

// A frame's primitives: the first slot and the count; false for a frame the animation lacks.
bool framePrims(int anim, int frame, int& slot, int& count) {
    // Turns an animation and its local frame into an index of the shared frame tables: frame 3 of
    // an animation that starts at 12 is entry 15. On failure slot and count are left unchanged.
    const AnimationManagerData& d = data();
    if (anim < 0 || anim >= d.m_animFrameCount.length || frame < 0 || frame >= d.m_animFrameCount[anim]) {
        return false;
    }
    int t = d.m_animFirstFrame[anim] + frame;
    slot = d.m_frameFirstPrim[t];
    count = d.m_framePrimCount[t];
    return true;
}

// Calls visit(slot, type) for each primitive of a frame in slot order until it returns false.
template <class Visit>
void walkFrame(int anim, int frame, Visit visit) {
    int slot = 0;
    int count = 0;
    if (!framePrims(anim, frame, slot, count)) return;
    const midp::array<short>& prims = data().m_primData;
    // The table length is tested as well as the count, so a walk ends at the table's end even if
    // the count promises more.
    for (int i = 0; i < count && slot < prims.length; ++i) {
        int type = prims[slot];
        if (!visit(slot, type)) return;
        slot += stepOf(type);
    }
}

// Operand k (1-4) of the primitive at slot; 0 past the table.
int operand(int slot, int k) {
    const midp::array<short>& prims = data().m_primData;
    return slot >= 0 && slot + k < prims.length ? prims[slot + k] : 0;
}

// The -1 for a slot outside the table matches no type, so the primitive getters fall through to 0.
int primType(int slot) {
    const midp::array<short>& prims = data().m_primData;
    return slot >= 0 && slot < prims.length ? prims[slot] : -1;
}

// Operand 3 is the sub-image because the reader moves it behind x and y. The fallback is static
// because the function returns a reference that must outlive the call.
const SubImage& subImageOf(int slot) {
    static const SubImage none;
    int index = operand(slot, 3);
    return index >= 0 && index < AnimationManager::SUBIMAGE_COUNT ? data().m_subImages[index] : none;
}

// The running left/top and right/bottom of a frame's extents along one axis.
struct Extent {
    // The limits start reversed, so the first primitive replaces both without a special case.
    int low = INT_MAX;
    int high = INT_MIN;
    bool any = false;  // some primitive other than a colour primitive
};

// One walk serves both axes; the caller passes the matching position and size getters. Clips,
// collision boxes and fire points count towards the extent too, not just what is drawn. Spans from
// -10 with size 20 and from 5 with size 30 give low -10 and high 35.
template <class Pos, class Size>
Extent frameExtent(int anim, int frame, Pos pos, Size size) {
    Extent e;
    walkFrame(anim, frame, [&](int slot, int type) {
        if (type != AnimationManager::PRIM_COLOUR) {
            int p = pos(slot);
            e.high = std::max(e.high, p + size(slot));
            e.low = std::min(e.low, p);
            e.any = true;
        }
        return true;
    });
    return e;
}

// The low end: 0 for a frame without primitives, the integer maximum for colour primitives only.
int lowOf(int anim, int frame, const Extent& e) {
    int slot = 0;
    int count = 0;
    // The count is looked up again because an empty frame and one with colour primitives only both
    // leave the extent untouched, yet they give different results.
    if (!framePrims(anim, frame, slot, count) || count == 0) return 0;
    return e.low;
}

}  // namespace

// Returns -1 for an unknown animation, which keeps it apart from a known one with 0 frames.
int AnimationManager::animGetNumFrames(int anim) {
    const AnimationManagerData& d = data();
    if (anim < 0 || anim >= ANIM_COUNT || anim >= d.m_animFrameCount.length) return -1;
    return d.m_animFrameCount[anim];
}

// A missing frame gives 0, the same as a frame whose stored duration is 0.
int AnimationManager::animFrameGetDuration(int anim, int frame) {
    const AnimationManagerData& d = data();
    if (anim < 0 || anim >= d.m_animFrameCount.length || frame < 0 || frame >= d.m_animFrameCount[anim])
        return 0;
    return d.m_frameDuration[d.m_animFirstFrame[anim] + frame];
}

// The result includes the type slot, so it is one more than the number of operands. It is 0 for a
// type without a layout or outside the table.
int AnimationManager::getNumAttributes(int type) {
    return type >= 0 && type <= 12 ? SLOTS_PER_TYPE[type] : 0;
}

// A colour is three consecutive bytes, red first. In a palette of 30 bytes index 9 is the last
// valid one, ending at byte 29; anything outside draws in black.
void AnimationManager::setColor(midp::Graphics* g, int index) {
    const midp::array<signed char>& palette = data().m_palette;
    if (index < 0 || 3 * index + 2 >= palette.length) {
        g->setColor(0, 0, 0);
        return;
    }
    // The palette holds signed bytes, so a component of 200 is stored as -56 and must be made
    // unsigned again.
    g->setColor(static_cast<unsigned char>(palette[3 * index]),
                static_cast<unsigned char>(palette[3 * index + 1]),
                static_cast<unsigned char>(palette[3 * index + 2]));
}

// Draws in slot order, which matters: a colour or clip primitive affects those after it. The
// caller's clip is put back at the end, but the colour stays as the frame left it. A missing frame
// leaves the graphics untouched.
void AnimationManager::drawAnimFrame(midp::Graphics* g, int anim, int frame, int x, int y) {
    int first = 0;
    int count = 0;
    if (!framePrims(anim, frame, first, count)) return;
    int clipX = g->getClipX();
    int clipY = g->getClipY();
    int clipWidth = g->getClipWidth();
    int clipHeight = g->getClipHeight();
    AnimationManagerData& d = data();
    walkFrame(anim, frame, [&](int slot, int type) {
        if (type == PRIM_IMAGE || type == PRIM_IMAGE_MIRRORED) {
            // The slot number was checked when the sub-images were read. The acquire load pairs
            // with the exchange in loadImage, so an image seen here is seen fully built.
            const SubImage& r = subImageOf(slot);
            // A slot still loading draws nothing for this primitive.
            midp::Image* image = d.m_imageSlots[r.imageSlot].load(std::memory_order_acquire);
            if (image) {
                g->drawRegion(image, r.srcX, r.srcY, r.width, r.height,
                              type == PRIM_IMAGE ? 0 : TRANSFORM_MIRROR, x + operand(slot, 1),
                              y + operand(slot, 2), ANCHOR_TOP_LEFT);
            }
        } else if (type != PRIM_COLLISION_BOX && type != PRIM_FIRE_POINT) {
            // Collision boxes and fire points are kept out because they are data for the queries
            // below, not something to draw.
            drawPrimitive(g, x, y, slot, type);
        }
        return true;
    });
    g->setClip(clipX, clipY, clipWidth, clipHeight);
}

// Reads four operands whatever the type. For a shorter primitive the surplus values belong to
// whatever follows it, and its case does not use them. Types without a case draw nothing, and the
// result is 0 for every type.
int AnimationManager::drawPrimitive(midp::Graphics* g, int x, int y, int slot, int type) {
    int p1 = operand(slot, 1);
    int p2 = operand(slot, 2);
    int p3 = operand(slot, 3);
    int p4 = operand(slot, 4);
    switch (type) {
        case PRIM_CLIP:
            // Narrows the clip already in force, so successive clip primitives in a frame add up
            // until drawAnimFrame restores it.
            g->clipRect(x + p1, y + p2, p3, p4);
            break;
        case PRIM_RECT:
            g->drawRect(x + p1, y + p2, p3, p4);
            break;
        case PRIM_FILL_RECT:
            g->fillRect(x + p1, y + p2, p3, p4);
            break;
        case PRIM_ELLIPSE:
            g->drawArc(x + p1, y + p2, p3, p4, 0, 360);
            break;
        case PRIM_FILL_ELLIPSE:
            // The runtime's fillArc centres the ellipse on its point; the primitive's ellipse
            // fills its box, as the outline of type 5 does.
            g->fillArc(x + p1 + p3 / 2, y + p2 + p4 / 2, p3, p4, 0, 360);
            break;
        case PRIM_LINE:
            // Operands 3 and 4 are the second end point, not a size, which is why the extent
            // getters treat lines separately.
            g->drawLine(x + p1, y + p2, x + p3, y + p4);
            break;
        case PRIM_COLOUR:
            setColor(g, p1);
            break;
        // The right angle sits at (p1, p4).
        case PRIM_FILL_TRIANGLE:
            g->fillTriangle(x + p1, y + p2, x + p3, y + p4, x + p1, y + p4);
            break;
        default:
            break;
    }
    return 0;
}

// Takes a slot of the primitive table, not a type, and answers relative to the frame's origin. A
// line may run either way, so its left edge is the smaller end; a colour primitive has no position
// and gives 0.
int AnimationManager::getPrimitiveX(int slot) {
    int type = primType(slot);
    if (type == PRIM_LINE) return std::min(operand(slot, 1), operand(slot, 3));
    return (type >= 0 && type <= 9) || type == PRIM_IMAGE_MIRRORED || type == PRIM_FILL_TRIANGLE
               ? operand(slot, 1)
               : 0;
}

int AnimationManager::getPrimitiveY(int slot) {
    int type = primType(slot);
    if (type == PRIM_LINE) return std::min(operand(slot, 2), operand(slot, 4));
    return (type >= 0 && type <= 9) || type == PRIM_IMAGE_MIRRORED || type == PRIM_FILL_TRIANGLE
               ? operand(slot, 2)
               : 0;
}

// An image's width comes from its sub-image, since its operands hold just a position and an index.
// The range test relies on the types from PRIM_CLIP to PRIM_FILL_ELLIPSE being consecutive and
// keeping their width in operand 3. A line from 30 to 10 is 20 wide.
int AnimationManager::getPrimitiveWidth(int slot) {
    int type = primType(slot);
    if (type == PRIM_IMAGE || type == PRIM_IMAGE_MIRRORED) return subImageOf(slot).width;
    if (type >= PRIM_CLIP && type <= PRIM_FILL_ELLIPSE) return operand(slot, 3);
    if (type == PRIM_LINE) return std::abs(operand(slot, 1) - operand(slot, 3));
    if (type == PRIM_FILL_TRIANGLE) return operand(slot, 3) - operand(slot, 1);
    return 0;
}

int AnimationManager::getPrimitiveHeight(int slot) {
    int type = primType(slot);
    if (type == PRIM_IMAGE || type == PRIM_IMAGE_MIRRORED) return subImageOf(slot).height;
    if (type >= PRIM_CLIP && type <= PRIM_FILL_ELLIPSE) return operand(slot, 4);
    if (type == PRIM_LINE) return std::abs(operand(slot, 2) - operand(slot, 4));
    if (type == PRIM_FILL_TRIANGLE) return operand(slot, 4) - operand(slot, 2);
    return 0;
}

// The left edge relative to the frame's origin; a caller that draws at x must add x.
int AnimationManager::getAnimFrameX(int anim, int frame) {
    return lowOf(anim, frame, frameExtent(anim, frame, getPrimitiveX, getPrimitiveWidth));
}

int AnimationManager::getAnimFrameY(int anim, int frame) {
    return lowOf(anim, frame, frameExtent(anim, frame, getPrimitiveY, getPrimitiveHeight));
}

// A frame of colour primitives only has no extent: 0 rather than the difference of the limits.
int AnimationManager::getAnimFrameWidth(int anim, int frame) {
    Extent e = frameExtent(anim, frame, getPrimitiveX, getPrimitiveWidth);
    return e.any ? e.high - e.low : 0;
}

int AnimationManager::getAnimFrameHeight(int anim, int frame) {
    Extent e = frameExtent(anim, frame, getPrimitiveY, getPrimitiveHeight);
    return e.any ? e.high - e.low : 0;
}

// Takes the first collision box in slot order and stops there. out needs room for four ints: x, y,
// width and height. Without a box all four are set to 0, so false is what tells this from a box of
// zeros.
bool AnimationManager::getAnimFrameCollisionBox(int* out, int anim, int frame) {
    int found = -1;
    walkFrame(anim, frame, [&](int slot, int type) {
        if (type == PRIM_COLLISION_BOX) found = slot;
        return found < 0;
    });
    for (int k = 0; k < 4; ++k) out[k] = found >= 0 ? operand(found, k + 1) : 0;
    return found >= 0;
}

bool AnimationManager::getAnimFrameCollisionBox(midp::array<int>& out, int anim, int frame) {
    int box[4];
    bool found = getAnimFrameCollisionBox(box, anim, frame);
    // Writes no more than the array holds; a shorter array gets the leading values and elements
    // past the fourth keep theirs.
    for (int k = 0; k < 4 && k < out.length; ++k) out[k] = box[k];
    return found;
}

bool AnimationManager::getAnimFrameFirePoint(int* out, int anim, int frame, int n) {
    int found = -1;
    int seen = 0;
    walkFrame(anim, frame, [&](int slot, int type) {
        // seen advances on fire points alone, since the type is tested first. n counts from 0, so
        // n = 1 passes the first fire point and takes the second. A negative n, or one past the
        // last, finds none and leaves 0, 0 in out.
        if (type == PRIM_FIRE_POINT && seen++ == n) found = slot;
        return found < 0;
    });
    out[0] = found >= 0 ? operand(found, 1) : 0;
    out[1] = found >= 0 ? operand(found, 2) : 0;
    return found >= 0;
}

bool AnimationManager::getAnimFrameFirePoint(midp::array<int>& out, int anim, int frame, int n) {
    int point[2];
    bool found = getAnimFrameFirePoint(point, anim, frame, n);
    for (int k = 0; k < 2 && k < out.length; ++k) out[k] = point[k];
    return found;
}

// Gives the valid range for getAnimFrameFirePoint: n from 0 to this count less one.
int AnimationManager::getAnimFrameFirePointCount(int anim, int frame) {
    int count = 0;
    walkFrame(anim, frame, [&](int, int type) {
        count += type == PRIM_FIRE_POINT;
        return true;
    });
    return count;
}
