/*
 * Tests the records through which the program exchanges messages with other processes over PPS
 * objects. A record is created over an object that already exists, polled with HasPPSMsgDataInput,
 * filled by ReadPPSMsgData, parsed with its decoder and then released. The navigator's record also
 * carries an encoder, whose text is written to the record's descriptor. Messages to be received
 * are published from a forked child, and openCount shows that descriptors are closed again.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/pps/Pps.h"
#include "platform/pps/PpsTest.h"
#include "runtime/device/PPSImplementation.h"
#include "tests/support/PpsRootTest.h"

namespace pps = platform::pps;
using midp::PPSImplementation;
using Record = PPSImplementation::PPS_MSG_DATA;

namespace {

constexpr const char* kNavigator = "/pps/services/navigator/control";

class PPSRecords : public testsupport::PpsRootTest {
protected:
    // Another service publishes the object from a process of its own.
    static void publishFromOtherProcess(const char* path, const std::string& attributes) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, which skips destructors and exit handlers copied from
        // the test process, and reports publish's result as its exit status.
        if (child == 0) _exit(pps::publish(path, attributes) ? 0 : 1);
        int status = 0;
        // Waiting here means the object is published before the helper returns, so the caller can
        // test for input straight away.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // Reads the record as the frame loop does and returns the attribute's value ("<none>").
    static std::string readAttribute(Record* record, const char* attribute) {
        // The decoder works on what this read brought in, so it comes before the push.
        PPSImplementation::ReadPPSMsgData(record);
        std::string value = "<none>";
        if (pps::pps_decoder_push(&record->decoder, nullptr) == pps::PPS_DECODER_OK) {
            const char* text = nullptr;
            if (pps::pps_decoder_get_string(&record->decoder, attribute, &text) == pps::PPS_DECODER_OK)
                value = text;
            // Pops only what a successful push entered; value already holds its own copy of the
            // text.
            pps::pps_decoder_pop(&record->decoder);
        }
        return value;
    }
};

TEST_F(PPSRecords, AMissingObjectOpensAsNullAndLeavesNothingOpen) {
    EXPECT_EQ(PPSImplementation::CreatePPSMsgData(kNavigator, 500, true), nullptr);
    EXPECT_EQ(PPSImplementation::CreatePPSMsgData(kNavigator, 500, false), nullptr);
    EXPECT_FALSE(PPSImplementation::IsPPSMsgDataExist(kNavigator));
    EXPECT_EQ(pps::test::openCount(), 0);
    PPSImplementation::ReleasePPSMsgData(nullptr, true);

    // Publishing with no attributes is enough to make the object exist.
    ASSERT_TRUE(pps::publish(kNavigator, ""));
    EXPECT_TRUE(PPSImplementation::IsPPSMsgDataExist(kNavigator));
    EXPECT_EQ(pps::test::openCount(), 0);
    // Even for an existing object, a buffer size of 0 gives no record.
    EXPECT_EQ(PPSImplementation::CreatePPSMsgData(kNavigator, 0, true), nullptr);
}

TEST_F(PPSRecords, AReleasedOrNeverOpenedRecordHasNoDescriptor) {
    Record blank;
    EXPECT_EQ(blank.fd, -1);
    PPSImplementation::ReleasePPSMsgData(new Record(), true);  // nothing to close, nothing leaks

    ASSERT_TRUE(pps::publish(kNavigator, ""));
    Record* record = PPSImplementation::CreatePPSMsgData(kNavigator, 500, true);
    ASSERT_NE(record, nullptr);
    EXPECT_GE(record->fd, 0);
    EXPECT_EQ(record->bufferSize, 500);
    EXPECT_EQ(pps::test::openCount(), 1);
    PPSImplementation::ReleasePPSMsgData(record, true);
    EXPECT_EQ(pps::test::openCount(), 0);
}

TEST_F(PPSRecords, EachMessageFromAnotherProcessIsReportedOnceAndParses) {
    struct Case {
        const char* object;
        const char* attributes;
        const char* attribute;
        const char* value;
    };
    const Case cases[] = {
        {kNavigator, "msg::windowState\nid::\ndat::thumbnail\n", "dat", "thumbnail"},
        {kNavigator, "msg::windowState\ndat::fullscreen\n", "msg", "windowState"},
        {kNavigator, "msg::exit\n", "msg", "exit"},
        {"/pps/services/input/control", "msg::show\n", "msg", "show"},
        {"/pps/services/input/control", "msg::hide\n", "msg", "hide"},
        {"/pps/services/audio/devices/default", "path::/dev/snd/hdmi_mix\n", "path", "/dev/snd/hdmi_mix"},
        {"/pps/services/confstr/_CS_LOCALE", "_CS_LOCALE::de_DE\n", "_CS_LOCALE", "de_DE"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(pps::publish(c.object, ""));
        // kNavigator is compared by address, which works because the table stores that same
        // pointer. The navigator is opened for both directions, the others for reading.
        Record* record = PPSImplementation::CreatePPSMsgData(c.object, 500, c.object != kNavigator);
        ASSERT_NE(record, nullptr) << c.object;
        // The state present when the record was created does not count as input; the publish below
        // does.
        EXPECT_FALSE(PPSImplementation::HasPPSMsgDataInput(record)) << c.object;
        publishFromOtherProcess(c.object, c.attributes);
        EXPECT_TRUE(PPSImplementation::HasPPSMsgDataInput(record)) << c.attributes;
        EXPECT_EQ(readAttribute(record, c.attribute), c.value) << c.attributes;
        // Reading used up the message, so the same one is not reported twice.
        EXPECT_FALSE(PPSImplementation::HasPPSMsgDataInput(record)) << c.attributes;
        PPSImplementation::ReleasePPSMsgData(record, c.object != kNavigator);
    }
}

TEST_F(PPSRecords, TheNavigatorRecordDecodesAndEncodesAndItsOwnRequestsDoNotComeBack) {
    ASSERT_TRUE(pps::publish(kNavigator, ""));
    Record* navigator = PPSImplementation::CreatePPSMsgData(kNavigator, 500, false);
    ASSERT_NE(navigator, nullptr);
    EXPECT_FALSE(navigator->forReading);

    pps::pps_encoder_add_string(&navigator->encoder, "msg", "invoke");
    pps::pps_encoder_add_string(&navigator->encoder, "dat", "http://example.org/");
    const char* request = pps::pps_encoder_buffer(&navigator->encoder);
    ASSERT_NE(request, nullptr);
    int length = pps::pps_encoder_length(&navigator->encoder);
    EXPECT_EQ(pps::write(navigator->fd, request, static_cast<size_t>(length)), length);
    pps::pps_encoder_reset(&navigator->encoder);
    // The request went out through this record's own descriptor, so it is not reported back as
    // input.
    EXPECT_FALSE(PPSImplementation::HasPPSMsgDataInput(navigator));
    EXPECT_EQ(pps::requests(kNavigator), "@control\nmsg::invoke\ndat::http://example.org/\n");

    publishFromOtherProcess(kNavigator, "msg::exit\n");
    EXPECT_TRUE(PPSImplementation::HasPPSMsgDataInput(navigator));
    EXPECT_EQ(readAttribute(navigator, "msg"), "exit");
    PPSImplementation::ReleasePPSMsgData(navigator, false);
}

TEST_F(PPSRecords, ALongObjectIsCutAtOneByteLessThanTheBufferAndAFailedReadIsEmpty) {
    // With the 9 characters of "@control\n", 5 of "msg::" and the final newline, the object has
    // 715 bytes. The 500-byte buffer takes 499 of them and a terminator.
    ASSERT_TRUE(pps::publish("/pps/services/input/control", "msg::" + std::string(700, 'a') + "\n"));
    Record* record = PPSImplementation::CreatePPSMsgData("/pps/services/input/control", 500, true);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(PPSImplementation::ReadPPSMsgData(record), 499);
    EXPECT_EQ(record->buffer[499], '\0');
    EXPECT_EQ(std::strlen(record->buffer), 499u);
    EXPECT_EQ(std::string(record->buffer, 14), "@control\nmsg::");

    pps::test::failNext("read");
    // A failed read yields 0 and clears the old text, so the decoder finds no object instead of
    // parsing the previous message again.
    EXPECT_EQ(PPSImplementation::ReadPPSMsgData(record), 0);
    EXPECT_STREQ(record->buffer, "");
    EXPECT_EQ(pps::pps_decoder_push(&record->decoder, nullptr), pps::PPS_DECODER_NO_SUCH_ELEMENT);
    PPSImplementation::ReleasePPSMsgData(record, true);
}

}  // namespace
