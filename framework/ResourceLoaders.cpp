// The resource loaders: an id to its name, a stream, a PNG image or the roots of a scene file.
#include <cstring>

#include "framework/ResourceManager.h"
#include "m3g/Image2D.h"
#include "m3g/Loader.h"
#include "m3g/Node.h"
#include "runtime/io/InputStream.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Image.h"

namespace {

// Takes the first root of the file when it is a T, with one reference for the caller, and
// releases every root from the last to the first, so all the others are destroyed.
template <class T>
T* takeFirstRoot(midp::array<m3g::Object3D*> roots) {
    T* taken = roots.length > 0 ? m3g::m3g_cast<T>(roots[0]) : nullptr;
    midp::INCREF(taken);
    for (int i = roots.length - 1; i >= 0; --i) {
        m3g::Object3D* root = roots[i];
        roots[i] = nullptr;
        midp::DECREF(root);
    }
    return taken;
}

}  // namespace

const char* ResourceManager::getFileName(int id) {
    if (id < 0 || id >= RESOURCE_COUNT) return nullptr;
    const char* name = RESOURCE_FILENAMES_LIST[id];
    return name[0] != '\0' ? name : nullptr;
}

int ResourceManager::getSoundID(int soundId) {
    return soundId >= 0 && soundId < SOUND_COUNT ? MEDIA_DATA_SETS[soundId] : -1;
}

int ResourceManager::getMergedM3GOwner(int mergedId) {
    int file = (mergedId >> 8) & 0xFF;
    return file < MERGE_FILE_COUNT ? MERGE_FILES[file] : -1;
}

midp::InputStream* ResourceManager::loadBinaryFile(int id) const {
    const char* name = getFileName(id);
    if (!name) return nullptr;
    return midp::Class::getResourceAsStream(new midp::String(name));
}

midp::Image* ResourceManager::loadImage(int id) const {
    const char* name = getFileName(id);
    if (!name) return nullptr;
    auto* string = new midp::String(name);
    midp::INCREF(string);
    midp::Image* image = midp::Image::createImage(string);
    midp::DECREF(string);
    return image;
}

midp::array<m3g::Object3D*> ResourceManager::loadM3GFile(int id) const {
    return m3g::Loader::load(loadBinaryFile(id));
}

m3g::Image2D* ResourceManager::loadM3GImage2D(int id) const {
    return takeFirstRoot<m3g::Image2D>(loadM3GFile(id));
}

m3g::Node* ResourceManager::loadM3GNode(int id) const {
    return takeFirstRoot<m3g::Node>(loadM3GFile(id));
}
