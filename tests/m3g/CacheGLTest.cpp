// The GL state cache against the recording GL: a call reaches GL only when it changes the unit or
// the mode kept, which start as GL's own (unit 0, model-view).
#include "m3g/CacheGL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m3g/GLRecorder.h"

namespace {

TEST(CacheGL, CallsGLOnlyForAValueThatDiffers) {
    m3g::gl::Recorder gl;
    m3g::CacheGL cache;
    EXPECT_EQ(cache.getActiveTexture(), static_cast<GLenum>(GL_TEXTURE0));
    EXPECT_EQ(cache.getMatrixMode(), static_cast<GLenum>(GL_MODELVIEW));

    cache.glActiveTexture(GL_TEXTURE0);
    cache.glMatrixMode(GL_MODELVIEW);
    EXPECT_TRUE(gl.texts().empty()) << "the initial values";

    cache.glActiveTexture(GL_TEXTURE1);
    cache.glActiveTexture(GL_TEXTURE1);
    cache.glMatrixMode(GL_TEXTURE);
    cache.glMatrixMode(GL_TEXTURE);
    cache.glActiveTexture(GL_TEXTURE0);
    cache.glMatrixMode(GL_PROJECTION);
    cache.glMatrixMode(GL_MODELVIEW);
    cache.glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(gl.texts(), (std::vector<std::string>{"ActiveTexture(GL_TEXTURE1)", "MatrixMode(GL_TEXTURE)",
                                                    "ActiveTexture(GL_TEXTURE0)", "MatrixMode(GL_PROJECTION)",
                                                    "MatrixMode(GL_MODELVIEW)"}));
    EXPECT_EQ(cache.getActiveTexture(), static_cast<GLenum>(GL_TEXTURE0));
    EXPECT_EQ(cache.getMatrixMode(), static_cast<GLenum>(GL_MODELVIEW));
}

}  // namespace
