/*
 * Reads a saved store back into plain structs without the game's own code, and turns each refusal
 * into a result with a reason. readRecord strips and checks the container around the single
 * record, then decodeCareer or readSettings takes the fields in sequence through Bytes. A career
 * record carries no table sizes, so its lists are sized by the Shape that readShape takes from a
 * JSON file. The order of the reads is therefore the format itself: one field added, dropped or
 * moved shifts each one after it.
 */
#include "tests/game/StoreFile.h"

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

namespace storefile {

namespace {

constexpr uint32_t STORE_MAGIC = 0x56525374;  // "VRSt"
constexpr int STORE_VERSION = 1;
constexpr int CAREER_FORMAT = 58;
constexpr int SETTINGS_FORMAT = 58;
constexpr int HINTS = 10;
constexpr int SLOTS = 8;
constexpr size_t MAX_FILE = 1 << 24;

// The size limit of 16 MiB is tested after the whole file is in memory, so an oversized file
// returns false with `bytes` filled.
bool readFile(const std::string& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes.size() <= MAX_FILE;
}

// XOR comes before the multiplication, which wraps modulo 2^32 in unsigned arithmetic. Empty input
// gives the starting value.
uint32_t fnv1a(const unsigned char* data, size_t length) {
    uint32_t hash = 0x811C9DC5u;
    for (size_t i = 0; i < length; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// Big-endian fields; a read past the end sets `failed` and gives 0.
class Bytes {
public:
    // Holds a reference, so the vector must outlive the reader. `failed` stays set once raised,
    // which lets a caller read a long run of fields and test it once at the end.
    explicit Bytes(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    uint32_t u32() {
        uint32_t v = 0;
        // The shift binds tighter than the OR. Bytes 00 00 00 3A give 58. If the data ends midway,
        // the bytes already read keep their places: 01 02 and then the end give 0x01020000 with
        // `failed` set.
        for (int i = 0; i < 4; ++i) v = v << 8 | u8();
        return v;
    }
    int s32() { return static_cast<int32_t>(u32()); }
    int s8() { return static_cast<signed char>(u8()); }
    bool boolean() { return u8() != 0; }
    unsigned u8() {
        if (m_at >= m_bytes.size()) {
            failed = true;
            return 0;
        }
        return m_bytes[m_at++];
    }
    size_t left() const { return m_bytes.size() - m_at; }
    size_t at() const { return m_at; }
    bool failed = false;

private:
    const std::vector<unsigned char>& m_bytes;
    size_t m_at = 0;
};

// ---- a small JSON reader: objects, arrays, numbers, strings (without escapes), true, false, null

struct Json {
    // NONE stands both for null and for a key that is absent.
    enum Kind { NONE, NUMBER, STRING, BOOL, ARRAY, OBJECT } kind = NONE;
    double number = 0;
    bool boolean = false;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    // An absent key gives a shared empty value instead of inserting or throwing, so lookups can be
    // chained, as in doc["seeds"][seed], and tested once through `kind`.
    const Json& operator[](const std::string& key) const {
        static const Json none;
        auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
    int integer() const { return kind == NUMBER ? static_cast<int>(number) : 0; }
    // An item that is not a number becomes 0 and keeps its place, so positions still match the
    // source array.
    std::vector<int> integers() const {
        std::vector<int> out;
        for (const Json& item : items) out.push_back(item.integer());
        return out;
    }
};

class JsonParser {
public:
    explicit JsonParser(const std::string& text) : m_text(text) {}
    // Chooses the reader by the first character after white space. The depth limit bounds the
    // recursion through array() and object(). On false, `out` may be partly filled.
    bool parse(Json& out, int depth = 0) {
        skip();
        if (m_at >= m_text.size() || depth > 16) return false;
        const char c = m_text[m_at];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        // The opening quote is left in place because string() consumes it itself, whereas array()
        // and object() step over their own bracket.
        if (c == '"') {
            out.kind = Json::STRING;
            return string(out.text);
        }
        if (word("true") || word("false")) {
            out.kind = Json::BOOL;
            // word() has already moved past the match, so the two characters before m_at are "ue"
            // or "se".
            out.boolean = m_text[m_at - 1] == 'e' && m_text[m_at - 2] == 'u';  // "true", not "false"
            return true;
        }
        if (word("null")) return true;
        size_t used = 0;
        try {
            // stod throws when no number starts here or the value is out of range. `used` is the
            // length it took: for "12, 7" it is 2, which leaves the comma for the caller's
            // expect().
            out.number = std::stod(m_text.substr(m_at, 32), &used);
        } catch (...) {
            return false;
        }
        out.kind = Json::NUMBER;
        m_at += used;
        return true;
    }

private:
    void skip() {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at]))) ++m_at;
    }
    // Moves on only after a match, so parse() can try one word after another from the same place.
    // The position must lie within the text, or compare() throws.
    bool word(const char* w) {
        const std::string s(w);
        if (m_text.compare(m_at, s.size(), s) != 0) return false;
        m_at += s.size();
        return true;
    }
    // White space is skipped even when the character differs, but the differing character stays
    // unread for the next test.
    bool expect(char c) {
        skip();
        if (m_at >= m_text.size() || m_text[m_at] != c) return false;
        ++m_at;
        return true;
    }
    bool string(std::string& out) {
        if (!expect('"')) return false;
        const size_t end = m_text.find('"', m_at);
        if (end == std::string::npos) return false;
        out = m_text.substr(m_at, end - m_at);
        m_at = end + 1;
        return true;
    }
    // Each item is parsed in place at the back of the list. A comma must be followed by another
    // value, so "[1,]" is refused.
    bool array(Json& out, int depth) {
        out.kind = Json::ARRAY;
        ++m_at;
        if (expect(']')) return true;
        do {
            out.items.emplace_back();
            if (!parse(out.items.back(), depth + 1)) return false;
        } while (expect(','));
        return expect(']');
    }
    bool object(Json& out, int depth) {
        out.kind = Json::OBJECT;
        ++m_at;
        if (expect('}')) return true;
        do {
            std::string key;
            skip();
            // The short circuit matters: the key must be read before fields[key] creates the entry
            // that parse() fills.
            if (!string(key) || !expect(':') || !parse(out.fields[key], depth + 1)) return false;
        } while (expect(','));
        return expect('}');
    }

    const std::string& m_text;
    size_t m_at = 0;
};

bool readJson(const std::string& path, Json& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    return JsonParser(s).parse(out);
}

// Works on a copy and keeps whatever was decoded so far, so callers must look at `ok` before the
// other fields.
Career refused(Career career, const std::string& why) {
    career.ok = false;
    career.error = why;
    return career;
}

}  // namespace

// A negative entry marks no car, while 0 is a car like the others: {3, -1, 0} gives {3, 0}.
std::vector<int> Career::ownedCars() const {
    std::vector<int> out;
    for (int entry : owned) {
        if (entry >= 0) out.push_back(entry);
    }
    return out;
}

// The range tests run before the indexing, so an unknown sector or event, or a career with nothing
// decoded, gives false.
bool Career::isCleared(int sector, int event) const {
    return sector >= 0 && sector < static_cast<int>(cleared.size()) && event >= 0 &&
           event < static_cast<int>(cleared[sector].size()) && cleared[sector][event];
}

// The file is four 4-byte header fields, the record and a 4-byte checksum, so a 17-byte record
// makes a 37-byte file. `error` may be null. `record` can already be filled when the checksum is
// refused.
bool readRecord(const std::string& path, std::vector<unsigned char>& record, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes)) return fail("cannot be read");
    Bytes in(bytes);
    if (in.u32() != STORE_MAGIC) return fail("no store magic");
    if (in.s32() != STORE_VERSION) return fail("not store version 1");
    const int count = in.s32();
    if (in.failed || count != 1) return fail("not one record");
    const int length = in.s32();
    // The sign is tested before the cast, which would turn a negative length into a huge one. This
    // bound also keeps the copy below inside `bytes`.
    if (in.failed || length <= 0 || static_cast<size_t>(length) > in.left()) return fail("bad record length");
    record.assign(bytes.begin() + static_cast<long>(in.at()),
                  bytes.begin() + static_cast<long>(in.at()) + length);
    // Moves the reader over the record just copied, so that the next read is the checksum.
    for (int i = 0; i < length; ++i) in.u8();
    // `failed` is tested after the read, which catches a length that left fewer than four bytes
    // for the checksum.
    if (in.u32() != fnv1a(record.data(), record.size()) || in.failed) return fail("checksum mismatch");
    if (in.left() != 0) return fail("bytes after the record");
    return true;
}

