// The settings members, the "gamesett" record and the saver requests a refused record raises.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "engine/EngineThread.h"
#include "engine/SavedRecords.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/SteppedSleep.h"

namespace {

using Bytes = std::vector<unsigned char>;

midp::array<signed char> toArray(const Bytes& bytes) {
    midp::array<signed char> result(static_cast<int>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        result[static_cast<int>(i)] = static_cast<signed char>(bytes[i]);
    return result;
}

Bytes toBytes(const midp::array<signed char>& a) {
    return Bytes(a.elements(), a.elements() + a.length);
}

// What the settings hold, in record order.
struct Settings {
    float sound, music;
    bool vibration, markers, miles, notice;
    int callToAction;
    bool operator==(const Settings&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Settings& s) {
    return out << "{" << s.sound << ", " << s.music << ", " << s.vibration << s.markers << s.miles << s.notice
               << ", " << s.callToAction << "}";
}

const Settings kDefaults{0.7f, 0.7f, false, false, true, false, 0};

// The record bytes of a format number and the settings' fields.
Bytes record(int format, float sound, float music, Bytes tail) {
    Bytes bytes;
    for (uint32_t v :
         {static_cast<uint32_t>(format), std::bit_cast<uint32_t>(sound), std::bit_cast<uint32_t>(music)})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(v >> shift));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// An engine whose saver pauses until the test steps it, so the requests a load raises stay
// visible.
class SettingsStore : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_sleep.awaitPauses(1);
    }

    Settings settings() {
        AppEngine& e = engine();
        return {e.getSoundVolume(), e.getMusicVolume(), e.isVibrationEnabled(),  e.areCarMarkersEnabled(),
                e.areUnitsMiles(),  e.isNoticeShown(),  e.getCallToActionCount()};
    }
    Bytes stored() {
        midp::array<signed char> bytes;
        EXPECT_TRUE(SavedRecords::read("gamesett", bytes));
        return toBytes(bytes);
    }
    bool bothSavesRequested() {
        EngineThread* saver = engine().getSaver();
        return saver->m_saveSettings && saver->m_saveGameData;
    }

    SteppedSleep m_sleep;
};

TEST_F(SettingsStore, TheFirstRunRecordHoldsTheDefaults) {
    EXPECT_EQ(settings(), kDefaults);
    ASSERT_TRUE(engine().saveRMSAppSettings());
    EXPECT_EQ(stored(), (Bytes{0x00, 0x00, 0x00, 0x3A, 0x3F, 0x33, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x33, 0x00,
                               0x00, 0x01, 0x00, 0x00}));
}

TEST_F(SettingsStore, SettersSaveAndLoadBack) {
    engine().setSoundVolume(1.5f);
    engine().setMusicVolume(0.0f);
    engine().setVibrationEnabled(true);
    engine().setCarMarkersEnabled(true);
    engine().setUnitsMiles(false);
    engine().setNoticeShown(true);
    engine().setCallToActionCount(200);
    ASSERT_TRUE(engine().saveRMSAppSettings());
    EXPECT_EQ(stored(), record(58, 1.5f, 0.0f, {1, 1, 0, 1, 200}));

    engine().setSoundVolume(0.1f);
    engine().setCallToActionCount(3);
    engine().loadRMSAppSettings();
    EXPECT_EQ(settings(), (Settings{1.5f, 0.0f, true, true, false, true, -56}))
        << "a volume above 1 is kept; the count travels as one signed byte";
    EXPECT_FALSE(bothSavesRequested());
}

struct RecordCase {
    const char* name;
    Bytes bytes;        // record 1 of "gamesett"
    Settings expected;  // the settings after the load
    bool accepted;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

const RecordCase kRecordCases[] = {
    {"format 58", record(58, 0.25f, 1.0f, {1, 1, 0, 1, 5}), {0.25f, 1.0f, true, true, false, true, 5}, true},
    {"format 57",
     record(57, 0.25f, 1.0f, {0, 0, 1, 0, 0}),
     {0.25f, 1.0f, false, false, true, false, 0},
     true},
    {"format 59", record(59, 0.5f, 0.5f, {0, 0, 1, 0, 0}), {0.5f, 0.5f, false, false, true, false, 0}, true},
    {"flags true when not 0",
     record(58, 0.7f, 0.7f, {2, 0x80, 0, 0xFF, 0xFF}),
     {0.7f, 0.7f, true, true, false, true, -1},
     true},
    {"format 56", record(56, 0.25f, 1.0f, {1, 1, 0, 1, 5}), kDefaults, false},
    {"16 bytes: all but the count applied",
     record(58, 0.25f, 1.0f, {1, 1, 0, 1}),
     {0.25f, 1.0f, true, true, false, true, 0},
     false},
    {"18 bytes",
     record(58, 0.25f, 1.0f, {1, 1, 0, 1, 5, 0}),
     {0.25f, 1.0f, true, true, false, true, 5},
     false},
    {"ends inside the music volume",
     Bytes{0, 0, 0, 58, 0x3E, 0x80, 0, 0, 0x3F, 0x80},
     {0.25f, 0.7f, false, false, true, false, 0},
     false},
    {"sound volume not a number", record(58, kNaN, 1.0f, {1, 1, 0, 1, 5}), kDefaults, false},
    {"music volume infinite",
     record(58, 0.25f, kInf, {1, 1, 0, 1, 5}),
     {0.25f, 0.7f, false, false, true, false, 0},
     false},
    {"empty record", Bytes{}, kDefaults, false},
};

TEST_F(SettingsStore, RecordRules) {
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the defaults with no request pending.
        engine().setSoundVolume(0.7f);
        engine().setMusicVolume(0.7f);
        engine().setVibrationEnabled(false);
        engine().setCarMarkersEnabled(false);
        engine().setUnitsMiles(true);
        engine().setNoticeShown(false);
        engine().setCallToActionCount(0);
        engine().getSaver()->m_saveSettings = false;
        engine().getSaver()->m_saveGameData = false;
        midp::array<signed char> stored = toArray(c.bytes);
        ASSERT_TRUE(SavedRecords::write("gamesett", stored));

        testing::internal::CaptureStdout();
        engine().loadRMSAppSettings();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(settings(), c.expected);
        EXPECT_EQ(bothSavesRequested(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_EQ(printed.rfind("gamesett: ", 0), 0u) << printed;
        }
    }
}

TEST_F(SettingsStore, AMissingStoreRequestsBothSaves) {
    testing::internal::CaptureStdout();
    engine().loadRMSAppSettings();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a missing store is not damaged";
    EXPECT_EQ(settings(), kDefaults);
    EXPECT_TRUE(bothSavesRequested());
}

}  // namespace
