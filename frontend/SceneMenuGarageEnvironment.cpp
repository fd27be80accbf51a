// The garage scene's two settings: loading their roots, pieces and players, and animating them.
#include "frontend/SceneMenuGarageEnvironment.h"

#include "engine/loop/AppEngine.h"
#include "framework/AnimPlayer3D.h"
#include "framework/ResourceManager.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"

namespace {

// The values index the textures and roots arrays in loadItems, so MAIN must stay 0 and SECOND 1.
enum class Root { MAIN, SECOND };

// A piece of the garage: its scene, the texture and library appearance it wears, the root it hangs
// under and the 3D animation it loops.
struct Piece {
    int node;
    Root texture;
    int appearance;
    Root parent;
    int animation;
};

// Entry i fills player slot i. Texture and parent are separate fields because they can differ: the
// last piece wears the second texture but hangs under the main root.
constexpr Piece GARAGE_PIECES[SceneMenuGarageEnvironment::PLAYER_COUNT] = {
    {425, Root::MAIN, 8, Root::MAIN, 37},      {426, Root::MAIN, 16, Root::MAIN, 40},
    {427, Root::MAIN, 16, Root::MAIN, 44},     {429, Root::SECOND, 17, Root::SECOND, 41},
    {430, Root::SECOND, 17, Root::SECOND, 45}, {431, Root::SECOND, 17, Root::MAIN, 39},
};

// Nodes of the garage's main root that wear library appearance 7.
constexpr int SPECIAL_NODE_IDS[] = {54, 55, 56};
constexpr int SPECIAL_APPEARANCE = 7;

}  // namespace

SceneMenuGarageEnvironment::~SceneMenuGarageEnvironment() {
    for (int i = 0; i < m_players.length; ++i) midp::releaseRef(m_players[i]);
    midp::releaseRef(m_secondNode);
    midp::releaseRef(m_mainNode);
    midp::releaseRef(m_envMap);
}

// Returns a reference the caller owns and stores as it is, or null when the scene does not load. A
// null texture only skips the texturing; the appearance and the scale are still applied.
m3g::Node* SceneMenuGarageEnvironment::loadRoot(int node, m3g::Image2D* texture, int appearance) {
    m3g::Node* root = AppEngine::getCanvas()->getResourceManager().loadM3GNode(node);
    if (!root) return nullptr;
    if (texture) AppEngine::helperApplyTexture(root, texture);
    AppEngine::helperApplyAppearance(root, appearance);
    // In 16.16 fixed point 6553 / 65536 is about 0.1, which undoes the tenfold modelling size.
    AppEngine::setScalex(root, NODE_SCALE, NODE_SCALE, NODE_SCALE);
    return root;
}

// Touches neither m_secondNode nor the players, so whatever they held before the call stays.
void SceneMenuGarageEnvironment::loadItems(int envMap, int mainTexture, int mainNode, int mainAppearance) {
    ResourceManager& resources = AppEngine::getCanvas()->getResourceManager();
    midp::releaseRef(m_envMap);
    m_envMap = resources.loadM3GImage2D(envMap);
    m3g::Image2D* texture = resources.loadM3GImage2D(mainTexture);
    midp::releaseRef(m_mainNode);
    m_mainNode = loadRoot(mainNode, texture, mainAppearance);
    // Drops the loader's reference, which was needed only until loadRoot had applied the texture.
    midp::DECREF(texture);
    AppEngine::helperCommitMesh(m_mainNode);
}

void SceneMenuGarageEnvironment::loadItems(int envMap, int mainTexture, int mainNode, int mainAppearance,
                                           int secondTexture, int secondNode, int secondAppearance) {
    AppEngine* engine = AppEngine::getCanvas();
    ResourceManager& resources = engine->getResourceManager();
    midp::releaseRef(m_envMap);
    m_envMap = resources.loadM3GImage2D(envMap);
    // Ordered as Root is. Both stay referenced until the piece loop ends, because the pieces wear
    // the same two textures as the roots.
    m3g::Image2D* textures[2] = {resources.loadM3GImage2D(mainTexture),
                                 resources.loadM3GImage2D(secondTexture)};
    midp::releaseRef(m_mainNode);
    midp::releaseRef(m_secondNode);
    m_mainNode = loadRoot(mainNode, textures[0], mainAppearance);
    m_secondNode = loadRoot(secondNode, textures[1], secondAppearance);

    m3g::Node* roots[2] = {m_mainNode, m_secondNode};
    for (int i = 0; i < PLAYER_COUNT; ++i) {
        const Piece& piece = GARAGE_PIECES[i];
        midp::releaseRef(m_players[i]);
        auto* parent = m3g::m3g_cast<m3g::Group>(roots[static_cast<int>(piece.parent)]);
        m3g::Node* node = resources.loadM3GNode(piece.node);
        // A piece without its scene or its parent group is skipped. Its slot was released above,
        // so no player of an earlier load remains there, and the other pieces still load.
        if (!node || !parent) {
            midp::DECREF(node);
            continue;
        }
        if (m3g::Image2D* texture = textures[static_cast<int>(piece.texture)])
            AppEngine::helperApplyTexture(node, texture);
        AppEngine::helperApplyAppearance(node, piece.appearance);
        // The piece gets no scale of its own: as a child it inherits the one loadRoot set on its
        // root.
        parent->addChild(node);
        auto* player = new AnimPlayer3D(engine->getAnimationManager3D());
        midp::assignRef(m_players[i], player);
        player->setNode(node);
        player->startAnim(piece.animation, true, true);
        midp::DECREF(node);  // the parent and the player hold it
    }
    // The loop variable is a reference to the pointer, so the array's own entries are released,
    // not copies.
    for (m3g::Image2D*& texture : textures) midp::releaseRef(texture);

    if (m_mainNode) {
        // Has to follow loadRoot, which applies mainAppearance to the same root; in the other
        // order that call would come last.
        for (int id : SPECIAL_NODE_IDS)
            AppEngine::helperApplyAppearance(m3g::m3g_cast<m3g::Node>(m_mainNode->find(id)),
                                             SPECIAL_APPEARANCE);
    }
    // Both roots are committed last, with their pieces attached and the appearances set.
    AppEngine::helperCommitMesh(m_mainNode);
    AppEngine::helperCommitMesh(m_secondNode);
}

// Slots can be null, after the one-root loadItems or where a piece was skipped, hence the test on
// each.
void SceneMenuGarageEnvironment::update(int dt) {
    for (int i = 0; i < m_players.length; ++i) {
        if (m_players[i]) m_players[i]->updateAnim(dt);
    }
}