// steps[sector][event] lists the number of steps for each slot. Cars, tracks and at least one
// sector are required; the other sizes read as 0 or empty when absent.
Shape readShape(const std::string& storesJson) {
    Shape shape;
    Json doc;
    if (!readJson(storesJson, doc)) return shape;
    const Json& s = doc["shape"];
    if (s.kind != Json::OBJECT) return shape;
    shape.format = s["format"].integer();
    for (const Json& sector : s["sectors"].items) {
        shape.steps.emplace_back();
        for (const Json& event : sector.items) shape.steps.back().push_back(event.integers());
    }
    shape.cars = s["cars"].integer();
    shape.tracks = s["tracks"].integer();
    shape.quickSlots = s["quick_slots"].integer();
    shape.driftEvents = s["drift_events"].integer();
    for (const Json& type : s["upgrade_items"].items) shape.upgradeItems.push_back(type.integers());
    shape.ok = shape.cars > 0 && shape.tracks > 0 && !shape.steps.empty();
    return shape;
}

SeedFacts readSeedFacts(const std::string& storesJson, const std::string& seed) {
    SeedFacts facts;
    Json doc;
    if (!readJson(storesJson, doc)) return facts;
    const Json& s = doc["seeds"][seed];
    if (s.kind != Json::OBJECT) return facts;
    facts.gameExists = s["game_exists"].boolean;
    facts.activeCar = s["active_car"].integer();
    facts.cash = s["cash"].integer();
    facts.stylePoints = s["style_points"].integer();
    facts.openingCount = s["opening_count"].integer();
    facts.owned = s["owned"].integers();
    for (const Json& pair : s["cleared"].items) {
        const std::vector<int> v = pair.integers();
        // An entry that does not hold exactly two values is left out.
        if (v.size() == 2) facts.cleared.emplace_back(v[0], v[1]);
    }
    facts.ok = true;
    return facts;
}

