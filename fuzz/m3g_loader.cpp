// libFuzzer target: the scene file loader over arbitrary bytes, then what the game does with a
// loaded scene: find objects by user ID, animate at two times, duplicate the roots and commit the
// meshes of the copies.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "m3g/Group.h"
#include "m3g/Loader.h"
#include "m3g/Mesh.h"
#include "runtime/io/ByteArrayInputStream.h"

namespace {

// Commits every mesh of a duplicated tree (the game commits the meshes of the models it prepares).
void commitMeshes(m3g::Object3D* object) {
    if (auto* mesh = m3g::m3g_cast<m3g::Mesh>(object)) mesh->commit();
    if (auto* group = m3g::m3g_cast<m3g::Group>(object)) {
        for (int i = 0; i < group->getChildCount(); ++i) commitMeshes(group->getChild(i));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The loader names a damaged file in one line; thousands of them would drown the fuzzer's own.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    midp::array<signed char> bytes(static_cast<int>(size));
    if (size > 0) std::memcpy(bytes.elements(), data, size);
    midp::array<m3g::Object3D*> roots = m3g::Loader::load(new midp::ByteArrayInputStream(bytes));
    for (int i = 0; i < roots.length; ++i) {
        m3g::Object3D* root = roots[i];
        root->find(1);
        root->animate(0);
        root->animate(1234);
        if (m3g::Object3D* copy = root->duplicate()) {
            midp::INCREF(copy);
            commitMeshes(copy);
            copy->animate(500);
            midp::DECREF(copy);
        }
    }
    for (int i = roots.length - 1; i >= 0; --i) midp::DECREF(roots[i]);
    return 0;
}
