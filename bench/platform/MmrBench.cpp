// The multimedia renderer's GStreamer backend: the time from an input attach to a known duration
// for a generated music track (the attach prerolls and queries it), against reading the file's
// bytes; and decoding a title-card video headless into memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/mmr/Mmr.h"
#include "platform/pps/Pps.h"
#include "tests/support/TempDir.h"

using namespace platform::mmr;

namespace {

const std::string kTrack = std::string(VOSKET_RESPACK_DIR) + "/media/bgm_lowtide_harbour_lights.mp3";
const std::string kVideo = std::string(VOSKET_RESPACK_DIR) + "/media/Movie01.m4v";

// A GStreamer connection with the fake audio sink, publishing under a folder of its own.
mmr_connection_t* connection() {
    static mmr_connection_t* made = [] {
        static testsupport::TempDir folder("mmr-bench");  // removed at exit
        if (folder.made()) platform::pps::setRoot(folder.path());
        Settings settings;
        settings.backend = Backend::GStreamer;
        settings.audioSink = AudioSink::Fake;
        configure(settings);
        return mmr_connect(nullptr);
    }();
    return made;
}

void BM_AttachToKnownDuration(benchmark::State& state) {
    mmr_context_t* context = mmr_context_create(connection(), "bench", 0, 0777);
    for (auto _ : state) {
        if (mmr_input_attach(context, kTrack.c_str(), "track") != 0) state.SkipWithError("attach failed");
        mmr_input_detach(context);
    }
    mmr_context_destroy(context);
}
BENCHMARK(BM_AttachToKnownDuration)->Unit(benchmark::kMillisecond);

void BM_ReadTrackBytes(benchmark::State& state) {
    std::vector<char> bytes(std::filesystem::file_size(kTrack));
    for (auto _ : state) {
        std::ifstream file(kTrack, std::ios::binary);
        file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadTrackBytes)->Unit(benchmark::kMillisecond);

// One second of a title card decoded at 1024 x 600 RGBA into memory (real time: the pipeline
// plays on its clock; the process CPU time is the decoding's cost).
void BM_DecodeVideoHeadlessOneSecond(benchmark::State& state) {
    mmr_context_t* context = mmr_context_create(connection(), "benchvideo", 0, 0777);
    mmr_output_attach(
        context, "screen:?wingrp=groupZVTQ&dstx=0&dsty=0&dstw=1024&dsth=600&zorder=9&initflags=invisible",
        "video");
    for (auto _ : state) {
        mmr_input_attach(context, kVideo.c_str(), "track");
        mmr_play(context);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        mmr_stop(context);
    }
    mmr_context_destroy(context);
}
BENCHMARK(BM_DecodeVideoHeadlessOneSecond)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->MeasureProcessCPUTime();

}  // namespace