Career decodeCareer(const std::vector<unsigned char>& record, const Shape& shape) {
    Career c;
    if (!shape.ok) return refused(c, "no shape");
    Bytes in(record);
    if (in.s32() != CAREER_FORMAT) return refused(c, "not career format 58");
    c.gameExists = in.boolean();
    c.activeCar = in.s32();
    c.cash = in.s32();
    c.stylePoints = in.s32();
    c.quickRaceUnlockLevel = in.s32();
    c.raceInProgress = in.boolean();
    c.raceMode = in.s32();
    c.raceSector = in.s32();
    c.raceEvent = in.s32();
    c.openingCount = in.s8();
    c.hints.assign(HINTS, false);
    // Hints are stored last first: the first byte belongs to hint 9.
    for (int h = HINTS - 1; h >= 0; --h) c.hints[h] = in.boolean();
    // The sectors and events from the last down to the first.
    const size_t sectors = shape.steps.size();
    c.cleared.resize(sectors);
    c.shown.resize(sectors);
    // Counts the flags as they are read, for comparison with the total stored after them. One
    // sector with two events whose steps are {3, 2} and {1} gives 10 + 2 + 6 = 18.
    long flags = HINTS;
    for (size_t s = sectors; s-- > 0;) {
        const size_t events = shape.steps[s].size();
        c.cleared[s].assign(events, false);
        c.shown[s].resize(events);
        for (size_t e = events; e-- > 0;) {
            c.cleared[s][e] = in.boolean();
            c.shown[s][e].resize(SLOTS);
            ++flags;
            for (int slot = 0; slot < SLOTS; ++slot) {
                // A slot beyond the event's list has no steps and takes no bytes from the record.
                const int steps =
                    slot < static_cast<int>(shape.steps[s][e].size()) ? shape.steps[s][e][slot] : 0;
                for (int step = 0; step < steps; ++step) c.shown[s][e][slot].push_back(in.boolean());
                flags += steps;
            }
        }
    }
    // Stops a shape that disagrees with the record before the car fields are read from the wrong
    // place. An exhausted record reads as 0 here, which cannot match because the count starts at
    // 10.
    if (in.s32() != flags) return refused(c, "flag count is not " + std::to_string(flags));
    for (int car = 0; car < shape.cars; ++car) {
        c.owned.push_back(in.s32());
        c.colours.push_back(in.s32());
        // These two values are read and dropped to keep the reader in step; each car takes 17
        // bytes.
        in.boolean();  // suspension height set
        in.s32();      // suspension height
        c.forSale.push_back(in.s32());
    }
    for (int t = 0; t < shape.tracks; ++t) {
        TrackRecord r;
        r.bestLap = in.s32();
        r.bestRace = in.s32();
        r.bestStyle = in.s32();
        c.tracks.push_back(r);
    }
    for (int q = 0; q < shape.quickSlots; ++q) {
        QuickSlot slot;
        // Race comes before lap here, the reverse of the track records above.
        slot.bestRace = in.s32();
        slot.bestLap = in.s32();
        c.quickSlots.push_back(slot);
    }
    c.driftScores.assign(static_cast<size_t>(shape.driftEvents), 0);
    for (int d = shape.driftEvents - 1; d >= 0; --d) c.driftScores[d] = in.s32();
    c.levels.resize(shape.upgradeItems.size());
    for (size_t t = shape.upgradeItems.size(); t-- > 0;) {
        c.levels[t].assign(shape.upgradeItems[t].size(), std::vector<int>(static_cast<size_t>(shape.cars)));
        // Types, items and cars all run downwards, with the car changing fastest. For one type
        // with two items and three cars, the first value lands in [0][1][2] and the last in
        // [0][0][0].
        for (size_t g = shape.upgradeItems[t].size(); g-- > 0;) {
            for (int car = shape.cars - 1; car >= 0; --car) c.levels[t][g][car] = in.s32();
        }
    }
    // This one test covers all the reads above. With the next one it demands that the shape use up
    // the record exactly.
    if (in.failed) return refused(c, "record shorter than its shape");
    if (in.left() != 0) return refused(c, std::to_string(in.left()) + " bytes after the record's last field");
    c.ok = true;
    return c;
}

