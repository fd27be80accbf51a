// The player's settings, their record store "gamesett", the first-run check and the language
// operations of the engine.

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/career/EngineThread.h"
#include "engine/career/SavedRecords.h"
#include "engine/career/SettingsRecord.h"
#include "engine/loop/AppEngine.h"
#include "media/MediaManager.h"
#include "runtime/device/PPSImplementation.h"
#include "runtime/lang/String.h"
#include "sdk/SDKTextUtils.h"
#include "sdk/SDKUtils.h"

namespace {

constexpr const char* SETTINGS_STORE = "gamesett";
constexpr const char* LOCALE_OBJECT = "/pps/services/confstr/_CS_LOCALE";
constexpr int LOCALE_BUFFER_BYTES = 500;

// The system locales the game knows, in the order of their language index (1 to 14).
constexpr const char* LOCALES[] = {"en_US", "en_GB", "fr_FR", "it_IT", "de_DE", "es_ES", "nl_NL",
                                   "pt_BR", "ja_JP", "zh_TW", "zh_CN", "th_TH", "ar_AR", "ko_KR"};

// The key of each system language (index 1 to 13) and the text id of the prompt offering it; the
// key stands as text 531 of the language itself. Index 0 and 14 (none) have no prompt.
constexpr struct {
    const char* key;
    int prompt;
} LANGUAGE_PROMPTS[] = {{nullptr, -1},        {"LANGUAGE_EN", 532}, {"LANGUAGE_UK", 532},
                        {"LANGUAGE_FR", 533}, {"LANGUAGE_IT", 534}, {"LANGUAGE_DE", 535},
                        {"LANGUAGE_ES", 536}, {"LANGUAGE_NL", 537}, {"LANGUAGE_BR", 538},
                        {"LANGUAGE_JA", 539}, {"LANGUAGE_TC", 540}, {"LANGUAGE_SC", 541},
                        {"LANGUAGE_TH", 542}, {"LANGUAGE_AR", 543}};
constexpr int TEXT_LANGUAGE_KEY = 531;
constexpr int TEXT_DISTANCE_UNIT = 466;

// The language index of a locale text (exact match), 0 for any other text.
int languageOfLocale(const std::string& locale) {
    for (int i = 0; i < static_cast<int>(std::size(LOCALES)); ++i) {
        if (locale == LOCALES[i]) return i + 1;
    }
    return 0;
}

}  // namespace

// ---- Setters ----

void AppEngine::setSoundVolume(float volume) {
    {
        std::lock_guard<std::mutex> lock(m_savedStateMutex);
        m_soundVolume = volume;
    }
    if (m_mediaManager) m_mediaManager->setSFXVolume(volume);
}

void AppEngine::setMusicVolume(float volume) {
    {
        std::lock_guard<std::mutex> lock(m_savedStateMutex);
        m_musicVolume = volume;
    }
    if (m_mediaManager) m_mediaManager->setMusicVolume(volume);
}

void AppEngine::setVibrationEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_vibrationEnabled = enabled;
}

void AppEngine::setCarMarkersEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_carMarkersEnabled = enabled;
}

void AppEngine::setUnitsMiles(bool miles) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_unitsMiles = miles;
}

void AppEngine::setNoticeShown(bool shown) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_noticeShown = shown;
}

void AppEngine::setCallToActionCount(int count) {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    m_callToActionCount = count;
}

// ---- The "gamesett" record ----

SettingsRecord AppEngine::settingsSnapshot() {
    std::lock_guard<std::mutex> lock(m_savedStateMutex);
    SettingsRecord record;
    record.soundVolume = m_soundVolume;
    record.musicVolume = m_musicVolume;
    record.vibration = m_vibrationEnabled;
    record.carMarkers = m_carMarkersEnabled;
    record.unitsMiles = m_unitsMiles;
    record.noticeShown = m_noticeShown;
    record.callToActionCount = m_callToActionCount;
    return record;
}

midp::array<signed char> AppEngine::settingsRecord() {
    return settingsSnapshot().encode();
}

// The fields read before a refused one stay in force, as the record layer decodes them; the
// volumes reach the media manager through their setters.
bool AppEngine::applySettingsRecord(const midp::array<signed char>& bytes, int* repairs,
                                    std::string* refused) {
    SettingsRecord record = settingsSnapshot();
    const bool accepted = record.decode(bytes, repairs, refused);
    setSoundVolume(record.soundVolume);
    setMusicVolume(record.musicVolume);
    setVibrationEnabled(record.vibration);
    setCarMarkersEnabled(record.carMarkers);
    setUnitsMiles(record.unitsMiles);
    setNoticeShown(record.noticeShown);
    setCallToActionCount(record.callToActionCount);
    return accepted;
}

