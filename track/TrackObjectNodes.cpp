// Road objects: placing the scene nodes and the mini-map marker after the frame's motion.
#include "engine/loop/AppEngine.h"
#include "framework/MathExt.h"
#include "m3g/Appearance.h"
#include "m3g/Mesh.h"
#include "m3g/Node.h"
#include "m3g/Transform.h"
#include "track/CarModel.h"
#include "track/MiniMapNode.h"
#include "track/RaceScene.h"
#include "track/TrackObject.h"

namespace {

// Copies the pose left by the frame's motion to the 3D nodes and the mini-map marker, so it has to
// run after that motion. Angles are kept in radians and converted to degrees for the nodes. Both
// the model and the markers of other objects turn by the same draw yaw, while the player's marker
// takes its yaw from the scene.
constexpr int DEGREES_PER_RADIAN_F = 3754936;  // 180 / pi

int degrees(int radians) {
    return MathExt::Fmul(radians, DEGREES_PER_RADIAN_F);
}

}  // namespace

int TrackObject::getDrawYawF() const {
    return MathExt::getVectorYawRad(m_orientationF[0], m_orientationF[1], m_orientationF[2]) +
           getFacingRotation() + getCollisionYawF() + getSteeringYawF();
}

void TrackObject::updateNodes() {
    const int yaw = getDrawYawF();
    const int roll = degrees(m_cornerRollF + m_collisionRollF);
    m3g::Transform transform;
    if (m_carModel) {
        // The model takes x, z and yaw through its own setters, so the transform holds just
        // height, pitch and roll; adding them there too would apply them twice.
        m_carModel->setCarTranslationx(m_worldPosF[0], 0, m_worldPosF[2]);
        m_carModel->setCarYawx(degrees(yaw));
        transform.postTranslatex(0, m_worldPosF[1] + m_collisionYTransF, 0);
        transform.postRotatex(degrees(m_collisionPitchF), 1 << 16, 0, 0);
        transform.postRotatex(roll, 0, 0, 1 << 16);
        m_carModel->setCarTransform(&transform);
    } else if (!getFlags(FLAG_CAR) && m_nodes.length > 1 && m_nodes[1]) {
        // A node object's own yaw is in degrees.
        transform.postTranslatex(m_worldPosF[0], m_worldPosF[1] + m_collisionYTransF, m_worldPosF[2]);
        transform.postRotatex(degrees(yaw) - m_objectYaw, 0, 1 << 16, 0);
        transform.postRotatex(degrees(m_collisionPitchF), 1 << 16, 0, 0);
        transform.postRotatex(roll, 0, 0, 1 << 16);
        m_nodes[1]->setTransform(&transform);
    }
}

void TrackObject::updateMiniMapNodes() {
    // The marker must exist; a missing mesh or appearance merely skips the layer.
    MiniMapNode& marker = *m_miniMapNode;
    m3g::Mesh* mesh = marker.getMesh();
    m3g::Appearance* appearance = mesh ? mesh->getAppearance(0) : nullptr;
    if (isPlayerCar()) {
        marker.setRenderingEnable(true);
        // M3G draws higher layers later, which puts the player's marker over the others on layer
        // 0.
        if (appearance) appearance->setLayer(1);
        marker.setColor(static_cast<int>(MINIMAP_PLAYER_COLOR));
        marker.setTranslationx(m_worldPosF[0], m_worldPosF[2]);
        marker.setOrientationx(degrees(m_scene->getPlayerCarYawF()));
        return;
    }
    const bool shown = m_objectType == TYPE_TUTORIAL_ENEMY || m_objectType == TYPE_COP ||
                       m_objectType == TYPE_ENEMY || m_objectType == TYPE_NETWORK_ENEMY ||
                       getFlags(FLAG_HOSTILE);
    marker.setRenderingEnable(shown);
    if (!shown) return;
    if (appearance) appearance->setLayer(0);
    unsigned color = MINIMAP_RIVAL_COLOR;
    if (m_objectType == TYPE_COP) {
        color = m_copDotTime < 100 ? MINIMAP_COP_FLASH_COLOR : MINIMAP_COP_COLOR;
    } else if (m_objectType != TYPE_ENEMY) {
        // Reached by tutorial and network enemies and by other types shown for FLAG_HOSTILE;
        // TYPE_ENEMY keeps the rival colour even with that flag.
        color = MINIMAP_HOSTILE_COLOR;
    }
    marker.setColor(static_cast<int>(color));
    marker.setTranslationx(m_worldPosF[0], m_worldPosF[2]);
    marker.setOrientationx(degrees(getDrawYawF()));
}
