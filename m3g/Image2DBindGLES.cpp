// The GL side of Image2D: the upload at first use and the binding with the texture parameters.

#include <algorithm>
#include <cstdio>

#include "m3g/GL.h"
#include "m3g/Image2D.h"
#include "m3g/OpenGLESExt.h"

namespace m3g {

namespace {

// Levels larger than this on either side are not uploaded: the chain starts in GL at the first
// level that fits.
constexpr int MAX_UPLOAD_SIZE = 1024;

bool isATCFormat(unsigned int glFormat) {
    return glFormat == GL_ATC_RGB_AMD || glFormat == GL_ATC_RGBA_EXPLICIT_ALPHA_AMD;
}

// Whether the driver takes the image's format (the uncompressed ones always).
bool formatOffered(const Image2DFormat* info) {
    if (!info || info->glCompressedFormat == 0) return true;
    const OpenGLESExt& extensions = OpenGLESExt::instance();
    return isATCFormat(info->glCompressedFormat) ? extensions.hasATCTextures()
                                                 : extensions.hasPVRTCTextures();
}

// Uploads the levels that fit; returns their bytes.
long long upload(Image2D* image, const Image2DFormat* info, int target) {
    long long bytes = 0;
    int glLevel = 0;
    const int levels = std::min(image->getNumMipMapLevels(), image->getLevelBufferCount());
    for (int level = 0; level < levels; ++level) {
        const int width = image->getMipMapWidth(level);
        const int height = image->getMipMapHeight(level);
        if (width > MAX_UPLOAD_SIZE || height > MAX_UPLOAD_SIZE) continue;
        const unsigned char* data = image->getMipMapData(level);
        if (info->glCompressedFormat != 0) {
            gl::CompressedTexImage2D(static_cast<GLenum>(target), glLevel, info->glCompressedFormat, width,
                                     height, 0, image->getMipMapDataSize(level), data);
        } else {
            gl::TexImage2D(static_cast<GLenum>(target), glLevel, static_cast<GLint>(info->glFormat), width,
                           height, 0, info->glFormat, info->glType, data);
        }
        bytes += image->getMipMapDataSize(level);
        ++glLevel;
    }
    return bytes;
}

}  // namespace

bool Image2DBindGLES(Image2D* image, int target, int magFilter, int minFilter, int wrapS, int wrapT) {
    if (!image) return false;
    Image2DPlatformData& gles = image->platformData;
    const auto glTarget = static_cast<GLenum>(target);
    if (gles.textureName == 0) {
        if (gles.uploadRefused) return false;
        const Image2DFormat* info = Image2D::formatInfo(image->getFormat());
        if (!formatOffered(info)) {
            gles.uploadRefused = true;
            std::printf(
                "Image2D: format %d (%d x %d) needs a compressed texture format the driver does not offer; "
                "drawn without texture\n",
                image->getFormat(), image->getWidth(), image->getHeight());
            std::fflush(stdout);
            return false;
        }
        GLuint name = 0;
        gl::GenTextures(1, &name);
        gl::BindTexture(glTarget, name);
        gl::TexParameteri(glTarget, GL_TEXTURE_MAG_FILTER, magFilter);
        gl::TexParameteri(glTarget, GL_TEXTURE_MIN_FILTER, minFilter);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
        // A format outside the table has no levels: a texture is made and nothing uploaded.
        if (info) {
            gl::PixelStorei(GL_UNPACK_ALIGNMENT, info->unpackAlignment);
            gles.uploadedBytes = upload(image, info, target);
            countUploadedTextureBytes(gles.uploadedBytes);
        }
        // From now on the GL texture holds the pixels of an immutable image.
        if (!image->isMutable()) image->discard();
        gles.textureName = name;
        gles.updateParameters(magFilter, minFilter, wrapS, wrapT);
        gles.destructorHook = &glesTextureDestructor;
    }
    gl::BindTexture(glTarget, gles.textureName);
    const int changed = gles.updateParameters(magFilter, minFilter, wrapS, wrapT);
    if (changed & Image2DPlatformData::MAG_FILTER_CHANGED)
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    if (changed & Image2DPlatformData::MIN_FILTER_CHANGED)
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    if (changed & Image2DPlatformData::WRAP_S_CHANGED)
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    if (changed & Image2DPlatformData::WRAP_T_CHANGED)
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    return true;
}

}  // namespace m3g
