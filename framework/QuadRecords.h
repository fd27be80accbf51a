#pragma once

#include "runtime/util/array.h"

namespace m3g {
class Group;
class Image2D;
class Mesh;
class Texture2D;
class VertexArray;
class VertexBuffer;
}  // namespace m3g

// The records of the quad layer's tables, filled from quads.bin. Positions and sizes are 16.16
// screen pixels with y growing downward; a record's number is its position in its table.

// One image file that texture regions are cut from.
struct QuadImage {
    m3g::Image2D* m_image = nullptr;  // counted; null while unloaded
    int m_resourceId = 0;             // resource id of the image's .m3g file
    int m_refCount = 0;               // texture regions with a texture built on the image
    float m_invSize = 0.0f;           // 1 / m_size; 0 until the image was first measured
    int m_size = -1;                  // larger side of the image in pixels
    int m_scaleX = -1;                // m_size / width
    int m_scaleY = -1;                // m_size / height
    bool m_missing = false;           // the file did not load: its regions stay untextured
};

// A rectangle of an image used as a texture.
struct QuadTexture {
    m3g::Texture2D* m_texture = nullptr;      // counted; null while unloaded or when the image is missing
    m3g::VertexArray* m_texCoords = nullptr;  // counted; the region's four texture coordinates
    int m_imageIndex = 0;
    int m_refCount = 0;  // loaded meshes showing the region (and meshes made by createMesh)
    int m_blend = 0;     // blend-mode number
    int m_filter = 0;    // image filter of the texture
    int m_x = 0, m_y = 0;
    int m_width = 0, m_height = 0;  // 0: the whole image; negative: mirrored along that axis
};

// A node of the tree of quad groups.
struct QuadGroup {
    m3g::Group* m_node = nullptr;  // owned by its parent node; null while unloaded
    int m_parent = -1;             // -1: the quad world's root
    bool m_visible = false;
    int m_firstChild = 0, m_childCount = 0;
    int m_firstMesh = 0, m_meshCount = 0;
};

// One quad on the screen.
struct QuadMesh {
    m3g::Mesh* m_node = nullptr;                  // owned by its group's node; null while unloaded
    m3g::VertexBuffer* m_vertexBuffer = nullptr;  // held through the mesh
    int m_group = 0;
    int m_textureIndex = 0;                  // the region shown now
    QuadTexture* m_textureRecord = nullptr;  // the region the file names
    int m_scope = 0;
    int m_layer = 0;
    int m_x = 0, m_y = 0;  // centre
    int m_offsetX = 0, m_offsetY = 0;
    int m_width = 0, m_height = 0;
    int m_alpha = 0;
    int m_rotation = 0;  // degrees about the axis out of the screen
    bool m_visible = false;
    bool m_dirty = false;  // changed by an animation since the node was last updated
};

// One attribute a quad animation drives.
struct QuadAttrib {
    QuadMesh* m_mesh = nullptr;
    int m_attribute = 0;        // 0 offset x, 1 offset y, 2 width, 3 height, 4 alpha, 5 rotation
    midp::array<int> m_values;  // one value per keyframe
};
