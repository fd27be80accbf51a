#include "race/ObjectNodePool.h"

#include "engine/helpers/MeshWalk.h"
#include "m3g/Group.h"
#include "m3g/Transform.h"

namespace {

// An entry's node list: the outer group holding the inner one, which holds the model. The inner
// group gets its transform object and room for a child now, so that neither the object's first
// move nor sparks joining it allocate later.
midp::array<m3g::Node*> nestedGroups(m3g::Node* model) {
    auto* inner = new m3g::Group();
    auto* outer = new m3g::Group();
    inner->reserveChildren(1);
    if (model) inner->addChild(model);
    inner->reserveTransform();
    outer->addChild(inner);
    midp::array<m3g::Node*> nodes(2);
    nodes[0] = outer;
    nodes[1] = inner;
    for (int i = 0; i < 2; ++i) midp::INCREF(nodes[i]);
    return nodes;
}

}  // namespace

ObjectNodePool::~ObjectNodePool() {
    clear();
}

void ObjectNodePool::add(int type, m3g::Node* model, int count) {
    for (int i = 0; i < count; ++i) {
        m3g::Node* copy = i == 0 ? model : model ? m3g::m3g_cast<m3g::Node>(model->duplicate()) : nullptr;
        midp::INCREF(copy);
        m_entries.push_back(Entry{type, nestedGroups(copy), copy, false});
    }
}

midp::array<m3g::Node*> ObjectNodePool::take(int type) {
    for (Entry& entry : m_entries) {
        if (entry.type != type || entry.used) continue;
        entry.used = true;
        return entry.nodes;
    }
    return midp::array<m3g::Node*>();
}

void ObjectNodePool::giveBack(const midp::array<m3g::Node*>& nodes) {
    if (nodes.length < 2) return;
    for (Entry& entry : m_entries) {
        if (!entry.used || entry.nodes[0] != nodes[0]) continue;
        entry.used = false;
        entry.nodes[0]->setRenderingEnable(true);
        auto* inner = static_cast<m3g::Group*>(entry.nodes[1]);
        // Whatever joined the inner group (sparks) leaves it; the model stays.
        for (int i = inner->getChildCount() - 1; i >= 0; --i) {
            if (m3g::Node* child = inner->getChild(i); child != entry.model) inner->removeChild(child);
        }
        const m3g::Transform identity;
        inner->setTransform(&identity);
        return;
    }
}

void ObjectNodePool::clear() {
    for (Entry& entry : m_entries) {
        for (int i = 0; i < entry.nodes.length; ++i) midp::DECREF(entry.nodes[i]);
        midp::DECREF(entry.model);
    }
    m_entries.clear();
}

int ObjectNodePool::inUse() const {
    int n = 0;
    for (const Entry& entry : m_entries) n += entry.used;
    return n;
}

int ObjectNodePool::meshCount() const {
    int n = 0;
    for (const Entry& entry : m_entries) engine3d::forEachMesh(entry.model, [&n](m3g::Mesh*) { ++n; });
    return n;
}

int ObjectNodePool::submeshCount() const {
    int n = 0;
    for (const Entry& entry : m_entries)
        engine3d::forEachMesh(entry.model, [&n](m3g::Mesh* mesh) { n += mesh->getSubmeshCount(); });
    return n;
}
