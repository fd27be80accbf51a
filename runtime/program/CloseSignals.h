#pragma once

#include <signal.h>

namespace midp {

// The signals that ask a process to end (SIGTERM, SIGINT, SIGHUP) end the game as its window's
// close does: the career and the settings are saved, and the program returns 0. For as long as
// the object lives, each of them only asks the screen layer for the exit (a flag the frame loop
// reads every pass; nothing else is safe in a handler). A second such signal while the first is
// still being served ends the process as the signal's default would, for a game stuck where the
// frame loop does not run. The handlers that were there before come back when the object goes.
class CloseSignals {
public:
    CloseSignals();
    ~CloseSignals();
    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

    // The signals handled, in the order of the handlers kept.
    static constexpr int SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
    static constexpr int COUNT = sizeof SIGNALS / sizeof SIGNALS[0];

private:
    struct sigaction m_previous[COUNT];
};

}  // namespace midp
