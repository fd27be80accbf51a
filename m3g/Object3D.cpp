#include "m3g/Object3D.h"

#include <algorithm>
#include <vector>

#include "m3g/AnimationTrack.h"
#include "runtime/lang/Integer.h"
#include "runtime/lang/String.h"

namespace m3g {

MIDP_DEFINE_CLASS_DESCRIPTOR(Object3D, "javax.microedition.m3g.Object3D", nullptr)

namespace {

// Per-thread storage for the reference lists of animate: one array per recursion depth, each
// only ever grown. Every thread walks with its own arrays, so objects shared between threads
// (an appearance animated from a loading thread and the main thread) never see their lists
// reallocated under them, and a steady frame allocates nothing.
struct AnimateScratch {
    std::vector<midp::array<Object3D*>> levels;
    size_t depth = 0;
};

AnimateScratch& animateScratch() {
    thread_local AnimateScratch scratch;
    return scratch;
}

// Takes one recursion level of the scratch for the lifetime of the guard. Deeper levels may
// move the vector's elements, so the level's array is looked up again at every use.
class ScratchLevel {
public:
    ScratchLevel(AnimateScratch& scratch, int count) : m_scratch(scratch), m_depth(scratch.depth++) {
        if (m_scratch.levels.size() <= m_depth) m_scratch.levels.resize(m_depth + 1);
        midp::array<Object3D*>& level = m_scratch.levels[m_depth];
        if (level.length < count) level = midp::array<Object3D*>(count);
    }
    ~ScratchLevel() { --m_scratch.depth; }
    ScratchLevel(const ScratchLevel&) = delete;
    ScratchLevel& operator=(const ScratchLevel&) = delete;

    midp::array<Object3D*>& references() { return m_scratch.levels[m_depth]; }

private:
    AnimateScratch& m_scratch;
    size_t m_depth;
};

}  // namespace

Object3D::~Object3D() {
    delete animationTracks;  // releases every track
    animationTracks = nullptr;
}

midp::Class* Object3D::getClass() {
    return new Object3DClass();
}

void Object3D::updateAnimationProperty(int, const midp::array<float>&) {}
void Object3D::updateAnimationProperty(int, const midp::array<int>&) {}

void Object3D::duplicateTo(Object3D* target) {
    if (!target) return;
    target->userID = userID;
    int count = getAnimationTrackCount();
    for (int i = 0; i < count; ++i) target->addAnimationTrack(getAnimationTrack(i));
}

void Object3D::findReference(Object3DFinder& finder) const {
    int count = getAnimationTrackCount();
    for (int i = 0; i < count; ++i) searchReference(finder, getAnimationTrack(i));
}

int Object3D::getReferences(midp::array<Object3D*>& references) const {
    int count = getAnimationTrackCount();
    int index = 0;
    for (int i = 0; i < count; ++i) index = appendReference(references, index, getAnimationTrack(i));
    return index;
}

int Object3D::appendReference(midp::array<Object3D*>& references, int index, Object3D* object) {
    if (!object) return index;
    if (references.length > 0) references[index] = object;
    return index + 1;
}

void Object3D::searchReference(Object3DFinder& finder, Object3D* object) {
    if (object && !finder.found) finder.found = object->find(finder.userID);
}

Object3D* Object3D::find(int id) {
    if (userID == id) return this;
    Object3DFinder finder;
    finder.userID = id;
    findReference(finder);
    return finder.found;
}

int Object3D::getAnimationTrackCount() const {
    return animationTracks ? animationTracks->size() : 0;
}

AnimationTrack* Object3D::getAnimationTrack(int index) const {
    if (index < 0 || index >= getAnimationTrackCount()) return nullptr;
    return static_cast<AnimationTrack*>(animationTracks->elementAt(index));
}

void Object3D::addAnimationTrack(AnimationTrack* track) {
    if (!track) return;
    if (!animationTracks) animationTracks = new midp::VectorSE<midp::Object>(10, 10);
    animationTracks->addElement(track);
}

void Object3D::reserveAnimationTracks(int count) {
    if (count <= 0) return;
    if (!animationTracks) animationTracks = new midp::VectorSE<midp::Object>(10, 10);
    animationTracks->ensureCapacity(animationTracks->size() + count);
}

void Object3D::removeAnimationTrack(AnimationTrack* track) {
    if (animationTracks && track) animationTracks->removeElement(track);
}

Object3D* Object3D::duplicate() {
    midp::Class* descriptor = getClass();
    midp::INCREF(descriptor);
    midp::Object* instance = descriptor ? descriptor->newInstance() : nullptr;
    midp::DECREF(descriptor);
    if (!instance) return nullptr;
    // Every descriptor of the engine makes an object of its own class, an Object3D.
    auto* copy = static_cast<Object3D*>(instance);
    duplicateTo(copy);
    return copy;
}

int Object3D::animate(int worldTime) {
    int validity = midp::Integer::MAX_VALUE;
    midp::array<Object3D*> countOnly;
    int count = getReferences(countOnly);
    if (count > 0) {
        ScratchLevel level(animateScratch(), count);
        int filled = std::min(count, getReferences(level.references()));
        for (int i = 0; i < filled; ++i)
            validity = std::min(validity, level.references()[i]->animate(worldTime));
    }
    // The count is read again before each track.
    for (int i = 0; i < getAnimationTrackCount(); ++i) {
        AnimationTrack* track = getAnimationTrack(i);
        midp::array<float> sample = track->getSampleValue(worldTime);
        if (sample.length > 0) updateAnimationProperty(track->property, sample);
    }
    return validity;
}

}  // namespace m3g