// Container errors are reported first; a JSON file that cannot be used shows up as "no shape" from
// decodeCareer.
Career readCareer(const std::string& path, const std::string& storesJson) {
    std::vector<unsigned char> record;
    std::string error;
    if (!readRecord(path, record, &error)) return refused(Career(), error);
    return decodeCareer(record, readShape(storesJson));
}

Settings readSettings(const std::string& path) {
    Settings s;
    std::vector<unsigned char> record;
    if (!readRecord(path, record, &s.error)) return s;
    Bytes in(record);
    if (in.s32() != SETTINGS_FORMAT) {
        s.error = path + ": not settings format 58";
        return s;
    }
    // The four bytes are the float's bit pattern, not a number to convert: 0x3F800000 gives 1.0.
    s.soundVolume = std::bit_cast<float>(in.u32());
    s.musicVolume = std::bit_cast<float>(in.u32());
    s.vibration = in.boolean();
    s.carMarkers = in.boolean();
    s.unitsMiles = in.boolean();
    s.noticeShown = in.boolean();
    s.callToActionCount = in.s8();
    // The length must fit exactly: 4 for the format, 8 for the volumes, 4 for the switches and 1
    // for the counter make 17.
    s.ok = !in.failed && in.left() == 0;
    if (!s.ok) s.error = path + ": settings record of " + std::to_string(record.size()) + " bytes, not 17";
    return s;
}

}  // namespace storefile
