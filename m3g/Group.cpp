/*
 * Keeps the child list of a scene node and the parent link of each child in step: a node is in the
 * list exactly while its parent is this group, and the list holds one reference to it. Adding,
 * removing and destroying all maintain that pair, and copying, searching and listing references
 * walk the children by index.
 */
#include "m3g/Group.h"

namespace m3g {

MIDP_DEFINE_CLASS_DESCRIPTOR(Group, "javax.microedition.m3g.Group", new Group())

Group::~Group() {
    if (!children) return;
    while (children->count > 0) {
        // The child leaves the list and loses its parent before its reference goes, so a
        // destructor run by DECREF finds no trace of it here.
        int last = --children->count;
        auto* child = static_cast<Node*>(children->items[last]);
        children->items[last] = nullptr;
        child->parent = nullptr;
        midp::DECREF(child);
    }
    delete children;
    children = nullptr;
}

midp::Class* Group::getClass() {
    static GroupClass descriptor;
    return &descriptor;
}

void Group::duplicateTo(Object3D* target) {
    Node::duplicateTo(target);
    if (!target) return;
    auto* copy = static_cast<Group*>(target);
    int count = getChildCount();
    for (int i = 0; i < count; ++i) {
        // A node's copy is a node of the same class, or null when its class cannot be copied.
        if (Node* childCopy = m3g_cast<Node>(getChild(i)->duplicate())) copy->addChild(childCopy);
    }
}

void Group::findReference(Object3DFinder& finder) const {
    Node::findReference(finder);
    int count = getChildCount();
    for (int i = 0; i < count; ++i) searchReference(finder, getChild(i));
}

int Group::getReferences(midp::array<Object3D*>& references) const {
    int index = Node::getReferences(references);
    int count = getChildCount();
    for (int i = 0; i < count; ++i) index = appendReference(references, index, getChild(i));
    return index;
}

void Group::addChild(Node* child) {
    if (!child || child->parent) return;
    // Walks from this group up to the root; meeting the child on the way means it would become its
    // own ancestor, and walks over the tree would not end.
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->parent) {
        if (ancestor == child) return;
    }
    if (!children) children = new midp::VectorSE<midp::Object>(10, 10);
    child->parent = this;
    children->addElement(child);
}

void Group::reserveChildren(int count) {
    if (count <= 0) return;
    if (!children) children = new midp::VectorSE<midp::Object>(10, 10);
    // Counts from the present size: with 10 children and a count of 25, there is room for 35.
    children->ensureCapacity(children->size() + count);
}

void Group::removeChild(Node* child) {
    if (!child || child->parent != this || !children) return;
    // Has to precede removeElement, which may delete the child.
    child->parent = nullptr;
    children->removeElement(child);
}

int Group::getChildCount() const {
    return children ? children->size() : 0;
}

Node* Group::getChild(int index) const {
    if (index < 0 || index >= getChildCount()) return nullptr;
    return static_cast<Node*>(children->elementAt(index));
}

}  // namespace m3g
