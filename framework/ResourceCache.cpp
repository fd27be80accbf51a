// The cache of loaded 3D objects: 100 slots keyed by resource id, each resource in one of the
// groups that give up their oldest slot at their limit, or permanent.
//
// One mutex guards the slot tables. A miss loads its file with the mutex released (a load takes
// long, and other threads keep asking for hits), then stores the result unless another thread
// stored the same id meanwhile; then the stored entry wins and the fresh load is released.
#include <cstdio>

#include "framework/CacheFlags.h"
#include "framework/ResourceManager.h"
#include "m3g/Image2D.h"
#include "m3g/Node.h"

namespace {

using Objects = midp::array<m3g::Object3D*>;

// Releases the references an array's elements carry, nulling them in the shared storage.
void releaseElements(Objects& objects) {
    for (int i = 0; i < objects.length; ++i) {
        m3g::Object3D* object = objects[i];
        objects[i] = nullptr;
        midp::DECREF(object);
    }
}

// A duplicate of the node at index, with one reference for the caller; null when there is none.
m3g::Node* duplicateNode(const Objects& objects, int index) {
    if (index < 0 || index >= objects.length) return nullptr;
    m3g::Node* node = m3g::m3g_cast<m3g::Node>(objects[index]);
    if (!node) return nullptr;
    m3g::Node* copy = m3g::m3g_cast<m3g::Node>(node->duplicate());
    midp::INCREF(copy);
    return copy;
}

int groupOf(int flags) {
    return flags & 7;
}

}  // namespace

ResourceManager::ResourceManager() {
    for (int slot = 0; slot < CACHE_SLOTS; ++slot) {
        m_cacheFlags[slot] = 0;
        m_cacheIds[slot] = -1;
    }
    for (int g = 0; g < CACHE_GROUPS; ++g) {
        m_groupCount[g] = 0;
        m_groupMax[g] = 100;
        m_groupLast[g] = 0;
    }
}

ResourceManager::~ResourceManager() {
    for (Objects& objects : m_cacheObjects) releaseElements(objects);
}

int ResourceManager::getCacheFlags(int id) {
    return engineCacheFlags(id);
}

void ResourceManager::setCacheGroupLimit(int group, int limit) {
    if (group < 1 || group > CACHE_GROUPS) return;
    std::lock_guard<std::mutex> lock(m_cacheLock);
    m_groupMax[group - 1] = static_cast<signed char>(limit < 0 ? 0 : limit > 100 ? 100 : limit);
}

midp::array<m3g::Object3D*> ResourceManager::cachedLoadM3GObject3D(int id, int kind) {
    Objects entry;
    std::unique_lock<std::mutex> lock = lockedEntry(id, kind, entry);
    return entry;
}

m3g::Node* ResourceManager::cachedLoadM3GNode(int id) {
    Objects entry;
    std::unique_lock<std::mutex> lock = lockedEntry(id, CACHE_KIND_NODE, entry);
    return duplicateNode(entry, 0);
}

m3g::Image2D* ResourceManager::cachedLoadM3GImage2D(int id) {
    Objects entry;
    std::unique_lock<std::mutex> lock = lockedEntry(id, CACHE_KIND_IMAGE2D, entry);
    m3g::Image2D* image = entry.length > 0 ? m3g::m3g_cast<m3g::Image2D>(entry[0]) : nullptr;
    midp::INCREF(image);
    return image;
}

m3g::Node* ResourceManager::cachedLoadMergedM3GNode(int mergedId) {
    Objects entry;
    std::unique_lock<std::mutex> lock = lockedEntry(getMergedM3GOwner(mergedId), CACHE_KIND_FILE, entry);
    return duplicateNode(entry, mergedId & ~0xFF00);
}

void ResourceManager::cachedPreLoadM3GTexture(int id) {
    cachedLoadM3GObject3D(id, CACHE_KIND_IMAGE2D);
}

void ResourceManager::cachedPreLoadM3GNode(int id) {
    cachedLoadM3GObject3D(id, CACHE_KIND_NODE);
}

void ResourceManager::cacheUnload(int slot) {
    if (slot < 0 || slot >= CACHE_SLOTS) return;
    std::lock_guard<std::mutex> lock(m_cacheLock);
    unloadSlot(slot);
}

void ResourceManager::cacheClear(int group) {
    std::lock_guard<std::mutex> lock(m_cacheLock);
    for (int slot = 0; slot < CACHE_SLOTS; ++slot) {
        int flags = m_cacheFlags[slot];
        if (m_cacheIds[slot] == -1 || (flags & CACHE_FLAG_PERMANENT) != 0) continue;
        if (group == 0 || groupOf(flags) == group) unloadSlot(slot);
    }
}

