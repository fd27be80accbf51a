#include "runtime/lcdui/TextureDeletionQueue.h"

#include <GLES/gl.h>

#include <mutex>
#include <vector>

namespace m3g {

namespace {

struct Queue {
    std::mutex lock;
    std::vector<unsigned> names;
};

// Lives for the whole process: images may be destroyed during static destruction.
Queue& queue() {
    static Queue* instance = new Queue();
    return *instance;
}

void deleteWithGL(unsigned name) {
    const GLuint texture = name;
    glDeleteTextures(1, &texture);
}

}  // namespace

int glesRemoveTexture(int name) {
    if (name == 0) return 0;
    Queue& q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.names.push_back(static_cast<unsigned>(name));
    return name;
}

int glesDeleteRemovedTextures(void (*deleteTexture)(unsigned name)) {
    std::vector<unsigned> names;
    {
        Queue& q = queue();
        std::lock_guard<std::mutex> hold(q.lock);
        names.swap(q.names);
    }
    // Deleted outside the lock, so queuing threads never wait for GL.
    for (auto it = names.rbegin(); it != names.rend(); ++it) deleteTexture(*it);
    return static_cast<int>(names.size());
}

int glesDeleteRemovedTextures() {
    return glesDeleteRemovedTextures(deleteWithGL);
}

int glesRemovedTextureCount() {
    Queue& q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    return static_cast<int>(q.names.size());
}

}  // namespace m3g
