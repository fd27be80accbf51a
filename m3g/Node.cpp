#include "m3g/Node.h"

#include <atomic>

#include "m3g/AnimationTrack.h"
#include "m3g/FixedPoint.h"
#include "runtime/lang/Thread.h"

namespace m3g {

namespace {

// The path list of getTransformTo, reused by every call, and the busy flag that serialises
// its use between threads. The list is empty whenever the flag is clear.
struct NodePath {
    midp::VectorSE<Node> nodes{10, 10};
    std::atomic_flag busy;
};

NodePath& nodePath() {
    static NodePath path;
    return path;
}

// Empties the list, taking off each entry's reference without deleting: as with the two nodes
// of the call, a node whose count returns to 0 here belongs to a caller that never counted it
// (an unreferenced root), and stays alive.
void emptyPath(midp::VectorSE<Node>& list) {
    for (int i = list.count - 1; i >= 0; --i) {
        Node* node = list.items[i];
        list.items[i] = nullptr;
        static_cast<midp::Object*>(node)->_decRef();
    }
    list.count = 0;
}

}  // namespace

bool Node::isClassID(int id) {
    switch (id) {
        case ClassID::CAMERA:
        case ClassID::GROUP:
        case ClassID::LIGHT:
        case ClassID::MESH:
        case ClassID::SKINNED_MESH:
        case ClassID::SPRITE_3D:
        case ClassID::WORLD:
            return true;
        default:
            return false;
    }
}

void Node::updateAnimationProperty(int property, const midp::array<float>& values) {
    Transformable::updateAnimationProperty(property, values);
    if (values.length < 1) return;
    if (property == AnimationTrack::ALPHA) {
        setAlphaFactor(values[0]);
    } else if (property == AnimationTrack::VISIBILITY) {
        renderingEnabled = values[0] > 0.5f;
    }
}

void Node::updateAnimationProperty(int property, const midp::array<int>& values) {
    Transformable::updateAnimationProperty(property, values);
    if (values.length < 1) return;
    if (property == AnimationTrack::ALPHA) {
        setAlphaFactorx(values[0]);
    } else if (property == AnimationTrack::VISIBILITY) {
        renderingEnabled = values[0] >= 32768;
    }
}

void Node::duplicateTo(Object3D* target) {
    Transformable::duplicateTo(target);
    if (target) static_cast<Node*>(target)->alphaFactor = alphaFactor;
}

void Node::setAlphaFactor(float alpha) {
    alphaFactor = toFixedRounded(alpha);
}

float Node::getAlphaFactor() const {
    return fromFixed(alphaFactor);
}

bool getPathToParent(const Node* node, const Node* ancestor, midp::VectorSE<Node>& list) {
    const Node* current = node;
    while (current != ancestor) {
        list.addElement(const_cast<Node*>(current));
        current = current->parent;
        if (!current) return ancestor == nullptr;
    }
    return true;
}

bool Node::getTransformTo(const Node* target, Transform* out) const {
    if (!out) return false;
    // Both nodes are held for the duration of the call and released without deletion.
    auto* self = const_cast<Node*>(this);
    auto* other = const_cast<Node*>(target);
    self->_incRef();
    if (other) other->_incRef();

    NodePath& path = nodePath();
    while (path.busy.test_and_set(std::memory_order_acquire)) midp::Thread::yield();

    bool found = getPathToParent(this, target, path.nodes);
    bool inverse = false;
    if (!found) {
        emptyPath(path.nodes);
        found = getPathToParent(target, this, path.nodes);
        inverse = true;
    }
    if (found) {
        // From the node just below the ancestor down to the first node of the path.
        out->setIdentity();
        for (int i = path.nodes.size() - 1; i >= 0; --i)
            path.nodes.elementAt(i)->getCompositeTransformCumulative(out);
        if (inverse) out->invert();
    }
    emptyPath(path.nodes);
    path.busy.clear(std::memory_order_release);

    if (other) other->_decRef();
    self->_decRef();
    return found;
}

}  // namespace m3g
