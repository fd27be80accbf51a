/*
 * Checks the storage rules of the runtime's array, VectorSE and HashtableSE. An array is a handle
 * on a reference-counted block that its copies share, while the two containers hold counted
 * references to objects. Item and Record report destruction and live instances, so the tests can
 * tell an element released too early, twice or not at all. Several tests read slots and capacity
 * directly, which ties them to the growth and probing scheme.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "runtime/lang/String.h"
#include "runtime/util/HashtableSE.h"
#include "runtime/util/VectorSE.h"
#include "runtime/util/array.h"

namespace {

// An element that can report its destruction and choose its hash. A null counter means nobody is
// counting, and a hash of 0 means the hash of Object, so 0 itself cannot be forced.
struct Item : public midp::Object {
    int* destroyed;
    int hash;
    explicit Item(int* counter = nullptr, int h = 0) : destroyed(counter), hash(h) {}
    ~Item() override {
        if (destroyed) ++*destroyed;
    }
    midp::Class* getClass() override { return nullptr; }
    int hashCode() const override { return hash ? hash : midp::Object::hashCode(); }
};

// A class-type element that counts live instances.
struct Record {
    static inline int live = 0;
    int value = 7;
    Record() { ++live; }
    // Copies must count too, as the destructor lowers the count for them as well.
    Record(const Record& o) : value(o.value) { ++live; }
    ~Record() { --live; }
};

TEST(Array, EmptyLengthsHaveNoBlock) {
    for (int n : {0, -3}) {
        midp::array<int> a(n);
        EXPECT_EQ(a.length, 0);
        EXPECT_EQ(a.data, nullptr);
    }
}

TEST(Array, SizesBeyondTheRuntimeRangeGiveAnEmptyArrayAndOneLine) {
    // Each byte size wraps in 32 bits to a block far smaller than its elements, which clearing or
    // building them would overrun.
    testing::internal::CaptureStdout();
    // 0x40000001 * 4 is 4294967300, which is only 4 in 32 bits.
    midp::array<int> ints(0x40000001);
    midp::array<midp::array<signed char>> rows(1 << 28);
    midp::array<double> doubles(1 << 29);
    // Here the length itself would wrap, to 5, so the size has to arrive in a type wider than int.
    midp::array<signed char> bytes((1LL << 32) + 5);
    // The array of rows is refused first, so there are no rows to fill and only one line is
    // printed for the table.
    midp::array<midp::array<int>> table = midp::array2D<int>(1 << 28, 2);
    // A row handle's size depends on the platform's pointers, so the expected text takes it from
    // sizeof.
    const std::string rowSize = std::to_string(sizeof(midp::array<int>));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "array: 1073741825 elements of 4 bytes cannot be allocated, array left empty\n"
              "array: 268435456 elements of " +
                  rowSize +
                  " bytes cannot be allocated, array left empty\n"
                  "array: 536870912 elements of 8 bytes cannot be allocated, array left empty\n"
                  "array: 4294967301 elements of 1 bytes cannot be allocated, array left empty\n"
                  "array: 268435456 elements of " +
                  rowSize + " bytes cannot be allocated, array left empty\n");
    for (const midp::array_base* a :
         std::initializer_list<const midp::array_base*>{&ints, &rows, &doubles, &bytes, &table}) {
        EXPECT_EQ(a->length, 0);
        EXPECT_EQ(a->data, nullptr);
    }

    // The byte size may reach INT_MAX but not pass it: INT_MAX / 4 elements of 4 bytes make
    // 2147483644 and fit, one more makes 2147483648 and does not. Zero elements fit, a negative
    // count does not.
    struct Case {
        long long n;
        size_t elementSize;
        bool fits;
    } cases[] = {
        {INT_MAX, 1, true},
        {INT_MAX / 4, 4, true},
        {INT_MAX / 4 + 1, 4, false},
        {1LL << 27, 16, false},
        {(1LL << 27) - 1, 16, true},
        {1LL + INT_MAX, 1, false},
        {-1, 1, false},
        {0, 16, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(midp::array_base::fits(c.n, c.elementSize), c.fits) << c.n << " x " << c.elementSize;
}

TEST(Array, ElementsStartZeroed) {
    midp::array<float> f(4);
    ASSERT_EQ(f.length, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f[i], 0.0f);
    midp::array<void*> p(3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], nullptr);
    EXPECT_EQ(f.data->elementSize, 4);
}

TEST(Array, CopiesShareOneBlockFreedOnce) {
    // Made on the heap so that the original handle can go away while the copy still uses the
    // block.
    auto* first = new midp::array<int>(3);
    (*first)[0] = 5;
    midp::array<int> copy(*first);
    (*first)[1] = 6;
    EXPECT_EQ(copy[1], 6) << "a copy sees writes through the original";
    EXPECT_EQ(copy.data->getRefCount(), 2);
    delete first;
    EXPECT_EQ(copy[0], 5);
    EXPECT_EQ(copy.data->getRefCount(), 1);
    const midp::array<int>& self = copy;  // through a reference: the compiler would flag copy = copy
    copy = self;                          // self-assignment keeps the block
    EXPECT_EQ(copy.data->getRefCount(), 1);
    EXPECT_EQ(copy[1], 6);
}  // the last handle frees the storage: AddressSanitizer reports a leak or a double free otherwise

TEST(Array, ClassElementsBuiltAndDestroyedOnce) {
    {
        midp::array<Record> records(5);
        EXPECT_EQ(Record::live, 5);
        EXPECT_EQ(records[4].value, 7);
        midp::array<Record> other(2);
        // The assignment drops the last handle on other's two records and shares the five: 5 + 2 -
        // 2 = 5.
        other = records;
        EXPECT_EQ(Record::live, 5);
        // discard only lets go of this handle. other still holds the block, so no record is
        // destroyed until the scope ends.
        records.discard();
        EXPECT_EQ(records.length, 0);
        EXPECT_EQ(Record::live, 5);
    }
    EXPECT_EQ(Record::live, 0);
}

TEST(Array, TwoDimensionalRows) {
    // Rows of length 0 are still rows: the outer array has three handles, each empty.
    auto rows = midp::array2D<int>(3, 0);
    ASSERT_EQ(rows.length, 3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rows[r].length, 0);
    EXPECT_EQ(midp::array2D<int>(0, 5).length, 0);

    auto grid = midp::array2D<short>(2, 4);
    grid[1][3] = 9;
    EXPECT_EQ(grid[0][3], 0);
    EXPECT_NE(grid[0].data, grid[1].data) << "rows are independent";
}

TEST(Array, DescriptorName) {
    midp::array<int> a(1);
    // The descriptor and its name belong to the caller, who deletes them here without going
    // through a reference count.
    std::unique_ptr<midp::Class> c(a.getClass());
    std::unique_ptr<midp::String> name(c->getName());
    EXPECT_TRUE(name->equals("["));
    EXPECT_EQ(c->newInstance(), nullptr);
}

TEST(Vector, CapacityGrowsByTheIncrement) {
    // Without an increment given, the vector grows by 10: the first element takes the capacity
    // from 0 to 10 and the eleventh to 20. With 30 and 30, the 31st element takes it to 60.
    midp::VectorSE<Item> v(0);
    EXPECT_EQ(v.capacity, 0);
    std::vector<Item*> items;
    for (int i = 0; i < 11; ++i) {
        items.push_back(new Item());
        v.addElement(items.back());
        if (i == 0) {
            EXPECT_EQ(v.capacity, 10);
        }
    }
    EXPECT_EQ(v.capacity, 20);
    EXPECT_EQ(v.size(), 11);
    EXPECT_EQ(v.elementAt(10), items[10]);

    midp::VectorSE<Item> loaderTable(30, 30);
    for (int i = 0; i < 31; ++i) loaderTable.addElement(nullptr);
    EXPECT_EQ(loaderTable.capacity, 60);
}

TEST(Vector, CountsReferencesAndRemovesInOrder) {
    int destroyed = 0;
    Item* a = new Item(&destroyed);
    Item* b = new Item(&destroyed);
    Item* c = new Item(&destroyed);
    // Lives on the stack and never enters the vector. Removing it must change nothing, and
    // releasing it by mistake would delete an object that is not on the heap.
    Item outsider(&destroyed);
    {
        midp::VectorSE<Item> v;
        v.addElement(a);
        v.addElement(b);
        v.addElement(c);
        EXPECT_EQ(a->getRefCount(), 1);

        v.removeElement(&outsider);
        EXPECT_EQ(v.size(), 3);

        // The extra reference keeps b alive through its removal. The DECREF below then returns
        // true because it gives up the last one, which shows that the vector released its own
        // exactly once.
        midp::INCREF(b);
        v.removeElement(b);
        EXPECT_EQ(v.size(), 2);
        EXPECT_EQ(v.elementAt(0), a);
        EXPECT_EQ(v.elementAt(1), c);
        EXPECT_EQ(v.elementAt(2), nullptr);
        EXPECT_EQ(a->getRefCount(), 1);
        EXPECT_EQ(c->getRefCount(), 1);
        EXPECT_TRUE(midp::DECREF(b));

        v.setElementAt(a, 1);  // c loses its only reference
        // These two are b and c. a now fills both slots and is counted twice, so the vector's end
        // must release it twice but destroy it once.
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(a->getRefCount(), 2);
    }
    EXPECT_EQ(destroyed, 3) << "destroying the vector releases each element once";
}

TEST(Hashtable, GrowsFrom11To23KeepingEveryKey) {
    midp::HashtableSE<Item, Item> table;
    EXPECT_EQ(table.slots.length, 11);
    std::vector<Item*> keys;
    for (int i = 0; i < 10; ++i) {
        keys.push_back(new Item());
        table.put(keys.back(), new Item());
        // The ninth key still fits in 11 slots; the tenth makes the table grow to 2 * 11 + 1 = 23.
        // Slots depend on the hash modulo the length, so the keys have to be placed anew, and the
        // loop below looks each of them up.
        EXPECT_EQ(table.slots.length, i < 9 ? 11 : 23) << "after key " << i + 1;
    }
    for (Item* k : keys) {
        EXPECT_TRUE(table.containsKey(k));
        EXPECT_NE(table.get(k), nullptr);
    }
    Item absent;
    EXPECT_EQ(table.get(&absent), nullptr);
}

TEST(Hashtable, PutReplacesTheValueOfAPresentKey) {
    int destroyed = 0;
    midp::HashtableSE<Item, Item> table;
    Item* key = new Item();
    Item* first = new Item(&destroyed);
    Item* second = new Item(&destroyed);
    table.put(key, first);
    table.put(key, second);
    EXPECT_EQ(destroyed, 1) << "the old value is released";
    EXPECT_EQ(table.size(), 1);
    EXPECT_EQ(table.get(key), second);
    // The second put finds the key already there and must not take another reference to it.
    EXPECT_EQ(key->getRefCount(), 1);
}

TEST(Hashtable, ProbingPassesRemovedSlotsAndReusesThem) {
    // Colliding keys: all hash to slot 3 of 11.
    midp::HashtableSE<Item, Item> table;
    // 3, 14 and 25 all leave 3 when divided by 11.
    Item* a = new Item(nullptr, 3);
    Item* b = new Item(nullptr, 14);
    table.put(a, new Item());
    table.put(b, new Item());
    // A slot holds the index of an entry and not the entry itself: a is entry 0 in its home slot,
    // b is entry 1 one slot further on.
    ASSERT_EQ(table.slots[3], 0);
    ASSERT_EQ(table.slots[4], 1);

    table.slots[3] = midp::HashtableSE<Item, Item>::REMOVED;  // a's slot marked removed
    EXPECT_EQ(table.get(a), nullptr);
    EXPECT_NE(table.get(b), nullptr) << "lookups pass over removed slots";

    Item* c = new Item(nullptr, 25);
    table.put(c, new Item());
    EXPECT_EQ(table.slots[3], 2) << "insertion reuses the first removed slot";
    EXPECT_NE(table.get(c), nullptr);
    EXPECT_NE(table.get(b), nullptr);
}

TEST(Hashtable, AbsentKeyOnAFullProbeCycle) {
    midp::HashtableSE<Item, Item> table;
    // With no empty slot left to end the search, a lookup has to stop by itself after going once
    // around the table.
    for (int i = 0; i < table.slots.length; ++i) table.slots[i] = midp::HashtableSE<Item, Item>::REMOVED;
    Item key;
    EXPECT_EQ(table.get(&key), nullptr);
    // The mask clears the sign bit, as a negative hash would otherwise give a negative slot.
    EXPECT_EQ(table.linearProbeForKeyOrEmptyOrRemoved(&key), (key.hashCode() & 0x7FFFFFFF) % 11)
        << "insertion stops at the first removed slot";
}

TEST(Hashtable, StringKeysUseIdentity) {
    // Object equality is identity, so two equal texts are two keys.
    midp::HashtableSE<midp::String, midp::String> table;
    auto* k1 = new midp::String("k");
    auto* k2 = new midp::String("k");
    table.put(k1, new midp::String("1"));
    table.put(k2, new midp::String("2"));
    EXPECT_EQ(table.size(), 2);
    EXPECT_TRUE(table.get(k2)->equals("2"));
}

}  // namespace
