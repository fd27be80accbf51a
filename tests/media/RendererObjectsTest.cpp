// Reading the renderer's PPS objects: attribute lines, bounded decimal values, the read buffer.
#include <gtest/gtest.h>

#include <string>

#include "MediaFixture.h"
#include "media/RendererObjects.h"
#include "platform/mmr/Mmr.h"
#include "platform/pps/Pps.h"

using midp::kMaxRendererMillis;
using midp::readRendererNumber;
using midp::RendererObject;

namespace {

TEST(RendererAttributes, NumbersAreBoundedDecimalsOnTheirOwnLine) {
    struct Case {
        const char* text;
        bool found;
        int64_t value;
    };
    // A value counts only if its line starts with the exact name and two colons and has nothing
    // but digits up to the line's end; a last line without a newline is accepted. The largest
    // value, 9223372036854775, is the greatest that still fits int64_t when multiplied by 1000,
    // and one more is refused.
    const Case cases[] = {
        {"position::1500", true, 1500},
        {"@status\nstate::playing\nposition::7\nrate::1\n", true, 7},
        {"position::0\n", true, 0},
        {"position::9223372036854775\n", true, kMaxRendererMillis},
        {"position::9223372036854776\n", false, 0},
        {"position::99999999999999999999999\n", false, 0},
        {"position::\n", false, 0},
        {"position::-5\n", false, 0},
        {"position::+5\n", false, 0},
        {"position:: 5\n", false, 0},
        {"position::5 \n", false, 0},
        {"position::12ab\n", false, 0},
        {"position::1.5\n", false, 0},
        {"position:n:5\n", false, 0},
        {"xposition::5\n", false, 0},
        {"last_position::5\n", false, 0},
        {"state::position::5\n", false, 0},
        {"positions::5\n", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // A value that no case expects, so the check below also shows that a failed read leaves
        // the caller's variable untouched.
        int64_t value = -42;
        EXPECT_EQ(readRendererNumber(c.text, "position", kMaxRendererMillis, &value), c.found) << c.text;
        EXPECT_EQ(value, c.found ? c.value : -42) << c.text;
    }
    int64_t value = 0;
    // The limit itself is still accepted: 100 passes with a limit of 100, and 101 does not.
    EXPECT_TRUE(readRendererNumber("n::100", "n", 100, &value));
    EXPECT_FALSE(readRendererNumber("n::101", "n", 100, &value));
}

TEST(RendererAttributes, PlayingIsTheStateLineItself) {
    EXPECT_TRUE(midp::rendererStateIsPlaying("state::playing"));
    EXPECT_TRUE(midp::rendererStateIsPlaying("@state\nstate::playing\n"));
    EXPECT_FALSE(midp::rendererStateIsPlaying("@state\nstate::stopped\n"));
    // The state must match to the end of its line, and the name from its beginning, so neither a
    // longer word nor a longer name counts as playing.
    EXPECT_FALSE(midp::rendererStateIsPlaying("state::playingnot\n"));
    EXPECT_FALSE(midp::rendererStateIsPlaying("old_state::playing\n"));
    EXPECT_FALSE(midp::rendererStateIsPlaying(""));
}

class RendererObjectTest : public mediatest::MediaTest {
protected:
    // Publishes the context's status object with the given attributes and opens it.
    void publishAndOpen(const std::string& attributes) {
        // Published before it is opened, because an object that does not exist cannot be opened.
        platform::pps::publish(platform::mmr::objectPath("Ctx", "status"), attributes);
        ASSERT_TRUE(object.open("Ctx", "status"));
    }
    RendererObject object;
};

TEST_F(RendererObjectTest, AReadStaysInItsBufferAndDropsALineCutShort) {
    // The position line crosses the buffer's end: its first digits alone are not a position.
    const std::string padding = "pad::" + std::string(RendererObject::BUFFER_SIZE - 20, 'x') + "\n";
    publishAndOpen(padding + "position::123456789\n");
    const std::string text = object.read();
    // Strictly less, which leaves room for the zero that ends the text.
    EXPECT_LT(text.size(), static_cast<size_t>(RendererObject::BUFFER_SIZE));
    EXPECT_EQ(text.back(), '\n');
    int64_t value = 0;
    EXPECT_FALSE(readRendererNumber(text.c_str(), "position", kMaxRendererMillis, &value));

    // One line longer than the buffer leaves the complete lines before it.
    object.close();
    publishAndOpen("position::" + std::string(400, '1') + "\n");
    // The 400 digits never reach their newline within the buffer, so the whole line is dropped and
    // only the header line is left.
    EXPECT_STREQ(object.read(), "@status\n");

    // A short object is read whole, every time.
    object.close();
    publishAndOpen("position::42\n");
    EXPECT_TRUE(readRendererNumber(object.read(), "position", kMaxRendererMillis, &value));
    EXPECT_EQ(value, 42);
    // Nothing was published in between: a read starts from the beginning of the object again and
    // does not use its contents up.
    EXPECT_TRUE(readRendererNumber(object.read(), "position", kMaxRendererMillis, &value));
}

TEST_F(RendererObjectTest, ChangesAreReportedOnceAndMissingObjectsDoNotOpen) {
    publishAndOpen("position::1\n");
    EXPECT_FALSE(object.hasNewData());  // what was there at open counts as seen
    platform::pps::publish(platform::mmr::objectPath("Ctx", "status"), "position::2\n");
    EXPECT_TRUE(object.hasNewData());
    // Reading is what marks the change as seen; asking hasNewData does not have to.
    object.read();
    EXPECT_FALSE(object.hasNewData());
    object.close();
    // A closed object can still be asked: it reports no news and reads as an empty string, not as
    // null.
    EXPECT_FALSE(object.hasNewData());
    EXPECT_STREQ(object.read(), "");

    EXPECT_FALSE(object.open("Absent", "status"));
    EXPECT_FALSE(object.open(std::string(90, 'n').c_str(), "status"));  // the path would not fit
    EXPECT_FALSE(object.isOpen());
}

}  // namespace
