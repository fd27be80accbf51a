#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/lang/Object.h"
#include "runtime/util/VectorSE.h"
#include "runtime/util/array.h"

namespace m3g {

class AnimationTrack;
class Object3D;

// Class identifiers: the values of getM3GUniqueClassID, equal to the object types of the scene
// file. 13 and 15 belong to no class; the abstract classes have none.
namespace ClassID {
constexpr int ANIMATION_CONTROLLER = 1;
constexpr int ANIMATION_TRACK = 2;
constexpr int APPEARANCE = 3;
constexpr int BACKGROUND = 4;
constexpr int CAMERA = 5;
constexpr int COMPOSITING_MODE = 6;
constexpr int FOG = 7;
constexpr int POLYGON_MODE = 8;
constexpr int GROUP = 9;
constexpr int IMAGE_2D = 10;
constexpr int TRIANGLE_STRIP_ARRAY = 11;
constexpr int LIGHT = 12;
constexpr int MESH = 14;
constexpr int SKINNED_MESH = 16;
constexpr int TEXTURE_2D = 17;
constexpr int SPRITE_3D = 18;
constexpr int KEYFRAME_SEQUENCE = 19;
constexpr int VERTEX_ARRAY = 20;
constexpr int VERTEX_BUFFER = 21;
constexpr int WORLD = 22;
constexpr int INDEX_BUFFER = 27;
constexpr int BLENDER = 32;
}  // namespace ClassID

// The state of a search by user ID: what is searched for and the first match (null until found).
struct Object3DFinder {
    int userID = 0;
    Object3D* found = nullptr;
};

// Descriptor of the classes without one of their own: it makes no instances, so such objects
// cannot be duplicated.
MIDP_DECLARE_CLASS_DESCRIPTOR(Object3D);

// Base of every object of the scene graph: a user ID, a list of animation tracks, a walk over
// the referenced objects, search by user ID, copying through the class descriptor and
// recursive animation.
class Object3D : public midp::Object {
public:
    // Written by the scene loader and copied by duplicateTo; 0 for a new object.
    int userID = 0;

    Object3D() = default;
    Object3D(const Object3D&) = delete;
    Object3D& operator=(const Object3D&) = delete;
    ~Object3D() override;

    midp::Class* getClass() override;

    // Applies one sampled animation value (float samples, or 16.16 ints). Nothing here.
    virtual void updateAnimationProperty(int property, const midp::array<float>& values);
    virtual void updateAnimationProperty(int property, const midp::array<int>& values);
    // Copies this object's state into target, a fresh object of the same class. The base copies
    // the user ID and attaches this object's tracks to the target (shared, not copied).
    virtual void duplicateTo(Object3D* target);
    // Continues a search into the referenced objects: the base visits the tracks in order.
    virtual void findReference(Object3DFinder& finder) const;
    // Lists the referenced objects (tracks first, then each class's own in a fixed order) and
    // returns their count. An empty array asks for the count alone; any other array must hold
    // at least the count.
    virtual int getReferences(midp::array<Object3D*>& references) const;
    virtual int getM3GUniqueClassID() const = 0;

    // This object when its own user ID matches, else the first match among the referenced
    // objects, depth first and pre-order; null when none matches.
    Object3D* find(int userID);

    int getAnimationTrackCount() const;
    // The track at index, or null outside the list.
    AnimationTrack* getAnimationTrack(int index) const;
    // Appends a track and takes a reference; null is ignored. Repeats are not refused.
    void addAnimationTrack(AnimationTrack* track);
    // Makes room for count more tracks at once, for a caller that adds many (the scene loader):
    // the list otherwise grows by a fixed step, which costs time quadratic in its length.
    void reserveAnimationTracks(int count);
    // Detaches the first occurrence of the track and releases the list's reference.
    void removeAnimationTrack(AnimationTrack* track);

    // A copy made through the class descriptor, with reference count 0; null when the
    // descriptor makes no instance.
    Object3D* duplicate();

    // Animates every referenced object, then applies this object's tracks at the world time
    // (milliseconds). Returns the validity of the result: 2147483647, as nothing limits it.
    int animate(int worldTime);
    int postAnimate(int value) { return value; }

    // Order of creation among all 3D objects of the process (a copy is a new object). Draws that
    // share no state are ordered by it, so that a render does not depend on where objects were
    // allocated.
    std::uint64_t creationSerial() const { return m_creationSerial; }

protected:
    // Helper for the getReferences overrides: stores object at index when the array has
    // storage. Returns the next index.
    static int appendReference(midp::array<Object3D*>& references, int index, Object3D* object);
    // Helper for the findReference overrides: searches object while nothing is found yet.
    static void searchReference(Object3DFinder& finder, Object3D* object);

private:
    // Holds AnimationTrack objects; null until the first addAnimationTrack.
    midp::VectorSE<midp::Object>* animationTracks = nullptr;
    const std::uint64_t m_creationSerial = nextCreationSerial();

    static std::uint64_t nextCreationSerial() {
        static std::atomic<std::uint64_t> next{0};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
};

// The object as class T when its class ID is one of T's, else null (null for null).
template <class T>
T* m3g_cast(Object3D* object) {
    return object && T::isClassID(object->getM3GUniqueClassID()) ? static_cast<T*>(object) : nullptr;
}

template <class T>
const T* m3g_cast(const Object3D* object) {
    return object && T::isClassID(object->getM3GUniqueClassID()) ? static_cast<const T*>(object) : nullptr;
}

}  // namespace m3g
