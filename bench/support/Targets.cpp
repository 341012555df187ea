/*
 * Collects benchmark outcomes in one process-wide list and prints them as text lines. Cases add
 * entries through Target or Shown while they run, and Main prints the list once the last case is
 * done.
 */
#include "support/Targets.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace bench {
namespace {

struct Line {
    std::string what;
    bool judged = false;
    bool met = false;
    std::string figures;
};

std::vector<Line>& Lines() {
    static std::vector<Line> lines;
    return lines;
}

// Text and judged flag together form the key, so the same text can stand once as a target and once
// as a shown figure. An overwritten entry keeps its place.
void Record(const std::string& what, bool judged, bool met, const std::string& figures) {
    for (Line& line : Lines())
        if (line.what == what && line.judged == judged) {
            line.met = met;
            line.figures = figures;
            return;
        }
    Lines().push_back({what, judged, met, figures});
}

} // namespace

void Target(const std::string& what, bool met, const std::string& figures) {
    Record(what, true, met, figures);
}

void Shown(const std::string& what, const std::string& figures) {
    Record(what, false, false, figures);
}

int PrintTargets() {
    int missed = 0;
    std::printf("\n");
    for (const Line& line : Lines()) {
        if (line.judged)
            std::printf("target: %s: %s (%s)\n", line.what.c_str(), line.met ? "met" : "missed",
                        line.figures.c_str());
        else
            std::printf("shown: %s: %s\n", line.what.c_str(), line.figures.c_str());
        missed += line.judged && !line.met ? 1 : 0;
    }
    std::fflush(stdout);
    return missed;
}

int Main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The missed count is not used here: verdicts travel in the printed lines, not the exit code.
    PrintTargets();
    benchmark::Shutdown();
    return 0;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[512];
    // Output is cut at 511 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

} // namespace bench
