// The resource loaders: an id to its name, a stream, a PNG image or the roots of a scene file.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "framework/ResourceManager.h"
#include "m3g/Image2D.h"
#include "m3g/Loader.h"
#include "m3g/Node.h"
#include "runtime/io/FileSystem.h"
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

std::string ResourceManager::folderProblem() {
    std::string folder = midp::FileSystem::resourcePrefix();
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
    std::string base = folder.substr(0, folder.size() - std::strlen("/app/native/res/"));
    folder.pop_back();
    // The generator's command names the project's folder, so that it works from where the game runs.
    return "no resource folder " + folder + " (the game reads app/native/res under its working folder); " +
           "make one with scripts/run, or with PYTHONPATH=" + VOSKET_PROJECT_DIR +
           " python3 -m tools.respack folder " + base;
}

std::string ResourceManager::fileProblem(const midp::InputStream* stream) {
    if (!stream) return "missing from " + midp::FileSystem::resourcePrefix();
    return stream->failure();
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

midp::array<m3g::Object3D*> ResourceManager::loadM3GFile(int id, bool* said) const {
    if (said) *said = false;
    const char* name = getFileName(id);
    if (!name) return {};
    midp::InputStream* stream = loadBinaryFile(id);
    const std::string problem = fileProblem(stream);
    if (problem.empty()) return m3g::Loader::load(stream, name, said);
    std::printf("%s: %s\n", name, problem.c_str());
    if (said) *said = true;
    midp::INCREF(stream);
    midp::DECREF(stream);
    return {};
}

m3g::Image2D* ResourceManager::loadM3GImage2D(int id) const {
    return takeFirstRoot<m3g::Image2D>(loadM3GFile(id));
}

m3g::Node* ResourceManager::loadM3GNode(int id, bool* said) const {
    return takeFirstRoot<m3g::Node>(loadM3GFile(id, said));
}
