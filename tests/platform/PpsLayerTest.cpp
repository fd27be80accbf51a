/*
 * Checks the PPS layer, its decoder and its encoder through their public calls, with objects kept
 * as plain files under a host folder. The PpsLayer tests put text into an object by publish, by a
 * creating open or from another process, then follow it through open, ionotify, read and close.
 * Input stays pending from a change until the next read, so the order of polls and reads matters.
 * What pps::write sends goes a separate way, into a request log that a reader of the object does
 * not see. The decoder and encoder tests need no files and work on text in memory.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/pps/Pps.h"
#include "platform/pps/PpsCodec.h"
#include "platform/pps/PpsTest.h"
#include "tests/support/PpsRootTest.h"

namespace pps = platform::pps;

namespace {

// The last part of this path, control, is what the expected texts carry in their first line,
// @control.
constexpr const char* kNavigator = "/pps/services/navigator/control";

class PpsLayer : public testsupport::PpsRootTest {
protected:
    std::string file(const std::string& objectPath) { return pps::hostPath(objectPath.c_str()); }

    // Makes a single read call for at most size bytes and cuts the text to the count returned. A
    // failed read becomes the text "<error>", so it shows up in the caller's comparison.
    std::string readAll(int fd, size_t size = 4096) {
        std::string text(size, '\0');
        ssize_t n = pps::read(fd, text.data(), size);
        // Has to come before the cast below: -1 turned into a size_t would ask resize for a huge
        // length.
        if (n < 0) return "<error>";
        text.resize(static_cast<size_t>(n));
        return text;
    }

    // Polls without an event structure. Only the input condition itself counts as true, so an
    // error result of -1 gives false as well.
    static bool hasInput(int fd) {
        return pps::ionotify(fd, pps::NOTIFY_ACTION_POLL, pps::NOTIFY_COND_INPUT, nullptr) ==
               pps::NOTIFY_COND_INPUT;
    }

    // Rewrites the object's file in place from another process, in several writes.
    void writeFromOtherProcess(const std::string& objectPath, const std::string& text) {
        std::string path = file(objectPath);
        pid_t child = fork();
        // ASSERT_ macros return from the function they stand in, so this helper must return void,
        // and a failure here ends the helper but not the calling test.
        ASSERT_GE(child, 0);
        if (child == 0) {
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The second write takes size minus half, so odd lengths lose nothing: a text of 41
            // bytes goes out as 20 and then 21.
            size_t half = text.size() / 2;
            bool ok = fd >= 0 && ::write(fd, text.data(), half) == static_cast<ssize_t>(half) &&
                      ::write(fd, text.data() + half, text.size() - half) ==
                          static_cast<ssize_t>(text.size() - half);
            ::close(fd);
            // _exit leaves without running the exit handlers or flushing the stream buffers copied
            // from the parent, and keeps the child from going on into the rest of the tests.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        // Waiting here means that the writes are complete before the caller polls, so the test
        // does not depend on timing.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};

TEST_F(PpsLayer, ObjectPathsMapUnderTheRootAndNothingElseDoes) {
    EXPECT_EQ(pps::hostPath(kNavigator), m_root + "/services/navigator/control");
    EXPECT_EQ(pps::hostPath("/pps/services/confstr/_CS_LOCALE"), m_root + "/services/confstr/_CS_LOCALE");
    // Each path breaks the form in its own way: another root, nothing after the prefix, a slash at
    // the end, a step upwards, an empty part, no leading slash, and a prefix that merely starts
    // like /pps.
    for (const char* bad :
         {"/etc/passwd", "/pps/", "/pps/services/", "/pps/../etc/passwd", "/pps/a//b", "pps/a", "/ppsx/a"}) {
        EXPECT_EQ(pps::hostPath(bad), "") << bad;
    }
    // An empty root hands the choice to the environment variable, and once that is unset too, to
    // the folder pps in the current directory. The root is worked out at the call, so both changes
    // show at once.
    pps::setRoot("");
    setenv("VOSKET_PPS_ROOT", "/somewhere/else", 1);
    EXPECT_EQ(pps::root(), "/somewhere/else");
    unsetenv("VOSKET_PPS_ROOT");
    EXPECT_EQ(pps::root(), (std::filesystem::current_path() / "pps").string());
}

TEST_F(PpsLayer, OpensOnlyExistingObjectsUnlessAskedToCreate) {
    // Cleared so that the ENOENT checked below must come from this open and not from an earlier
    // call.
    errno = 0;
    EXPECT_EQ(pps::open(kNavigator, O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(pps::open(kNavigator, O_RDWR), -1);
    EXPECT_EQ(pps::open("/tmp/outside", O_RDONLY | O_CREAT), -1);

    int fd = pps::open(kNavigator, O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // An object made by O_CREAT is not empty: it starts with its object line.
    EXPECT_EQ(readAll(fd), "@control\n");
    EXPECT_EQ(pps::close(fd), 0);
    EXPECT_EQ(pps::close(fd), -1);
    EXPECT_EQ(pps::open("/pps/services/navigator", O_RDONLY), -1);  // a folder
    EXPECT_EQ(errno, EISDIR);
    // The refused opens above must not leave descriptors counted as open.
    EXPECT_EQ(pps::test::openCount(), 0);
}

TEST_F(PpsLayer, ReadReturnsTheObjectFromItsStartUpToTheSizeAsked) {
    // The object line takes 9 bytes, msg:: 5, the filler 600 and the line end 1, 615 in all. A
    // read of 499 therefore cuts inside the filler, while the default 4096 takes everything.
    std::string text = "@control\nmsg::" + std::string(600, 'x') + "\n";
    ASSERT_TRUE(pps::publish(kNavigator, "msg::" + std::string(600, 'x') + "\n"));
    int fd = pps::open(kNavigator, O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(readAll(fd, 499), text.substr(0, 499));
    EXPECT_EQ(readAll(fd, 499), text.substr(0, 499));  // again from the start
    EXPECT_EQ(readAll(fd), text);
}

TEST_F(PpsLayer, AChangeByAnotherProcessIsReportedOnceAndTheStateAtOpenCountsAsSeen) {
    ASSERT_TRUE(pps::publish(kNavigator, "msg::exit\n"));  // left over from before the open
    int fd = pps::open(kNavigator, O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(hasInput(fd));

    writeFromOtherProcess(kNavigator, "@control\nmsg::windowState\ndat::thumbnail\n");
    EXPECT_TRUE(hasInput(fd));
    EXPECT_TRUE(hasInput(fd));  // still there until it is read
    EXPECT_EQ(readAll(fd), "@control\nmsg::windowState\ndat::thumbnail\n");
    EXPECT_FALSE(hasInput(fd));  // two writes and a close: one change

    // A publish from this process counts as a change too, unlike pps::write, and replaces the
    // whole text: the thumbnail line is gone in the read below.
    ASSERT_TRUE(pps::publish(kNavigator, "msg::windowState\ndat::fullscreen\n"));
    ASSERT_TRUE(pps::publish("/pps/services/navigator/other", "msg::exit\n"));  // a neighbour
    EXPECT_TRUE(hasInput(fd));
    EXPECT_EQ(readAll(fd), "@control\nmsg::windowState\ndat::fullscreen\n");
    EXPECT_FALSE(hasInput(fd));
}

TEST_F(PpsLayer, TheGamesOwnWritesGoToTheRequestLogAndDoNotComeBack) {
    // Publishing an empty body leaves just the object line, which is enough for the open below to
    // succeed without O_CREAT.
    ASSERT_TRUE(pps::publish(kNavigator, ""));
    int fd = pps::open(kNavigator, O_RDWR);
    ASSERT_GE(fd, 0);
    const std::string request = "msg::invoke\ndat::http://example.org/\n";
    EXPECT_EQ(pps::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    // These 6 bytes have no line end. The log puts an object line before each write and supplies
    // the missing line end, yet the result counts only the bytes handed in.
    EXPECT_EQ(pps::write(fd, "msg::x", 6), 6);
    EXPECT_FALSE(hasInput(fd));
    EXPECT_EQ(readAll(fd), "@control\n");
    EXPECT_EQ(pps::requests(kNavigator), "@control\n" + request + "@control\nmsg::x\n");
    EXPECT_EQ(pps::ionotify(fd, pps::NOTIFY_ACTION_POLL, pps::NOTIFY_COND_OUTPUT, nullptr),
              pps::NOTIFY_COND_OUTPUT);

    int readOnly = pps::open(kNavigator, O_RDONLY);
    EXPECT_EQ(pps::write(readOnly, "a", 1), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST_F(PpsLayer, BadDescriptorsActionsAndPlannedFailuresAreRefused) {
    ASSERT_TRUE(pps::publish(kNavigator, "msg::exit\n"));
    char buffer[16];
    EXPECT_EQ(pps::read(12345, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(pps::ionotify(12345, pps::NOTIFY_ACTION_POLL, pps::NOTIFY_COND_INPUT, nullptr), -1);
    int fd = pps::open(kNavigator, O_RDONLY);
    ASSERT_GE(fd, 0);
    // The descriptor is valid here, so EINVAL is about the action alone.
    EXPECT_EQ(pps::ionotify(fd, 1, pps::NOTIFY_COND_INPUT, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);

    for (const char* call : {"read", "ionotify", "open"}) {
        // Arms one failure for the named call with the errno it is to leave. The chain below then
        // makes that same call, with read cast to int to give its branches one type.
        pps::test::failNext(call, EAGAIN);
        errno = 0;
        int result = std::string(call) == "read" ? static_cast<int>(pps::read(fd, buffer, sizeof buffer))
                     : std::string(call) == "ionotify"
                         ? pps::ionotify(fd, pps::NOTIFY_ACTION_POLL, pps::NOTIFY_COND_INPUT, nullptr)
                         : pps::open(kNavigator, O_RDONLY);
        EXPECT_EQ(result, -1) << call;
        EXPECT_EQ(errno, EAGAIN) << call;
    }
    // The object holds 19 bytes, 9 of object line and 10 of message, so a working read fills all
    // 16 bytes of the buffer.
    EXPECT_EQ(pps::read(fd, buffer, sizeof buffer), static_cast<ssize_t>(sizeof buffer));  // used up
}

// The decoder on the objects and messages the game reads.
TEST(PpsDecoder, FindsTheAttributesOfTheGamesObjects) {
    struct Case {
        const char* text;
        const char* attribute;
        const char* value;
    };
    const Case cases[] = {
        {"@control\nmsg::windowState\nid::\ndat::thumbnail\n", "dat", "thumbnail"},
        {"@control\nmsg::windowState\ndat::thumbnail\n", "msg", "windowState"},
        {"@control\nmsg::exit\n", "msg", "exit"},
        {"@control\nmsg::show\n", "msg", "show"},
        {"@control\nmsg::hide", "msg", "hide"},  // no line end at the end
        {"@default\npath::/dev/snd/hdmi_mix\n", "path", "/dev/snd/hdmi_mix"},
        {"@_CS_LOCALE\n_CS_LOCALE::fr_FR\n", "_CS_LOCALE", "fr_FR"},
        {"@control\ndat::http://host:8080/a::b\n", "dat", "http://host:8080/a::b"},
        {"msg::exit\n", "msg", "exit"},  // attributes without an object line
        {"@control\n\ngarbage\n:x:y\nmsg::exit\n", "msg", "exit"},
    };
    for (const Case& c : cases) {
        pps::pps_decoder_t decoder;
        pps::pps_decoder_initialize(&decoder, nullptr);
        std::string text = c.text;
        ASSERT_EQ(pps::pps_decoder_parse_pps_str(&decoder, text.data()), pps::PPS_DECODER_OK) << c.text;
        const char* value = nullptr;
        // After parsing, the decoder stands at the root, above the objects, so no attribute is
        // found until a push enters one.
        EXPECT_EQ(pps::pps_decoder_get_string(&decoder, c.attribute, &value),
                  pps::PPS_DECODER_NO_SUCH_ELEMENT);
        // A null name enters the first object. Each successful push takes one pop to undo, and a
        // further pop is refused at the root.
        ASSERT_EQ(pps::pps_decoder_push(&decoder, nullptr), pps::PPS_DECODER_OK) << c.text;
        ASSERT_EQ(pps::pps_decoder_get_string(&decoder, c.attribute, &value), pps::PPS_DECODER_OK) << c.text;
        EXPECT_STREQ(value, c.value);
        EXPECT_EQ(pps::pps_decoder_pop(&decoder), pps::PPS_DECODER_OK);
        EXPECT_EQ(pps::pps_decoder_pop(&decoder), pps::PPS_DECODER_POP_AT_ROOT);
        pps::pps_decoder_cleanup(&decoder);
    }
}

TEST(PpsDecoder, ReportsMissingAndNonStringAttributesAndEntersObjectsByName) {
    pps::pps_decoder_t decoder;
    ASSERT_EQ(pps::pps_decoder_initialize(&decoder, "@a\ncount:n:3\n@b\nmsg::second\n"), pps::PPS_DECODER_OK);
    // A recognisable start value shows that failed lookups leave the caller's pointer as it was.
    const char* value = "unchanged";
    ASSERT_EQ(pps::pps_decoder_push(&decoder, nullptr), pps::PPS_DECODER_OK);
    EXPECT_EQ(pps::pps_decoder_get_string(&decoder, "count", &value), pps::PPS_DECODER_WRONG_TYPE);
    // The attribute msg exists only in object b, so a lookup must not reach beyond the object
    // entered.
    EXPECT_EQ(pps::pps_decoder_get_string(&decoder, "msg", &value), pps::PPS_DECODER_NO_SUCH_ELEMENT);
    EXPECT_STREQ(value, "unchanged");
    pps::pps_decoder_pop(&decoder);
    ASSERT_EQ(pps::pps_decoder_push(&decoder, "b"), pps::PPS_DECODER_OK);
    EXPECT_EQ(pps::pps_decoder_get_string(&decoder, "msg", &value), pps::PPS_DECODER_OK);
    EXPECT_STREQ(value, "second");
    pps::pps_decoder_pop(&decoder);
    EXPECT_EQ(pps::pps_decoder_push(&decoder, "c"), pps::PPS_DECODER_NO_SUCH_ELEMENT);
    std::string empty;
    // Parsing again replaces the objects of the earlier text, so even a push without a name finds
    // nothing.
    pps::pps_decoder_parse_pps_str(&decoder, empty.data());
    EXPECT_EQ(pps::pps_decoder_push(&decoder, nullptr), pps::PPS_DECODER_NO_SUCH_ELEMENT);
    pps::pps_decoder_cleanup(&decoder);
}

TEST(PpsEncoder, EncodesStringAttributesAndRefusesOnesThatWouldBreakTheLines) {
    pps::pps_encoder_t encoder;
    pps::pps_encoder_initialize(&encoder, false);
    EXPECT_EQ(pps::pps_encoder_add_string(&encoder, "msg", "invoke"), pps::PPS_ENCODER_OK);
    EXPECT_EQ(pps::pps_encoder_add_string(&encoder, "dat", "http://example.org/?a=b:c"), pps::PPS_ENCODER_OK);
    const std::string expected = "msg::invoke\ndat::http://example.org/?a=b:c\n";
    // Must hold before the next line, which compares the buffer's characters with a std::string
    // and cannot do that with a null pointer.
    ASSERT_NE(pps::pps_encoder_buffer(&encoder), nullptr);
    EXPECT_EQ(pps::pps_encoder_buffer(&encoder), expected);
    EXPECT_EQ(pps::pps_encoder_length(&encoder), static_cast<int>(expected.size()));
    pps::pps_encoder_reset(&encoder);
    EXPECT_EQ(pps::pps_encoder_length(&encoder), 0);

    // The first value would smuggle in a second attribute line, msg::exit. The other rows have a
    // colon, nothing or a line end in the name; a colon in a value is fine, as shown above.
    for (auto [name, value] : {std::pair{"dat", "a\nmsg::exit"}, {"a:b", "x"}, {"", "x"}, {"a\n", "x"}}) {
        EXPECT_EQ(pps::pps_encoder_add_string(&encoder, name, value), pps::PPS_ENCODER_BAD_ARGUMENT);
        EXPECT_EQ(pps::pps_encoder_buffer(&encoder), nullptr);
        EXPECT_EQ(pps::pps_encoder_length(&encoder), 0);
        // A refused attribute leaves the encoder without a buffer until it is reset, so every row
        // needs this to be judged by itself.
        pps::pps_encoder_reset(&encoder);
    }
    EXPECT_STREQ(pps::pps_encoder_buffer(&encoder), "");
    pps::pps_encoder_cleanup(&encoder);
}

}  // namespace
