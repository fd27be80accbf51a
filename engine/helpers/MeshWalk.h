#pragma once

#include "m3g/Group.h"
#include "m3g/Mesh.h"

namespace engine3d {

// Calls visit(mesh) for every mesh of the tree under node, depth first, children in index order:
// a mesh (skinned ones too) is visited, a group is descended into, any other node and null are
// left alone.
template <class Visit>
void forEachMesh(m3g::Node* node, Visit&& visit) {
    if (auto* mesh = m3g::m3g_cast<m3g::Mesh>(node)) {
        visit(mesh);
    } else if (auto* group = m3g::m3g_cast<m3g::Group>(node)) {
        for (int i = 0; i < group->getChildCount(); ++i) forEachMesh(group->getChild(i), visit);
    }
}

}  // namespace engine3d
