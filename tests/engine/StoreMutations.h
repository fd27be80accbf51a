#pragma once

// Changes of a saved store file that a start must survive, as rows: a record one byte longer or
// shorter with a correct checksum, an older or newer format, the store files' other forms, the
// other store's bytes, an empty record before the real one, no record at all, bit flips and cuts.
// Each row says what a start must come to: what was saved, or a new start with the changed file
// kept aside byte for byte. The engine's table runs them in process, the game's journeys on the
// program.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "framework/MathExt.h"
#include "runtime/rms/RecordStore.h"

namespace storemutations {

using Bytes = std::vector<unsigned char>;
using Records = std::vector<Bytes>;

// A store file in the legacy form: no magic, no version, no checksums.
constexpr int LEGACY = -1;

inline void putInt(Bytes& out, int value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// A record store file as the store layer's format describes it (version 1 or more: a checksum
// after each non-empty record; 0: none; LEGACY: neither magic nor version).
inline Bytes storeFile(const Records& records, int version = midp::RecordStore::FORMAT_VERSION) {
    Bytes file;
    if (version != LEGACY) {
        putInt(file, midp::RecordStore::MAGIC);
        putInt(file, version);
    }
    putInt(file, static_cast<int>(records.size()));
    for (const Bytes& record : records) {
        putInt(file, static_cast<int>(record.size()));
        file.insert(file.end(), record.begin(), record.end());
        if (version >= 1 && !record.empty())
            putInt(file, MathExt::fnv1(record.data(), static_cast<int>(record.size()), true));
    }
    return file;
}

inline Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void putFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

enum Store { GAME_DATA, SETTINGS };
inline const char* const kStoreNames[] = {"gamedata", "gamesett"};

// What a start must come to.
enum Outcome {
    BACK,    // what was saved (the career; the settings)
    KEPT,    // a new career or new settings, the changed file kept aside byte for byte
    EITHER,  // one of the two (bit flips and cuts: which one depends on where they fall)
};
inline const char* const kOutcomeNames[] = {"back", "kept aside", "either"};

// The saved stores the rows change: each store's record and its whole file.
struct Saved {
    Bytes career, settings;
    Bytes careerFile, settingsFile;
    const Bytes& record(Store s) const { return s == GAME_DATA ? career : settings; }
    const Bytes& file(Store s) const { return s == GAME_DATA ? careerFile : settingsFile; }
};

struct Row {
    std::string name;  // "<store>: <change>"
    Store store;
    std::function<Bytes(const Saved&)> file;  // the changed file of the store
    Outcome outcome;
};

inline Bytes withFormat(Bytes record, int format) {
    record[3] = static_cast<unsigned char>(format);
    return record;
}

inline Bytes flipped(Bytes file, size_t at) {
    file[at] ^= static_cast<unsigned char>(1u << (at % 8));
    return file;
}

inline Bytes cut(const Bytes& file, size_t length) {
    return Bytes(file.begin(), file.begin() + static_cast<long>(length));
}

// The changes a player's store has been seen with, for both stores.
inline std::vector<Row> namedRows() {
    std::vector<Row> rows;
    for (Store s : {GAME_DATA, SETTINGS}) {
        const std::string store = kStoreNames[s];
        const Store other = s == GAME_DATA ? SETTINGS : GAME_DATA;
        auto row = [&](const std::string& name, std::function<Bytes(const Saved&)> file, Outcome outcome) {
            rows.push_back({store + ": " + name, s, std::move(file), outcome});
        };
        auto changedRecord = [s](std::function<void(Bytes&)> change) {
            return [s, change](const Saved& v) {
                Bytes record = v.record(s);
                change(record);
                return storeFile({record});
            };
        };
        row(
            "as saved", [s](const Saved& v) { return v.file(s); }, BACK);
        row("format 57", changedRecord([](Bytes& r) { r = withFormat(r, 57); }), BACK);
        row("format 59", changedRecord([](Bytes& r) { r = withFormat(r, 59); }), BACK);
        row(
            "store file without checksums", [s](const Saved& v) { return storeFile({v.record(s)}, 0); },
            BACK);
        row(
            "store file of the legacy form", [s](const Saved& v) { return storeFile({v.record(s)}, LEGACY); },
            BACK);
        row(
            "a second record after it",
            [s](const Saved& v) {
                return storeFile({v.record(s), {1, 2, 3}});
            },
            BACK);
        row(
            "a byte after the last record",
            [s](const Saved& v) {
                Bytes file = v.file(s);
                file.push_back(0);
                return file;
            },
            BACK);
        row("format 56", changedRecord([](Bytes& r) { r = withFormat(r, 56); }), KEPT);
        row("one byte appended, checksum right", changedRecord([](Bytes& r) { r.push_back(0); }), KEPT);
        row("one byte short, checksum right", changedRecord([](Bytes& r) { r.pop_back(); }), KEPT);
        row(
            "the other store's file", [other](const Saved& v) { return v.file(other); }, KEPT);
        row(
            "an empty record before it",
            [s](const Saved& v) {
                return storeFile({{}, v.record(s)});
            },
            KEPT);
        row(
            "no record", [](const Saved&) { return storeFile({}); }, KEPT);
        row(
            "an empty file", [](const Saved&) { return Bytes{}; }, KEPT);
        row(
            "the checksum off", [s](const Saved& v) { return flipped(v.file(s), v.file(s).size() - 1); },
            KEPT);
        row(
            "cut to half", [s](const Saved& v) { return cut(v.file(s), v.file(s).size() / 2); }, KEPT);
    }
    return rows;
}

// One-bit flips and cuts of both store files: at a fixed sample of places, or (all) at every byte
// and every length of the settings file and of the career file's first and last 128 bytes (the
// store header, the record's scalars and flags, its last values and checksum), and every 61st
// byte between.
inline std::vector<Row> flipAndCutRows(const Saved& saved, bool all) {
    std::vector<Row> rows;
    for (Store s : {GAME_DATA, SETTINGS}) {
        const size_t size = saved.file(s).size();
        std::vector<size_t> at;
        if (all) {
            for (size_t i = 0; i < size; ++i)
                if (i < 128 || i + 128 >= size || i % 61 == 0) at.push_back(i);
        } else {
            // The magic, the version, the count, the record's length, its format, its first
            // value, its middle and its checksum.
            at = {0, 7, 11, 15, 19, 20, size / 2, size - 2};
        }
        const std::string store = kStoreNames[s];
        for (size_t i : at) {
            rows.push_back({store + ": bit flip at byte " + std::to_string(i), s,
                            [s, i](const Saved& v) { return flipped(v.file(s), i); }, EITHER});
            rows.push_back({store + ": cut to " + std::to_string(i) + " bytes", s,
                            [s, i](const Saved& v) { return cut(v.file(s), i); }, EITHER});
        }
    }
    return rows;
}

// VOSKET_STORE_ROWS: "all" for every row; a list of row names separated by "|" for those; unset
// or empty for the caller's sample.
inline std::vector<std::string> chosenRowNames(bool* all) {
    const char* rows = std::getenv("VOSKET_STORE_ROWS");
    *all = rows != nullptr && std::string(rows) == "all";
    std::vector<std::string> names;
    if (rows == nullptr || *all) return names;
    std::string list = rows;
    for (size_t from = 0; from <= list.size();) {
        const size_t bar = std::min(list.find('|', from), list.size());
        if (bar > from) names.push_back(list.substr(from, bar - from));
        from = bar + 1;
    }
    return names;
}

}  // namespace storemutations
