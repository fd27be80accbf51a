/*
 * Filters redundant state changes: a call that repeats the kept value returns before touching GL,
 * and a new value is kept, then forwarded.
 */
#include "m3g/CacheGL.h"

namespace m3g {

void CacheGL::glActiveTexture(GLenum texture) {
    if (texture == m_activeTexture) return;
    m_activeTexture = texture;
    gl::ActiveTexture(texture);
}

void CacheGL::glMatrixMode(GLenum mode) {
    if (mode == m_matrixMode) return;
    m_matrixMode = mode;
    gl::MatrixMode(mode);
}

}  // namespace m3g
