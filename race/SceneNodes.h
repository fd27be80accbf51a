#pragma once

// Small node and player helpers the race's files share.

#include "framework/AnimPlayer3D.h"
#include "m3g/Node.h"

namespace racenodes {

// Shows or hides a node that may not have loaded.
inline void showNode(m3g::Node* node, bool shown) {
    if (node) node->setRenderingEnable(shown);
}

// Whether the player (which may be missing) is playing an animation.
inline bool isPlaying(const AnimPlayer3D* player) {
    return player && (player->m_flags & AnimPlayer3D::ANIM3D_PLAYING) != 0;
}

}  // namespace racenodes
