/*
 * Exercises the reference counting that runtime objects share, and the class descriptors that make
 * new objects. Objects begin with a count of 0; INCREF and DECREF change it, and the release that
 * takes it from 1 to 0 deletes the object. An object that was never counted therefore has to be on
 * the stack or be deleted by hand.
 */
#include <gtest/gtest.h>

#include <memory>

#include "runtime/lang/String.h"

namespace {

// An object that counts its destructions.
struct Tracked : public midp::Object {
    int* destroyed;
    explicit Tracked(int* counter) : destroyed(counter) {}
    // Passes other to the Object base, which is expected to start the copy at 0, and shares the
    // counter, so the copy's destruction is counted too.
    Tracked(const Tracked& other) : midp::Object(other), destroyed(other.destroyed) {}
    ~Tracked() override { ++*destroyed; }
    midp::Class* getClass() override { return nullptr; }
};

// A class that takes Object as a virtual base twice over, as the runtime's interfaces do.
struct Runnable : public virtual midp::Object {};
struct Task : public virtual midp::Object, public Runnable {
    midp::Class* getClass() override { return nullptr; }
};

TEST(ReferenceCounted, CountingRules) {
    int destroyed = 0;
    auto* a = new Tracked(&destroyed);
    EXPECT_EQ(a->getRefCount(), 0);
    a->_incRef();
    Tracked copy(*a);
    EXPECT_EQ(copy.getRefCount(), 0) << "a copy never inherits the count";

    midp::INCREF(a);
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_FALSE(midp::DECREF(a));
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(midp::DECREF(a));
    EXPECT_EQ(destroyed, 1) << "the last release deletes exactly once";
}

TEST(ReferenceCounted, ReleaseAtZeroLeavesMinusOneWithoutDelete) {
    int destroyed = 0;
    Tracked onStack(&destroyed);
    // The count goes from 0 to -1 and does not pass from 1 to 0, so no delete is tried on a stack
    // object.
    EXPECT_FALSE(midp::DECREF(&onStack));
    EXPECT_EQ(onStack.getRefCount(), -1);
    EXPECT_EQ(destroyed, 0);
}

TEST(ReferenceCounted, NullIsIgnored) {
    midp::INCREF(nullptr);
    EXPECT_FALSE(midp::DECREF(nullptr));
}

TEST(ReferenceCounted, AssignRefKeepsSelfAssignmentAlive) {
    int destroyed = 0;
    Tracked* field = nullptr;
    auto* value = new Tracked(&destroyed);
    midp::assignRef(field, value);
    // Releasing the old value before taking the new one would bring the count from 1 to 0 and
    // delete the object being assigned.
    midp::assignRef(field, value);
    EXPECT_EQ(value->getRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
    midp::releaseRef(field);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(destroyed, 1);
}

TEST(ReferenceCounted, VirtualBaseHasOneCount) {
    auto* task = new Task();
    midp::Object* asObject = task;
    Runnable* asRunnable = task;
    // Both pointers reach one shared base, so two increments through different types give 2, and
    // the release through either can be the last.
    midp::INCREF(asRunnable);
    midp::INCREF(asObject);
    EXPECT_EQ(task->getRefCount(), 2);
    EXPECT_FALSE(midp::DECREF(asObject));
    EXPECT_TRUE(midp::DECREF(asRunnable));
}

TEST(Object, IdentityEqualityAndAddressHash) {
    int destroyed = 0;
    Tracked a(&destroyed), b(&destroyed);
    EXPECT_TRUE(a.equals(&a));
    EXPECT_FALSE(a.equals(&b));
    EXPECT_FALSE(a.equals(static_cast<const midp::Object*>(nullptr)));
    EXPECT_NE(a.hashCode(), b.hashCode());
}

TEST(Class, DescriptorsAreFreshAndNameTheirClass) {
    midp::String s("x");
    midp::Class* first = s.getClass();
    midp::Class* second = s.getClass();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getClass(), first) << "a descriptor is its own class";

    std::unique_ptr<midp::String> name1(first->getName()), name2(second->getName());
    EXPECT_EQ(name1->getRefCount(), 0);
    EXPECT_TRUE(name1->equals(name2.get()));
    EXPECT_TRUE(name1->equals("java.lang.String"));

    // The usual way of making an object of an existing object's class.
    midp::INCREF(first);
    midp::Object* made = first->newInstance();
    EXPECT_TRUE(midp::DECREF(first));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getRefCount(), 0);
    EXPECT_EQ(static_cast<midp::String*>(made)->length(), 0);
    delete made;
    // The first descriptor was deleted by its DECREF; the second was never counted, so it is
    // deleted directly.
    delete second;
}

}  // namespace
