#pragma once

#include "m3g/GL.h"

namespace m3g {

// A cache of two pieces of GL state: the active texture unit and the matrix mode. Its calls reach
// GL (through the entry-point table, m3g/GL.h) only when they change the value it keeps, so a
// caller may select the unit or the mode before every use without paying for repeats. It starts
// from GL's own initial state (unit 0, model-view), so it belongs to one context, and every
// change of the two must go through it.
class CacheGL {
public:
    CacheGL() = default;

    void glActiveTexture(GLenum texture);
    void glMatrixMode(GLenum mode);

    // The values kept.
    GLenum getActiveTexture() const { return m_activeTexture; }
    GLenum getMatrixMode() const { return m_matrixMode; }

private:
    GLenum m_activeTexture = GL_TEXTURE0;
    GLenum m_matrixMode = GL_MODELVIEW;
};

}  // namespace m3g