int ResourceManager::cachedId(int slot) const {
    if (slot < 0 || slot >= CACHE_SLOTS) return -1;
    std::lock_guard<std::mutex> lock(m_cacheLock);
    return m_cacheIds[slot];
}

int ResourceManager::cacheGroupCount(int group) const {
    if (group < 1 || group > CACHE_GROUPS) return 0;
    std::lock_guard<std::mutex> lock(m_cacheLock);
    return m_groupCount[group - 1];
}

long long ResourceManager::cachedFileBytes() const {
    std::lock_guard<std::mutex> lock(m_cacheLock);
    long long bytes = 0;
    for (short id : m_cacheIds) {
        if (id >= 0 && id < RESOURCE_COUNT) bytes += RESOURCE_FILESIZE_LIST[id];
    }
    return bytes;
}

std::unique_lock<std::mutex> ResourceManager::lockedEntry(int id, int kind, Objects& entry) {
    std::unique_lock<std::mutex> lock(m_cacheLock);
    if (!getFileName(id)) return lock;
    int slot = findSlot(id);
    if (slot >= 0) {
        entry = m_cacheObjects[slot];
        return lock;
    }
    lock.unlock();
    int flags = getCacheFlags(id);
    Objects loaded = load(id, kind);
    lock.lock();
    slot = findSlot(id);
    if (slot >= 0) {
        // Another thread stored this id while we loaded it: its entry stays.
        releaseElements(loaded);
        entry = m_cacheObjects[slot];
        return lock;
    }
    slot = chooseSlot(flags);
    if (slot < 0) {
        std::printf("resource cache: every slot is permanent, %s is not cached\n", getFileName(id));
        releaseElements(loaded);
        return lock;
    }
    m_cacheFlags[slot] = static_cast<signed char>(flags);
    m_cacheIds[slot] = static_cast<short>(id);
    m_cacheObjects[slot] = loaded;
    entry = loaded;
    return lock;
}

ResourceManager::Objects ResourceManager::load(int id, int kind) const {
    if (kind != CACHE_KIND_IMAGE2D && kind != CACHE_KIND_NODE) return loadM3GFile(id);
    Objects one(1);
    one[0] = kind == CACHE_KIND_IMAGE2D ? static_cast<m3g::Object3D*>(loadM3GImage2D(id)) : loadM3GNode(id);
    return one;
}

int ResourceManager::findSlot(int id) const {
    for (int slot = 0; slot < CACHE_SLOTS; ++slot) {
        if (m_cacheIds[slot] == id) return slot;
    }
    return -1;
}

// A group at its limit gives up the slot after the one it filled last (the oldest, as slots fill
// in order); the newcomer then takes the first empty slot from the group's last one on. With no
// empty slot at all, a slot is taken by the same rule from the newcomer's group, else from
// groups 3, 2 and 1 in turn.
int ResourceManager::chooseSlot(int flags) {
    int group = groupOf(flags);
    if (group != 0 && m_groupCount[group - 1] >= m_groupMax[group - 1]) {
        int victim = findVictim(group);
        if (victim >= 0) unloadSlot(victim);
    }
    int from = group != 0 ? m_groupLast[group - 1] : 0;
    int slot = firstEmptySlot(from);
    for (int g : {group, 3, 2, 1}) {
        if (slot >= 0) break;
        if (g == 0) continue;
        int victim = findVictim(g);
        if (victim < 0) continue;
        unloadSlot(victim);
        slot = victim;
    }
    if (slot >= 0 && group != 0) {
        ++m_groupCount[group - 1];
        m_groupLast[group - 1] = static_cast<signed char>(slot);
    }
    return slot;
}

int ResourceManager::findVictim(int group) const {
    int last = m_groupLast[group - 1];
    for (int slot = last + 1; slot < CACHE_SLOTS; ++slot) {
        if (m_cacheFlags[slot] == group) return slot;
    }
    for (int slot = 0; slot < CACHE_SLOTS; ++slot) {
        if (m_cacheFlags[slot] == group) return slot;
    }
    return -1;
}

int ResourceManager::firstEmptySlot(int from) const {
    for (int slot = from; slot < CACHE_SLOTS; ++slot) {
        if (m_cacheIds[slot] == -1) return slot;
    }
    for (int slot = 0; slot < from; ++slot) {
        if (m_cacheIds[slot] == -1) return slot;
    }
    return -1;
}

void ResourceManager::unloadSlot(int slot) {
    int group = groupOf(m_cacheFlags[slot]);
    if (group != 0) --m_groupCount[group - 1];
    m_cacheFlags[slot] = 0;
    m_cacheIds[slot] = -1;
    releaseElements(m_cacheObjects[slot]);
    m_cacheObjects[slot] = Objects();
}
