/*
 * Exercises SDKStringIM, a handle on a reference-counted SDKStringData that in turn holds an
 * SDKString. Copying or assigning a handle shares the data, so an edit through one shows in the
 * others, and the last handle to go deletes it. Operations such as concat, replace and substring
 * give a handle on new data instead.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TextTestSupport.h"
#include "runtime/lang/String.h"
#include "sdk/SDKStringIM.h"

using namespace sdktest;

namespace {

// The marker text tells a handle without data apart from one that holds an empty string.
std::u16string read(const SDKStringIM& h) {
    return h.m_stringData ? text(*h.m_stringData->m_string) : u"<no data>";
}

// Counts the data objects deleted while a test runs.
int g_deleted = 0;
class CountedData : public SDKStringData {
public:
    using SDKStringData::SDKStringData;
    // The destructor overrides a virtual one, so the count also rises when a handle deletes the
    // object through its base type.
    ~CountedData() override { ++g_deleted; }
};

TEST(SDKStringIMTest, CopiesShareEditsAndNewHandlesDoNot) {
    SDKStringIM buffer(16, 1);
    SDKStringIM copy(buffer);
    SDKStringIM assigned;
    assigned = copy;
    copy.m_stringData->append("ab");
    EXPECT_EQ(read(buffer), u"ab");
    EXPECT_EQ(read(assigned), u"ab");
    // The three holders are buffer, copy and assigned.
    EXPECT_EQ(buffer.m_stringData->getRefCount(), 3);

    SDKStringIM longer = buffer.concat("cd");
    EXPECT_EQ(read(longer), u"abcd");
    EXPECT_EQ(read(buffer), u"ab");
    EXPECT_NE(longer.m_stringData, buffer.m_stringData);
    EXPECT_EQ(longer.m_stringData->getRefCount(), 1);

    SDKStringIM padded(" x ");
    SDKStringIM sharer(padded);
    // trim edits the shared string in place, unlike concat above, so the second handle sees the
    // shorter text too.
    padded.trim();
    EXPECT_EQ(read(sharer), u"x");
}

TEST(SDKStringIMTest, ReleasingTheLastHandleDeletesTheData) {
    g_deleted = 0;
    // The handle takes over this object and deletes it, so the test must not. The raw pointer may
    // be used only while a handle still holds the data.
    auto* data = new CountedData("t");
    {
        SDKStringIM a(data);
        {
            SDKStringIM b(a);
            SDKStringIM& self = a;
            a = self;  // assigning a handle to itself keeps the data
            EXPECT_EQ(read(a), u"t");
        }
        EXPECT_EQ(g_deleted, 0);
        EXPECT_EQ(data->getRefCount(), 1);
    }
    EXPECT_EQ(g_deleted, 1);

    g_deleted = 0;
    SDKStringIM h(new CountedData("old"));
    // The old data had this handle as its only holder, so replacing it deletes it at once.
    h.setZQString(new SDKString("new"));
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(read(h), u"new");
}

TEST(SDKStringIMTest, ProducingOperations) {
    // The doubled backslash is one character in the string. replaceFirst fills the placeholder
    // numbered 0 and leaves number 1 for a later call.
    SDKStringIM templ("Lap \\0 of \\1");
    EXPECT_EQ(read(templ.replaceFirst(42)), u"Lap 42 of \\1");
    EXPECT_EQ(read(templ.replaceFirst("x")), u"Lap x of \\1");
    EXPECT_EQ(read(templ.replaceFirst(SDKStringIM("y"))), u"Lap y of \\1");

    midp::array<SDKStringIM> pieces(2);
    pieces[0] = SDKStringIM("2");
    EXPECT_EQ(read(templ.replace(pieces)), u"Lap 2 of \\1");  // element 1 has no data
    pieces[1] = SDKStringIM("5");
    EXPECT_EQ(read(templ.replace(pieces)), u"Lap 2 of 5");

    EXPECT_EQ(read(templ.substring(0, 3)), u"Lap");
    EXPECT_EQ(read(SDKStringIM("n=").concat(-3)), u"n=-3");
    SDKStringData tail("!");
    EXPECT_EQ(read(SDKStringIM("a").concat(&tail)), u"a!");
    // The numbers are a start and a length: from index 2, three characters give "cde". The text
    // ends at its first zero byte, so a longer length stops there.
    EXPECT_EQ(read(SDKStringIM("abcdef", 2, 3)), u"cde");
    EXPECT_EQ(read(SDKStringIM("ab", 5, 3)), u"");  // start past the string's end
    EXPECT_EQ(read(SDKStringIM("ab\0cd", 1, 4)), u"b");
    midp::String platform("plain");
    EXPECT_EQ(read(SDKStringIM(platform)), u"plain");

    SDKStringIM copy = templ.toSDKString();
    EXPECT_NE(copy.m_stringData, templ.m_stringData);
    EXPECT_EQ(read(copy), read(templ));
    std::unique_ptr<midp::String> low(templ.m_stringData->toString());
    EXPECT_TRUE(low->equals("Lap \\0 of \\1"));
}

TEST(SDKStringIMTest, HandleWithoutDataReadsAsEmpty) {
    SDKStringIM none;
    EXPECT_EQ(read(none.substring(0, 5)), u"");
    EXPECT_EQ(read(none.concat("ab")), u"ab");
    EXPECT_EQ(read(none.toSDKString()), u"");
    EXPECT_EQ(read(none.replaceFirst(1)), u"");
    none.trim();
    // trim on a handle without data does nothing and creates no data.
    EXPECT_EQ(none.m_stringData, nullptr);

    SDKStringIM a("a");
    EXPECT_EQ(read(a.concat(none.m_stringData)), u"a");
    // A piece without data leaves the placeholder standing instead of replacing it with nothing.
    EXPECT_EQ(read(SDKStringIM("\\0").replaceFirst(none)), u"\\0");
    EXPECT_GT(a.m_stringData->compareTo(none.m_stringData), 0);
    EXPECT_EQ(a.m_stringData->indexOf(none.m_stringData, 0), -1);
}

TEST(SDKStringIMTest, ClassDescriptors) {
    SDKStringIM h("x");
    std::unique_ptr<midp::Class> handleClass(h.getClass());
    std::unique_ptr<midp::Class> dataClass(h.m_stringData->getClass());
    std::unique_ptr<midp::String> handleName(handleClass->getName());
    std::unique_ptr<midp::String> dataName(dataClass->getName());
    // The descriptor's name is not the C++ class name, and newInstance creates nothing for either
    // class.
    EXPECT_TRUE(handleName->equals("com.zq.sdk.SDKString"));
    EXPECT_TRUE(dataName->equals("com.zq.sdk.SDKStringData"));
    EXPECT_EQ(handleClass->newInstance(), nullptr);
    EXPECT_EQ(dataClass->newInstance(), nullptr);
}

}  // namespace
