/*
 * Passes each message to the installed reporter or, without one, to standard error; the atomic
 * pointer is the only state and may be swapped while other threads report.
 */
#include "platform/math/Misuse.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {
std::atomic<Misuse::Reporter> reporter{nullptr}; // maths runs on any thread
} // namespace

void Misuse::Report(std::string_view message) {
    // Loaded once, so a concurrent SetReporter cannot null it between test and call.
    if (Reporter report = reporter.load(std::memory_order_acquire)) {
        report(message);
        return;
    }
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(message.size()), message.data());
}

void Misuse::SetReporter(Reporter report) {
    reporter.store(report, std::memory_order_release);
}

} // namespace platform
