/*
 * Blocks SIGINT and SIGTERM in the creating thread so that they stay pending, and lets the frame
 * loop collect them by polling.
 */
#include "app/StopSignals.h"

#include "platform/core/Log.h"

#include <ctime>
#include <pthread.h>

namespace {

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

StopSignals::StopSignals() {
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, &previous);
}

StopSignals::~StopSignals() {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

bool StopSignals::Requested() {
    if (requested) return true;
    const sigset_t set = StopSet();
    const timespec now{0, 0};
    // The zero timeout makes this a poll: it takes one pending signal and returns its number, or
    // returns -1 when none is waiting.
    const int signal = sigtimedwait(&set, nullptr, &now);
    if (signal == SIGINT || signal == SIGTERM) {
        requested = true;
        platform::Log::Info(signal == SIGINT ? "Interrupted: stopping after this frame"
                                             : "Asked to stop: stopping after this frame");
    }
    return requested;
}
