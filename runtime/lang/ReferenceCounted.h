#pragma once

#include <atomic>
#include <cstddef>

namespace midp {

// Intrusive reference count shared by every runtime, 3D and game object.
//
// A new object (also a copy) starts at 0; the first holder takes the first reference.
// _decRef never deletes: it tells the caller that the count has just reached 0, and the caller
// deletes. Releasing an object whose count is already 0 leaves -1 and deletes nothing; a
// destroyed object also reads -1.
//
// The count is atomic because objects move between the loading threads and the main thread:
// an increment needs no ordering, the decrement that may lead to deletion is acquire-release.
class ReferenceCounted {
public:
    ReferenceCounted() = default;
    ReferenceCounted(const ReferenceCounted&) : m_refCount(0) {}
    ReferenceCounted& operator=(const ReferenceCounted&) { return *this; }  // the count stays with its object
    virtual ~ReferenceCounted() { m_refCount.store(-1, std::memory_order_relaxed); }

    // True when the count has just reached 0: the caller must delete the object.
    virtual bool _decRef() { return m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    virtual void _incRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }

    int getRefCount() const { return m_refCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int> m_refCount{0};
};

// Null-safe reference taking.
void INCREF(ReferenceCounted* object);
// Null-safe release: deletes the object when this was its last reference and returns true then.
bool DECREF(ReferenceCounted* object);

// Stores value into a counted field: the new value gains a reference before the old one is
// released, so storing an object over itself keeps it alive.
template <class T, class U>
void assignRef(T*& field, U* value) {
    T* newValue = value;
    INCREF(newValue);
    T* old = field;
    field = newValue;
    DECREF(old);
}

// Releases a counted field and clears it.
template <class T>
void releaseRef(T*& field) {
    T* old = field;
    field = nullptr;
    DECREF(old);
}

// Element storage of the runtime's arrays: the array form of the global allocator, uninitialised;
// null when the allocator refuses the size.
void* __raw_alloc(size_t size);
void __raw_dealloc(void* p);

}  // namespace midp