bool AppEngine::saveRMSAppSettings() {
    return m_stores->save(StoreSaves::SETTINGS);
}

void AppEngine::loadRMSAppSettings() {
    // A save in progress ends first.
    m_stores->awaitWriter(StoreSaves::SETTINGS);
    midp::array<signed char> record;
    int records = -1;
    std::string refused;
    int repairs = 0;
    bool accepted = false;
    if (SavedRecords::read(SETTINGS_STORE, record, &records)) {
        accepted = applySettingsRecord(record, &repairs, &refused);
    } else if (records == 0) {
        refused = "the store holds no record";
    }
    if (accepted) {
        // A mended record is written back as it is now.
        if (repairs > 0 && m_saver) m_saver->m_saveSettings.store(true, std::memory_order_release);
        m_stores->open(StoreSaves::SETTINGS);
        return;
    }
    if (m_saver) {
        m_saver->m_saveSettings.store(true, std::memory_order_release);
        m_saver->m_saveGameData.store(true, std::memory_order_release);
    }
    // A refused record's store is kept aside before the settings are saved over it; when it
    // cannot be, nothing is written over it this run.
    if (!refused.empty() &&
        !SavedRecords::keepRefused(SETTINGS_STORE, refused, "the settings are saved anew")) {
        m_stores->refuseWrites(StoreSaves::SETTINGS);
        return;
    }
    m_stores->open(StoreSaves::SETTINGS);
}

void AppEngine::resetRMSAppSettings() {
    setSoundVolume(0.7f);
    setMusicVolume(0.5f);
    setVibrationEnabled(true);
    setCarMarkersEnabled(true);
    setNoticeShown(false);
    setCallToActionCount(0);
    // The current language's distance unit decides: kilometres when it starts with "k".
    SDKStringIM unit = getString(TEXT_DISTANCE_UNIT);
    const int first = unit.m_stringData && unit.m_stringData->length() > 0
                          ? static_cast<unsigned short>(unit.m_stringData->charAt(0))
                          : 0;
    const bool kilometres = first == 'k' || first == 'K';
    setUnitsMiles(!kilometres);
}

bool AppEngine::isFirstLaunch() {
    // Nothing is written here: the stores are written once the start-up has loaded them, when the
    // tables that shape the career are there too.
    return !SavedRecords::exists(SETTINGS_STORE);
}

bool AppEngine::hasSaveFailed() const {
    return m_stores->failed(StoreSaves::SETTINGS) || gameDataSaveFailed();
}

// ---- Language ----

int AppEngine::getOSLanguage() {
    std::string locale = "undefined";
    midp::PPSImplementation::PPS_MSG_DATA* object =
        midp::PPSImplementation::CreatePPSMsgData(LOCALE_OBJECT, LOCALE_BUFFER_BYTES, true);
    if (object) {
        midp::PPSImplementation::ReadPPSMsgData(object);
        if (platform::pps::pps_decoder_push(&object->decoder, nullptr) == platform::pps::PPS_DECODER_OK) {
            const char* value = nullptr;
            if (platform::pps::pps_decoder_get_string(&object->decoder, "_CS_LOCALE", &value) ==
                    platform::pps::PPS_DECODER_OK &&
                value) {
                locale = value;
            }
            platform::pps::pps_decoder_pop(&object->decoder);
        }
        midp::PPSImplementation::ReleasePPSMsgData(object, true);
    }
    return languageOfLocale(locale);
}

int AppEngine::getMessageOnOSLanguage() {
    const int language = getOSLanguage();
    if (language < 1 || language >= static_cast<int>(std::size(LANGUAGE_PROMPTS))) return -1;
    SDKStringData key(LANGUAGE_PROMPTS[language].key);
    SDKStringIM loaded = getString(TEXT_LANGUAGE_KEY);
    return key.compareTo(loaded.m_stringData) == 0 ? -1 : LANGUAGE_PROMPTS[language].prompt;
}

void AppEngine::loadLanguageChunks(int language) {
    SDKUtils::setCurrentLanguage(language);
    SDKUtils::loadStringsChunk(1);
}

midp::String* AppEngine::getCurrentLanguageName() {
    char name[sizeof(SDKTextUtils::s_currentLanguageName) + 1] = {};
    std::memcpy(name, SDKTextUtils::s_currentLanguageName, sizeof(SDKTextUtils::s_currentLanguageName));
    return new midp::String(name);
}
