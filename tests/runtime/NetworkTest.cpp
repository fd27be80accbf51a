/*
 * Checks the online service's request building and settings file, the reply text helpers, and the
 * multiplayer packet handling. Request builders read the settings shared by the whole process and
 * return an allocated string, or null when they refuse. Packet tests feed raw bytes to
 * processNetworkData and then look at the global nw_ arrays, which the fixture resets before each
 * test. No test here waits for a remote host's answer.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/net/Multiplayer.h"
#include "runtime/net/OnlineService.h"
#include "runtime/net/ServiceSettings.h"

namespace {

// Takes ownership of a returned buffer, which must come from new[], and copies it into a string. A
// null pointer becomes "(null)", the text the tests compare with to recognise a refusal.
std::string take(char* text) {
    std::string s = text ? text : "(null)";
    delete[] text;
    return s;
}

// The settings are one object for the whole process, so they are saved before being overwritten
// and put back after each test, including tests that replace them altogether.
class OnlineService : public ::testing::Test {
protected:
    void SetUp() override {
        saved = net::serviceSettings();
        net::serviceSettings().credential = "dGVzdDp0ZXN0";
        net::serviceSettings().accountId = "42";
        // The space is there to be encoded: the entitlement request must carry it as p%201.
        net::serviceSettings().productId = "p 1";
    }
    void TearDown() override { net::serviceSettings() = saved; }
    net::ServiceSettings saved;
};

TEST_F(OnlineService, BuildsTheThreeRequests) {
    // The whole text is compared, so the order of parameters, each header and the blank line that
    // ends the request are all fixed by these expectations.
    EXPECT_EQ(take(net::buildLogInRequest("a@b.c", "pw")),
              "GET /VantoAPI/ws/profile/1.0/users?email=a%40b.c&password=pw HTTP/1.0\r\n"
              "Authorization: Basic dGVzdDp0ZXN0\r\n"
              "Vanto-RequestorId: KQPL-VANTO\r\n\r\n");
    EXPECT_EQ(take(net::buildEntitlementRequest()),
              "POST /VantoAPI/ws/profile/1.0/users/42/entitlements?groupName=ZVTKESTRAVEIL360&status=ACTIVE"
              "&entitlementTag=KESTRAVEIL360_FIRSTSIGNIN&productId=p%201 HTTP/1.0\r\n"
              "Authorization: Basic dGVzdDp0ZXN0\r\n"
              "Vanto-RequestorId: KQPL-VANTO\r\n\r\n");
    EXPECT_EQ(take(net::buildStatsRequest("Ann", -5, false)),
              "PUT /VantoAPI/ws/game/1.0/zvtkl2-360/stats?periodType=INDEFINITE&user=Ann&updateType=ASSIGN"
              "&stats=CEFDBBDA_&statValue=-5 HTTP/1.0\r\n"
              "Authorization: Basic dGVzdDp0ZXN0\r\n"
              "Vanto-RequestorId: KQPL-VANTO\r\n\r\n");
}

// An & or = left as it is would start a further query parameter, so both must be percent-encoded;
// the & at the end of each expected text shows that the value stops there. A CR or LF would start
// a new header line, so either one makes the builder return null.
TEST_F(OnlineService, ReservedCharactersAreEncodedAndLineBreaksRefused) {
    struct Case {
        const char* email;
        const char* expectedQuery;  // null: refused
    } cases[] = {
        {"x&admin=1", "email=x%26admin%3D1&"},
        {"a b?c#d", "email=a%20b%3Fc%23d&"},
        {"ok\r\nX-Injected: 1", nullptr},
        {"ok\n", nullptr},
    };
    for (const Case& c : cases) {
        std::string request = take(net::buildLogInRequest(c.email, "pw"));
        if (c.expectedQuery)
            EXPECT_NE(request.find(c.expectedQuery), std::string::npos) << request;
        else
            EXPECT_EQ(request, "(null)") << c.email;
    }
    EXPECT_EQ(take(net::buildLogInRequest("a", "p\rq")), "(null)");
}

TEST_F(OnlineService, RequestsThatDoNotFitAreRefused) {
    // Fills the request to exactly 199 characters, which with the terminating NUL makes 200 bytes.
    // The letter e needs no encoding, so each one adds a single byte, and one more has to turn the
    // result into a refusal instead of a cut-off request.
    std::string fits(
        200 - 1 -
            std::strlen("GET /VantoAPI/ws/profile/1.0/users?email=&password=p HTTP/1.0\r\n"
                        "Authorization: Basic dGVzdDp0ZXN0\r\nVanto-RequestorId: KQPL-VANTO\r\n\r\n"),
        'e');
    EXPECT_NE(take(net::buildLogInRequest(fits.c_str(), "p")), "(null)");
    std::string tooLong = fits + "e";
    EXPECT_EQ(take(net::buildLogInRequest(tooLong.c_str(), "p")), "(null)");
    std::string name(400, 'n');
    EXPECT_EQ(take(net::buildStatsRequest(name.c_str(), 1, false)), "(null)");
}

TEST_F(OnlineService, NoCredentialNoRequest) {
    net::serviceSettings().credential.clear();
    EXPECT_EQ(take(net::buildLogInRequest("a", "b")), "(null)");
    EXPECT_EQ(authUser(const_cast<char*>("a"), const_cast<char*>("b")), -1);
    // The credential goes into a header line, so a line break in it is refused just as in an
    // argument, even for a request that takes no arguments.
    net::serviceSettings().credential = "a\r\nb";
    EXPECT_EQ(take(net::buildEntitlementRequest()), "(null)");
}

TEST_F(OnlineService, PrintedStatsLeaveTheCredentialOut) {
    char name[] = "Ann";
    // The global points into this function's own array, so it must be cleared before the function
    // returns; the last check also relies on it being null.
    displayName = name;
    testing::internal::CaptureStdout();
    EXPECT_EQ(setPlayerStats(nullptr, 0, 0, 7, nullptr), 0);
    std::string printed = testing::internal::GetCapturedStdout();
    displayName = nullptr;
    EXPECT_NE(printed.find("statValue=7"), std::string::npos);
    EXPECT_EQ(printed.find("dGVzdDp0ZXN0"), std::string::npos);
    EXPECT_EQ(setPlayerStats(nullptr, 0, 0, 7, nullptr), -1) << "no display name";
}

TEST(ServiceSettings, ReadsTheConfigurationFile) {
    std::string path = testing::TempDir() + "/service.conf";
    // Covers spaces around the equals sign or none, a comment after a value, and values that
    // contain = or a colon themselves. Only the first = separates key and value, so the credential
    // keeps its last character.
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(
        "# comment\ncredential = abc=\nserver = 10.0.0.2\nport=8080\naccount = 7 # id\n"
        "legal_host = https://legal.example.com:8443\n",
        f);
    std::fclose(f);
    net::ServiceSettings s;
    ASSERT_TRUE(net::loadServiceSettings(path.c_str(), s));
    EXPECT_EQ(s.credential, "abc=");
    EXPECT_EQ(s.serverAddress, 0x0A000002);
    EXPECT_EQ(s.port, 8080);
    EXPECT_EQ(s.accountId, "7");
    EXPECT_EQ(s.legalHost, "https://legal.example.com:8443");
    EXPECT_FALSE(s.refused);
    EXPECT_FALSE(net::loadServiceSettings((path + ".missing").c_str(), s));
}

// A named pipe in the file's place is refused without waiting for a writer, and a line longer than
// any setting is refused as it is read (the lines after it are read).
TEST(ServiceSettings, APipeOrAnOverlongLineIsRefusedInOneLine) {
    const std::string pipe = testing::TempDir() + "/service-pipe.conf";
    // mkfifo fails if the path exists, so a pipe left by an earlier run has to go first.
    std::remove(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    net::ServiceSettings s;
    testing::internal::CaptureStderr();
    // Loading runs on another thread so that a reader stuck on the pipe becomes a test failure and
    // not a test run that never ends.
    std::future<bool> loaded =
        std::async(std::launch::async, [&] { return net::loadServiceSettings(pipe.c_str(), s); });
    if (loaded.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the reader waits on the pipe";  // a hang guard: a writer frees it
        // With O_NONBLOCK this open succeeds only if a reader has the pipe open or is waiting to
        // open it, and otherwise fails at once. Opening and closing the write end gives a stuck
        // reader its end of file, so the get() below can return.
        const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
    }
    EXPECT_FALSE(loaded.get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              pipe + ": the service settings is a named pipe, not a file\n");
    std::remove(pipe.c_str());

    const std::string path = testing::TempDir() + "/service-long.conf";
    // The temporary stream is destroyed at the end of the statement, which writes the file out
    // before it is loaded. The first line is over a mebibyte long, far beyond the limit of 4096
    // bytes.
    std::ofstream(path) << "credential = " << std::string(1 << 20, 'a') << "\nport = 8080\n";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(net::loadServiceSettings(path.c_str(), s));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              path + ":1: line is longer than 4096 bytes, not a setting\n");
    // A refused line does not make loading return false: the call reports that the file was read,
    // and the refused flag carries the bad line.
    EXPECT_TRUE(s.refused);
    EXPECT_EQ(s.port, 8080);
}

// Each bad setting is refused in one line naming its key, and the settings then build no request.
TEST_F(OnlineService, BadSettingsAreRefusedAndNoRequestIsBuilt) {
    const std::string path = testing::TempDir() + "/service-bad.conf";
    struct Case {
        const char* line;
        const char* printed;  // after "<path>:2: "
    } cases[] = {
        {"port = 0", "key \"port\" needs a port from 1 to 65535\n"},
        {"port = 65536", "key \"port\" needs a port from 1 to 65535\n"},
        {"port = 80x", "key \"port\" needs a port from 1 to 65535\n"},
        {"port = 99999999999", "key \"port\" needs a port from 1 to 65535\n"},
        {"server = 10.0.0", "key \"server\" needs an IPv4 address such as 127.0.0.1\n"},
        {"server = example.org", "key \"server\" needs an IPv4 address such as 127.0.0.1\n"},
        {"credentials = abc",
         "key \"credentials\" is unknown (credential, server, port, account, product, legal_host)\n"},
        {"port 80", "line \"port 80\" is not a key = value setting\n"},
    };
    for (const Case& c : cases) {
        // The bad line is the second of three, which gives the :2: in the message, and the good
        // port after it shows that reading goes on.
        std::ofstream(path) << "credential = abc=\n" << c.line << "\nport = 8080\n";
        // A new object for each case, so that a refused flag from the case before cannot make this
        // one pass.
        net::ServiceSettings loaded;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(net::loadServiceSettings(path.c_str(), loaded));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), path + ":2: " + c.printed) << c.line;
        EXPECT_TRUE(loaded.refused) << c.line;
        EXPECT_EQ(loaded.port, 8080) << "the good lines are read";
        // The loaded settings do hold a credential, so the null request comes from the refused
        // flag and not from a missing credential.
        net::serviceSettings() = loaded;
        EXPECT_EQ(take(net::buildLogInRequest("a", "b")), "(null)") << c.line;
    }
}

TEST(ReplyText, GetValueAndIndexHelpers) {
    // The value lies between the > after the key and the next <. Without a closing < or without
    // the key the result is null.
    char reply[] = "ab key>42<";
    char key[] = "key";
    EXPECT_EQ(take(getValue(reply, key)), "42");
    char noClose[] = "ab key 42";
    EXPECT_EQ(take(getValue(noClose, key)), "(null)");
    char missing[] = "zzz";
    EXPECT_EQ(take(getValue(reply, missing)), "(null)");
    EXPECT_EQ(take(getValue(nullptr, key)), "(null)");

    char text[] = "abcabc";
    char c[] = "c", empty[] = "", z[] = "z";
    // The search starts at the given index, so the c at 2 is passed over and the one at 5 found.
    // An empty pattern matches at the start index itself.
    EXPECT_EQ(my_indexOf(text, c, 3), 5);
    EXPECT_EQ(my_indexOf(text, empty, 2), 2);
    EXPECT_EQ(my_indexOf(text, c, 6), -1) << "at the terminating NUL";
    EXPECT_EQ(my_indexOf(text, c, 100), -1) << "past the end";
    EXPECT_EQ(my_indexOf(text, z, 0), -1);
    EXPECT_EQ(my_indexOf(nullptr, c, 0), -1);
    // The end index is exclusive: 1 to 4 takes characters 1, 2 and 3.
    EXPECT_EQ(take(my_substring(text, 1, 4)), "bca");
}

// Big-endian packet bytes.
struct Packet {
    std::vector<signed char> bytes;
    Packet& u8(int v) {
        bytes.push_back(static_cast<signed char>(v));
        return *this;
    }
    Packet& i32(int v) {
        // Highest byte first: 100 is appended as 00 00 00 64.
        for (int s = 24; s >= 0; s -= 8) u8((v >> s) & 0xFF);
        return *this;
    }
    Packet& i64(long long v) {
        for (int s = 56; s >= 0; s -= 8) u8(static_cast<int>((v >> s) & 0xFF));
        return *this;
    }
    // One car's state in 27 bytes: four 4-byte numbers, an 8-byte time and three single bytes. The
    // four numbers differ by one so that swapped fields show up. The last three are laps, flags
    // and animation; 200 and -2 tell an unsigned read from a signed one.
    Packet& state(int pos, long long time) {
        return i32(pos).i32(pos + 1).i32(pos + 2).i32(pos + 3).i64(time).u8(200).u8(-2).u8(5);
    }
    void send(int sender = 0) const {
        processNetworkData(sender, bytes.data(), static_cast<int>(bytes.size()));
    }
};

class Multiplayer : public ::testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        // The state is global and outlives each test, so it is reset here; the capture keeps the
        // printed line out of the test output and checks it.
        UDP::reset();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "reset\r\n");
    }
};

TEST_F(Multiplayer, PositionUpdateOnlyOnTheLocalCar) {
    // The first call must change nothing, because nw_id does not yet name the local car. After it
    // is set to 0 the values go to slot 0, and a lap of -1 is stored as 255, its value as an
    // unsigned byte.
    sendPositionUpdate(1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(nw_positions[0], 0);
    EXPECT_FALSE(sendServerUpdates);
    nw_id = 0;
    sendPositionUpdate(1, 2, 3, 4, 5, 6, 7, -1);
    EXPECT_EQ(nw_positions[0], 1);
    EXPECT_EQ(nw_anims[0], 6);
    EXPECT_EQ(nw_timestamps[0], 7);
    EXPECT_EQ(nw_laps[0], 255);
    EXPECT_TRUE(sendServerUpdates);
}

TEST_F(Multiplayer, ReadyAndClock) {
    // The clock moves during sendReady, so the start time, 20010 ms ahead, is checked against
    // readings from before and after the call.
    long long before = currentTimeMillis();
    sendReady();
    long long after = currentTimeMillis();
    EXPECT_GE(next_race, before + 20010);
    EXPECT_LE(next_race, after + 20010);
    calibration = 1000000;
    EXPECT_GE(currentTimeMillis(), after + 1000000);
    // The calibration is added to each clock reading, so it is put back to keep later readings
    // unshifted.
    calibration = 0;
}

TEST_F(Multiplayer, PlayerStateOnTheServer) {
    Packet p;
    p.u8(3).u8(2).state(100, 55);
    p.send();
    EXPECT_EQ(nw_positions[2], 0) << "only the server takes type 3";
    server = true;
    p.send();
    EXPECT_EQ(nw_positions[2], 100);
    EXPECT_EQ(nw_speeds[2], 101);
    EXPECT_EQ(nw_timestamps[2], 55);
    EXPECT_EQ(nw_laps[2], 200);
    EXPECT_EQ(nw_flags[2], -2);
    EXPECT_EQ(nw_anims[2], 5);

    Packet badIndex;
    // Slots run from 0 to 7, so index 8 is the first one out of range.
    badIndex.u8(3).u8(8).state(9, 9);
    badIndex.send();
    Packet shortPacket = p;
    // Changes the highest byte of the position, so that accepting the packet would visibly
    // overwrite 100; the next line then makes it one byte too short.
    shortPacket.bytes[2] = 0x7F;
    shortPacket.bytes.pop_back();
    shortPacket.send();
    EXPECT_EQ(nw_positions[2], 100) << "short packets are ignored";
}

TEST_F(Multiplayer, AllStatesKeepOnlyNewerSamples) {
    nw_timestamps[3] = 1000;
    nw_positions[3] = 77;
    Packet p;
    p.u8(4);
    // Car 3 is sent with time 999 against a stored 1000 and must be skipped, while the other
    // records of the same packet are still applied. The size is 1 + 8 * 27 = 217 bytes.
    for (int k = 0; k < 8; ++k) p.state(10 * k, k == 3 ? 999 : 2000);
    ASSERT_EQ(p.bytes.size(), 217u);
    p.send();
    EXPECT_EQ(nw_positions[3], 77) << "an older sample changes nothing";
    EXPECT_EQ(nw_timestamps2[3], 0);
    EXPECT_EQ(nw_positions[4], 40);
    EXPECT_EQ(nw_timestamps[4], 2000);

    // Byte 23 of a record is the lowest byte of its time, after 16 bytes of numbers and 7 higher
    // time bytes. 2000 is 0x7D0, so 0xD1 there makes 2001.
    p.bytes[1 + 27 * 4 + 23] = static_cast<signed char>(0xD1);  // record 4 at 2001
    // Differs from the 40 in the packet, which proves that the second array receives the stored
    // sample and not the incoming one.
    nw_positions[4] = 41;
    p.send();
    EXPECT_EQ(nw_positions2[4], 41) << "the previous sample is kept for extrapolation";
    EXPECT_EQ(nw_timestamps2[4], 2000);
}

TEST_F(Multiplayer, JoinsFillFreeSlotsOnce) {
    server = true;
    Packet join;
    join.u8(5);
    // The sender's address identifies a player, so joining twice takes one slot. Joins start at
    // slot 1, which leaves seven: of the ten new senders below only six still get in.
    join.send(1111);
    join.send(1111);
    EXPECT_EQ(nw_opponents, 1);
    EXPECT_EQ(host_addrs[1], 1111);
    for (int s = 0; s < 10; ++s) join.send(2000 + s);
    EXPECT_EQ(nw_opponents, 7) << "seven slots at most";
}

TEST_F(Multiplayer, RaceSetUpIsCheckedBeforeUse) {
    // The packet has 11 leading bytes, for type, time, track and opponents, and then 9 for each of
    // 8 cars: 11 + 72 = 83.
    auto setup = [](int track, int opponents) {
        Packet p;
        p.u8(6).i64(123456).u8(track).u8(opponents);
        for (int k = 0; k < 8; ++k) p.u8(k).u8(0x11).u8(0x22).u8(0x33).u8(1).u8(2).u8(3).u8(4).u8(5);
        return p;
    };
    Packet good = setup(4, 3);
    ASSERT_EQ(good.bytes.size(), 83u);
    good.send();
    EXPECT_EQ(next_race, 123456);
    EXPECT_EQ(next_track, 4);
    EXPECT_EQ(nw_opponents, 3);
    EXPECT_EQ(nw_appearances[7], 7);
    // Three colour bytes arrive, and the top byte is filled with 0xFF.
    EXPECT_EQ(static_cast<unsigned>(nw_colors[2]), 0xFF112233u);
    EXPECT_EQ(nw_susheights[5], 5);

    // A refused packet must leave the values of the good one in place. Eight opponents are one
    // more than the seven slots allow, and the negative numbers travel as single signed bytes.
    for (auto [track, opponents] : {std::pair{4, 8}, std::pair{4, -1}, std::pair{-3, 2}}) {
        setup(track, opponents).send();
        EXPECT_EQ(nw_opponents, 3);
        EXPECT_EQ(next_track, 4);
    }
    Packet truncated = setup(5, 2);
    truncated.bytes.resize(82);
    truncated.send();
    EXPECT_EQ(next_track, 4);
}

TEST_F(Multiplayer, ConfirmationAndUnknownTypes) {
    Packet confirm;
    confirm.u8(7).u8(6);
    confirm.send();
    EXPECT_EQ(nw_confirmed[6], 1);
    Packet outOfRange;
    // As a signed byte this index is -1, which must not be used to reach in front of the array.
    outOfRange.u8(7).u8(-1);
    outOfRange.send();
    Packet unknown;
    unknown.u8(9).u8(1);
    unknown.send();
    processNetworkData(0, nullptr, 5);
    // The unknown packet carried a 1 as its second byte, so this shows that it was not taken for a
    // confirmation of car 1.
    EXPECT_EQ(nw_confirmed[1], 0);
}

TEST_F(Multiplayer, ServerLoopEndsWhenDisabled) {
    server = true;
    nw_opponents = 2;
    std::thread loop([] { PosixThreadMainRoutine2(nullptr); });
    while (!enableServerThread) std::this_thread::yield();
    // Cleared only once the flag has been seen set. Clearing it before the loop has started could
    // be undone by the loop's own start, and join would then wait forever.
    enableServerThread = false;
    loop.join();
    // Called on the test's own thread, so it has to return by itself for the test to end.
    EXPECT_EQ(PosixThreadMainRoutine(nullptr), nullptr);
}

}  // namespace
