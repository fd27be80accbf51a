#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

// The tablet's multimedia renderer, as its client library offers it: a connection, named contexts
// with outputs (audio, video window) and one input track each, and play, stop, seek and output
// parameters given as dictionaries.
//
// Every context publishes its PPS objects (platform/pps) for as long as it exists:
//   /pps/services/multimedia/renderer/context/<name>/state     "state::playing" while playing,
//                                                              "state::stopped" otherwise (also
//                                                              from creation and at end of stream)
//   /pps/services/multimedia/renderer/context/<name>/status    "position::<ms>" (while playing
//                                                              and after a seek)
//   /pps/services/multimedia/renderer/context/<name>/metadata  written by mmr_input_attach before
//                                                              it returns: "md_title_duration::<ms>"
//                                                              when the medium's length is known
// A context's objects are removed when it is destroyed.
//
// - mmr_input_attach prerolls the medium for at most a bounded time: a missing, undecodable or
//   stalled file fails the attach with an error record.
// - mmr_seek takes a decimal number of milliseconds, clamped to the medium (a negative position
//   seeks to 0).
// - mmr_output_parameters takes the dictionary and always destroys it. Audio outputs accept
//   "volume" (a decimal integer clamped to 0..100); video outputs accept
//   "mmf.VideoWriterVisible" ("1" shows the window, "0" hides it).
// - A video output URL is "screen:?wingrp=<group>&dstx=..&dsty=..&dstw=..&dsth=..&zorder=..
//   &initflags=invisible": a window in the game window's group, created invisible.
//
// Calls return 0 (or an id) on success and -1 on failure; the failure is then described by
// mmr_error_info of that context until its next call.
//
// Backends (chosen when the connection is made, or by the tests):
// - GStreamer: one playbin per context, audio to the sound device or to a fake sink, video in a
//   child window of the game window (X11) or, headless, decoded into memory and laid over the
//   captured frames while visible; one renderer thread watches the buses and publishes.
// - Scripted (tests): media of a given duration that play on the tests' clock (MmrTest.h).
namespace platform::mmr {

struct mmr_connection;
struct mmr_context;
struct strm_dict;
using mmr_connection_t = mmr_connection;
using mmr_context_t = mmr_context;
using strm_dict_t = strm_dict;

// The description of a context's last failed call.
struct mmr_error_info_t {
    int error_code;          // an errno value; strerror gives its text
    const char* extra_text;  // what failed, in words (never null)
};

// Connections. `name` null is the default renderer. Null when the renderer cannot be reached.
mmr_connection_t* mmr_connect(const char* name);
void mmr_disconnect(mmr_connection_t* connection);

// Contexts. Null when the connection is null, the name is empty, longer than 63 characters, not
// made of letters, digits and '_', or already in use. `flags` and `mode` are accepted as given.
mmr_context_t* mmr_context_create(mmr_connection_t* connection, const char* name, uint32_t flags,
                                  mode_t mode);
// Stops, detaches everything and removes the context's PPS objects. Null is refused.
int mmr_context_destroy(mmr_context_t* context);

// Outputs: `type` is "audio" (url "audio:default" or another device name) or "video" (a screen
// URL, above). The output's id (0, 1, ...) or -1.
int mmr_output_attach(mmr_context_t* context, const char* url, const char* type);
int mmr_output_detach(mmr_context_t* context, unsigned outputId);
int mmr_output_parameters(mmr_context_t* context, unsigned outputId, strm_dict_t* parameters);

// The input: `type` "track" with a file path (or "file://" URL). Replaces an attached input.
int mmr_input_attach(mmr_context_t* context, const char* url, const char* type);
// Detaches the input and releases its decoding resources.
int mmr_input_detach(mmr_context_t* context);

int mmr_play(mmr_context_t* context);
int mmr_stop(mmr_context_t* context);
int mmr_seek(mmr_context_t* context, const char* position);

// Whether the context's video output is visible and shows a frame of the attached input (from the
// first frame mmr_input_attach prerolled on). Not a call of the client library: the game's test
// hooks ask it every frame, so it is neither logged nor counted as a call (the last failure stays).
bool mmr_video_shows_frame(mmr_context_t* context);

// The context's last failure, or null when its last call succeeded (or the context is null). The
// record is the calling thread's own copy, valid until that thread's next mmr_error_info: calls on
// the context from other threads leave it as it was.
const mmr_error_info_t* mmr_error_info(mmr_context_t* context);

// Dictionaries of string keys and values.
strm_dict_t* strm_dict_new();
// The dictionary with `key` set to `value`. On failure (null key or value) the dictionary is
// destroyed and null returned, as the client library does.
strm_dict_t* strm_dict_set(strm_dict_t* dictionary, const char* key, const char* value);
// The value of a key, or null.
const char* strm_dict_find_value(const strm_dict_t* dictionary, const char* key);
int strm_dict_destroy(strm_dict_t* dictionary);

// Settings of the layer, taken when a connection is made.
enum class Backend { GStreamer, Scripted };
enum class AudioSink { Device, Fake };
struct Settings {
    Backend backend = Backend::GStreamer;
    AudioSink audioSink = AudioSink::Device;
    // How long mmr_input_attach may preroll a medium before it fails.
    int prerollTimeoutMs = 3000;
};
// From the environment: VOSKET_MMR ("gstreamer" or "scripted") and VOSKET_MMR_AUDIO ("device" or
// "fake"); defaults otherwise.
Settings environmentSettings();
void configure(const Settings& settings);
Settings settings();
// "gstreamer"/"scripted" and "device"/"fake"; false for anything else.
bool parseBackend(const char* name, Backend* backend);
bool parseAudioSink(const char* name, AudioSink* sink);

// The object path of a context's PPS object ("state", "status" or "metadata").
std::string objectPath(const char* contextName, const char* object);

}  // namespace platform::mmr
