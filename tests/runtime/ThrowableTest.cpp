/*
 * Checks the runtime's exception classes: their default messages, how copies share a
 * reference-counted message, what is printed, and the class descriptor they answer with. Most
 * checks follow the message string, which may come from the class name, from C text or from a
 * string object passed in. The counts in the sharing test build on one another, so its steps must
 * keep their order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "runtime/lang/Exceptions.h"
#include "runtime/lang/String.h"

namespace {

template <class T>
std::string defaultMessage() {
    // The message belongs to the local throwable, so its text is copied into the returned string
    // before the throwable goes.
    T t;
    return t.getMessage()->c_str();
}

TEST(Throwable, DefaultMessagesAreTheClassNames) {
    const std::pair<std::string, std::string> cases[] = {
        {defaultMessage<midp::Throwable>(), "Throwable"},
        {defaultMessage<midp::Exception>(), "Exception"},
        {defaultMessage<midp::ArithmeticException>(), "ArithmeticException"},
        {defaultMessage<midp::ArrayIndexOutOfBoundsException>(), "ArrayIndexOutOfBoundsException"},
        {defaultMessage<midp::EOFException>(), "EOFException"},
        {defaultMessage<midp::FileNotFoundException>(), "FileNotFoundException"},
        {defaultMessage<midp::IllegalAccessException>(), "IllegalAccessException"},
        {defaultMessage<midp::IllegalArgumentException>(), "IllegalArgumentException"},
        {defaultMessage<midp::IllegalStateException>(), "IllegalStateException"},
        {defaultMessage<midp::IndexOutOfBoundsException>(), "IndexOutOfBoundsException"},
        {defaultMessage<midp::InstantiationException>(), "InstantiationException"},
        {defaultMessage<midp::IOException>(), "IOException"},
        {defaultMessage<midp::NoSuchElementException>(), "NoSuchElementException"},
        {defaultMessage<midp::NullPointerException>(), "NullPointerException"},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);

    // The hierarchy is flat.
    static_assert(std::is_base_of_v<midp::Exception, midp::EOFException>);
    // A handler for IOException therefore does not catch an EOFException, and one for
    // IndexOutOfBoundsException does not catch the array variant.
    static_assert(!std::is_base_of_v<midp::IOException, midp::EOFException>);
    static_assert(!std::is_base_of_v<midp::IndexOutOfBoundsException, midp::ArrayIndexOutOfBoundsException>);
}

TEST(Throwable, MessagesAreSharedAndReleased) {
    midp::IOException io;
    EXPECT_EQ(io.getMessage(), io.toString());

    midp::IllegalStateException fromText("broken");
    EXPECT_TRUE(fromText.getMessage()->equals("broken"));
    // The cast picks the C text constructor over the one taking a String. Null text gives an empty
    // message, whereas a null String gives no message at all.
    midp::IllegalStateException fromNullText(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNullText.getMessage()->length(), 0);

    auto* message = new midp::String("shared");
    message->_incRef();  // the test's own reference, so the count stays observable
    {
        auto* thrown = new midp::Exception(message);
        // One reference is the test's and one is the throwable's.
        EXPECT_EQ(message->getRefCount(), 2);
        // Copies only the Throwable part of the Exception. Both point to the same string, which
        // raises its count to 3, and deleting the original brings it back to 2.
        midp::Throwable copy(*thrown);
        EXPECT_EQ(copy.getMessage(), message);
        EXPECT_EQ(message->getRefCount(), 3);
        delete thrown;
        EXPECT_EQ(message->getRefCount(), 2);
        midp::Throwable assigned;
        assigned = copy;
        const midp::Throwable& alias = assigned;
        assigned = alias;  // assigning to itself keeps the message
        // The three holders are the test, copy and assigned. The last two end with the block,
        // which leaves 1.
        EXPECT_EQ(message->getRefCount(), 3);
    }
    EXPECT_EQ(message->getRefCount(), 1);
    // This drops the count from 1 to 0, and the true result reports that the string is gone.
    EXPECT_TRUE(midp::DECREF(message));

    // A heap string of count 0 is owned by the throwable alone and deleted with it; the leak
    // checker of the test build would report it otherwise.
    delete new midp::NullPointerException(new midp::String("owned"));
}

TEST(Throwable, PrintStackTracePrintsTheMessage) {
    midp::NullPointerException none(static_cast<midp::String*>(nullptr));
    EXPECT_EQ(none.getMessage(), nullptr);
    midp::EOFException eof;
    testing::internal::CaptureStdout();
    none.printStackTrace();
    eof.printStackTrace();
    std::fflush(stdout);
    // The throwable without a message prints just a line end, which is the empty first line here.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nEOFException\n");
}

TEST(Throwable, EveryClassAnswersWithTheThrowableDescriptor) {
    midp::IllegalArgumentException e;
    midp::Class* cls = e.getClass();
    midp::INCREF(cls);
    std::unique_ptr<midp::String> name(cls->getName());
    EXPECT_TRUE(name->equals("java.lang.Throwable"));
    // The descriptor came from an IllegalArgumentException, yet it makes a plain Throwable, as the
    // default message shows. The new object has no references yet and is deleted directly.
    midp::Object* made = cls->newInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(static_cast<midp::Throwable*>(made)->getMessage()->equals("Throwable"));
    delete made;
    midp::DECREF(cls);
}

}  // namespace
