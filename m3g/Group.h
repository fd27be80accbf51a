#pragma once

#include "m3g/Node.h"
#include "runtime/lang/String.h"

namespace m3g {

// The one descriptor of Group and World: a static object that is never counted nor deleted.
MIDP_DECLARE_STATIC_CLASS_DESCRIPTOR(Group);

// A node with an ordered list of child nodes, each held by one reference.
class Group : public Node {
public:
    Group() = default;
    // Removes the children from the last to the first, clearing each parent.
    ~Group() override;

    static bool isClassID(int id) { return id == ClassID::GROUP || id == ClassID::WORLD; }

    // The shared static descriptor.
    midp::Class* getClass() override;
    // Node's, then a duplicate of each child in index order; a child that cannot be copied is
    // skipped.
    void duplicateTo(Object3D* target) override;
    void findReference(Object3DFinder& finder) const override;
    int getReferences(midp::array<Object3D*>& references) const override;
    int getM3GUniqueClassID() const override { return ClassID::GROUP; }

    // Sets the node's parent to this group, appends it and takes a reference. A null node, a
    // node that still has a parent, and this group or one of its ancestors (a cycle) are ignored.
    void addChild(Node* child);
    // Makes room for count more children at once, for a caller that adds many (the scene
    // loader): the list otherwise grows by a fixed step, which costs time quadratic in its length.
    void reserveChildren(int count);
    // When the node is a child of this group: clears its parent, removes it (later children
    // move down) and releases the reference, which may delete it. Anything else changes nothing.
    void removeChild(Node* child);
    int getChildCount() const;
    // The child at index, or null outside the list.
    Node* getChild(int index) const;

private:
    // Holds Node objects; null until the first addChild.
    midp::VectorSE<midp::Object>* children = nullptr;
};

}  // namespace m3g
