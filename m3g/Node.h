#pragma once

#include "m3g/Transformable.h"
#include "runtime/util/VectorSE.h"

namespace m3g {

// A scene-graph node: the parent link, the alpha factor, the scope mask and the rendering
// switch that the renderer reads, and the transform between two nodes of one branch.
class Node : public Transformable {
public:
    // Set only by Group; a plain pointer without a reference.
    Node* parent = nullptr;
    // Read directly by the renderer and the game.
    bool renderingEnabled = true;
    // 16.16, 65536 opaque; not clamped.
    int alphaFactor = 65536;
    // Bit mask; a mesh is drawn by a camera whose scope shares a bit with it.
    int scope = -1;

    static bool isClassID(int id);

    // Float form: Transformable's, then ALPHA (alpha factor from value 0) and VISIBILITY
    // (enabled when value 0 is greater than 0.5).
    void updateAnimationProperty(int property, const midp::array<float>& values) override;
    // 16.16 form: VISIBILITY enables when value 0 is at least 32768.
    void updateAnimationProperty(int property, const midp::array<int>& values) override;
    // Transformable's, then the alpha factor; the copy keeps its own rendering flag (enabled),
    // scope (-1) and no parent.
    void duplicateTo(Object3D* target) override;

    Node* getParent() const { return parent; }
    void setParent(Node* node) { parent = node; }

    void setAlphaFactorx(int alpha) { alphaFactor = alpha; }
    // The float times 65536, plus 0.5, truncated toward zero.
    void setAlphaFactor(float alpha);
    int getAlphaFactorx() const { return alphaFactor; }
    float getAlphaFactor() const;
    void setRenderingEnable(bool enable) { renderingEnabled = enable; }
    void setScope(int mask) { scope = mask; }

    // The transform from this node's space into the target's space, when one is an ancestor of
    // the other (or they are the same node); false otherwise, with out untouched. A null target
    // maps into the space in which the root of this node's tree is placed. Safe from any thread.
    bool getTransformTo(const Node* target, Transform* out) const;

    // Kept for the shape of the interface: alignment, picking and pre-render passes do nothing.
    void align(Node*) {}
    void setAlignment(Node*, int, Node*, int) {}
    Node* getAlignmentReference(int) const { return nullptr; }
    int getAlignmentTarget(int) const { return 0; }
    void setPickingEnable(bool) {}
    bool isPickingEnabled() const { return false; }
    void setPreRenderPass(int, Object3D*) {}
    Object3D* getPreRenderPass(int) const { return nullptr; }
    int getPreRenderPassCount() const { return 0; }
    void preRender() {}
};

// Appends node and its ancestors, each with a reference, up to but not including ancestor; true
// when the walk reached it. A null ancestor appends every node up to the root and gives true.
bool getPathToParent(const Node* node, const Node* ancestor, midp::VectorSE<Node>& list);

// Kept for the shape of the interface; checks nothing.
inline void requireNodeNotNull(const Node*, int) {}

}  // namespace m3g
