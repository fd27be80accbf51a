#pragma once

#include "runtime/util/array.h"

class AnimPlayer3D;
namespace m3g {
class Image2D;
class Node;
}  // namespace m3g

// One setting of the garage scene (the garage interior or the alley): its environment map, which
// the car on show reflects, its root node, the garage's accessories as a second root, and the
// players of its animated pieces. Created empty; every field holds one reference. Built once by a
// loading step and afterwards used by the main thread only.
struct SceneMenuGarageEnvironment {
    static constexpr int PLAYER_COUNT = 6;
    // The scale of both roots: the scene files are modelled ten times larger than the car.
    static constexpr int NODE_SCALE = 6553;

    SceneMenuGarageEnvironment() = default;
    ~SceneMenuGarageEnvironment();
    SceneMenuGarageEnvironment(const SceneMenuGarageEnvironment&) = delete;
    SceneMenuGarageEnvironment& operator=(const SceneMenuGarageEnvironment&) = delete;

    // The alley's form: the environment map and one root (scene, its texture, the library
    // appearance it wears). Missing resources leave null fields.
    void loadItems(int envMap, int mainTexture, int mainNode, int mainAppearance);
    // The garage's form: the same, a second root for the accessories, the animated pieces hung
    // under the two roots with their players, and the garage's special appearances.
    void loadItems(int envMap, int mainTexture, int mainNode, int mainAppearance, int secondTexture,
                   int secondNode, int secondAppearance);
    // Advances every present player by dt milliseconds.
    void update(int dt);

    m3g::Image2D* m_envMap = nullptr;
    m3g::Node* m_mainNode = nullptr;
    m3g::Node* m_secondNode = nullptr;
    midp::array<AnimPlayer3D*> m_players{PLAYER_COUNT};

private:
    // Loads a root, textures it, dresses it with the library appearance and scales it.
    static m3g::Node* loadRoot(int node, m3g::Image2D* texture, int appearance);
};
