#include <cstdio>

#include "engine/helpers/MeshWalk.h"
#include "engine/loop/AppEngine.h"
#include "framework/ResourceManager.h"
#include "m3g/Appearance.h"
#include "m3g/CompositingMode.h"
#include "m3g/Texture2D.h"

namespace {

// The number of appearances of appearance_library.m3g; each car after the first adds copies
// of the last four (entries 29 to 32).
constexpr int APPEARANCE_LIBRARY_FILE_SIZE = 33;
constexpr int CAR_APPEARANCE_FIRST = 29;
constexpr int CAR_APPEARANCES = 4;
// Entries 18 to 24 are car parts all cars share.
constexpr int SHARED_CAR_APPEARANCE_FIRST = 18;
constexpr int SHARED_CAR_APPEARANCE_LAST = 24;

constexpr int APPEARANCE_LIBRARY_RESOURCE = 6;

// Releases the reference each element holds and empties the array.
void releaseAll(midp::array<m3g::Object3D*>& objects) {
    for (int i = 0; i < objects.length; ++i) midp::DECREF(objects[i]);
    objects = midp::array<m3g::Object3D*>();
}

// The library entry chosen for a track-side object mesh by its submesh 0 appearance, or -1 to
// leave the mesh alone.
int objectAppearanceIndex(const m3g::Appearance* own) {
    if (!own || !own->compositingMode) return AppEngine::OBJECT_APPEARANCE_OPAQUE;
    switch (own->compositingMode->blending) {
        case m3g::CompositingMode::ALPHA_ADD:
            return AppEngine::OBJECT_APPEARANCE_ADDITIVE;
        case m3g::CompositingMode::ALPHA:
            return AppEngine::OBJECT_APPEARANCE_ALPHA;
        case m3g::CompositingMode::REPLACE:
            return AppEngine::OBJECT_APPEARANCE_OPAQUE;
        default:
            return -1;
    }
}

}  // namespace

bool AppEngine::initAppearanceLibrary() {
    AppEngine* engine = getCanvas();
    return engine && initAppearanceLibrary(engine->getNumCars());
}

bool AppEngine::initAppearanceLibrary(int cars) {
    AppEngine* engine = getCanvas();
    if (!engine) return false;
    const char* fileName = ResourceManager::getFileName(APPEARANCE_LIBRARY_RESOURCE);
    bool said = false;
    midp::array<m3g::Object3D*> objects =
        engine->m_resourceManager.loadM3GFile(APPEARANCE_LIBRARY_RESOURCE, &said);

    // The per-car copies are placed from entry 33 on, so the file must hold exactly 33
    // appearances for them to line up; anything else is refused whole.
    int appearances = 0;
    for (int i = 0; i < objects.length; ++i)
        appearances += m3g::m3g_cast<m3g::Appearance>(objects[i]) ? 1 : 0;
    if (objects.length != APPEARANCE_LIBRARY_FILE_SIZE || appearances != objects.length) {
        // A file that is missing, unreadable or damaged has been named in its line already.
        if (!said)
            std::fprintf(stderr,
                         "%s: appearance library refused: %d root objects, %d of them appearances, not %d "
                         "appearances\n",
                         fileName, objects.length, appearances, APPEARANCE_LIBRARY_FILE_SIZE);
        releaseAll(objects);
        return false;
    }

    // Without cars (a car table that was refused) the library still holds the file's entries.
    int extraCars = cars > 1 ? cars - 1 : 0;
    midp::array<m3g::Appearance*> library(APPEARANCE_LIBRARY_FILE_SIZE + CAR_APPEARANCES * extraCars);
    if (library.length == 0) {
        std::fprintf(stderr, "%s: appearance library refused: no room for %d cars\n", fileName, cars);
        releaseAll(objects);
        return false;
    }
    for (int i = 0; i < APPEARANCE_LIBRARY_FILE_SIZE; ++i) {
        library[i] = static_cast<m3g::Appearance*>(objects[i]);
        library[i]->_incRef();
    }
    for (int car = 1; car <= extraCars; ++car) {
        for (int k = 0; k < CAR_APPEARANCES; ++k) {
            int source = CAR_APPEARANCE_FIRST + k;
            auto* copy = m3g::m3g_cast<m3g::Appearance>(library[source]->duplicate());
            midp::INCREF(copy);
            library[source + CAR_APPEARANCES * car] = copy;
        }
    }
    releaseAll(objects);

    engine->releaseAppearanceLibrary();
    engine->m_appearanceLibrary = library;
    return true;
}

void AppEngine::releaseAppearanceLibrary() {
    for (int i = 0; i < m_appearanceLibrary.length; ++i) midp::DECREF(m_appearanceLibrary[i]);
    m_appearanceLibrary = midp::array<m3g::Appearance*>();
}

void AppEngine::flushAppearanceLibrary() {
    for (int i = 0; i < getAppearanceLibrarySize(); ++i) {
        m3g::Appearance* appearance = getLibraryAppearance(i);
        if (!appearance) continue;
        appearance->setTexture(0, nullptr);
        appearance->setTexture(1, nullptr);
    }
}

int AppEngine::getAppearanceLibrarySize() {
    AppEngine* engine = getCanvas();
    return engine ? engine->m_appearanceLibrary.length : 0;
}

m3g::Appearance* AppEngine::getLibraryAppearance(int index) {
    AppEngine* engine = getCanvas();
    if (!engine || index < 0 || index >= engine->m_appearanceLibrary.length) return nullptr;
    return engine->m_appearanceLibrary[index];
}

void AppEngine::helperApplyAppearance(m3g::Node* node, m3g::Appearance* appearance) {
    if (!appearance) return;
    engine3d::forEachMesh(node, [appearance](m3g::Mesh* mesh) {
        // The shared appearance takes over the mesh's own texture.
        if (m3g::Appearance* own = mesh->getAppearance(0)) appearance->setTexture(0, own->getTexture(0));
        mesh->setAppearance(0, appearance);
    });
}

void AppEngine::helperApplyAppearance(m3g::Node* node, int index) {
    helperApplyAppearance(node, getLibraryAppearance(index));
}

void AppEngine::helperApplyCarAppearance(m3g::Node* node, int index, int car) {
    bool shared = index >= SHARED_CAR_APPEARANCE_FIRST && index <= SHARED_CAR_APPEARANCE_LAST;
    long long entry = shared ? index : index + static_cast<long long>(CAR_APPEARANCES) * car;
    if (entry < 0 || entry >= getAppearanceLibrarySize()) return;
    helperApplyAppearance(node, static_cast<int>(entry));
}

void AppEngine::helperApplyUniqueAppearance(m3g::Node* node, int index) {
    m3g::Appearance* entry = getLibraryAppearance(index);
    if (!entry) return;
    auto* copy = m3g::m3g_cast<m3g::Appearance>(entry->duplicate());
    if (!copy) return;
    // Held for the call, so a tree without meshes does not leak it; afterwards the meshes hold it.
    copy->_incRef();
    helperApplyAppearance(node, copy);
    midp::DECREF(copy);
}

void AppEngine::helperApplyObjectAppearance(m3g::Node* node) {
    engine3d::forEachMesh(node, [](m3g::Mesh* mesh) {
        m3g::Appearance* own = mesh->getAppearance(0);
        m3g::Appearance* entry = getLibraryAppearance(objectAppearanceIndex(own));
        if (!entry) return;
        entry->setTexture(0, own ? own->getTexture(0) : nullptr);
        mesh->setAppearance(0, entry);
    });
}
