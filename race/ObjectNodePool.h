#pragma once

// The scene nodes of the road's props and particles, made while the race loads and recycled as
// objects come and go, so that a racing frame only takes and gives back. Each entry is the node
// list of one object: an outer group and an inner group under it, and for a prop a copy of its
// type's model under the inner group. The copies of one type share the model's committed buffers.

#include <vector>

#include "runtime/util/array.h"

namespace m3g {
class Node;
}

class ObjectNodePool {
public:
    ObjectNodePool() = default;
    ~ObjectNodePool();
    ObjectNodePool(const ObjectNodePool&) = delete;
    ObjectNodePool& operator=(const ObjectNodePool&) = delete;

    // Adds count entries for objects of the type. model: the type's finished model (the first entry
    // shows it, the others duplicates of it; the pool takes its own references), or null for
    // entries without one.
    void add(int type, m3g::Node* model, int count);
    // The node list (outer group, inner group) of a free entry of the type, now in use; an empty
    // list when every entry of the type is in use.
    midp::array<m3g::Node*> take(int type);
    // Frees the entry whose node list this is (nothing for another list) as new again: shown, its
    // inner group holding only the model, in no place.
    void giveBack(const midp::array<m3g::Node*>& nodes);
    // Releases every entry; lists still held elsewhere stay alive there.
    void clear();

    int size() const { return static_cast<int>(m_entries.size()); }
    int inUse() const;
    // The meshes and submeshes of every entry's model: what the entries can add to a render.
    int meshCount() const;
    int submeshCount() const;

private:
    struct Entry {
        int type;
        midp::array<m3g::Node*> nodes;  // outer, inner; each holding a reference of the entry
        m3g::Node* model;               // under the inner group; null for none
        bool used;
    };
    std::vector<Entry> m_entries;
};
