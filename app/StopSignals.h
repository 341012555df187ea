#pragma once
// StopSignals: turns SIGINT and SIGTERM into a question the frame loop asks once a frame, so a stop
// request ends the run normally (saves committed) instead of killing the process mid-write.
// The signals are blocked while it lives, not caught, so no handler and no global flag is needed; create
// it before any thread starts (threads inherit the mask, and an unblocked thread would take the signal).
#include <signal.h>

class StopSignals {
public:
    StopSignals();
    ~StopSignals(); // restores the previous mask; a signal consumed by Requested() stays consumed
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool Requested(); // true once SIGINT or SIGTERM has arrived; never waits

private:
    sigset_t previous;
    bool requested = false;
};
