#pragma once
// The targets a bench judges from its side-by-side cases. Each is printed as one line once every case
// has run, so that scripts/bench can read them from any bench:
//   target: <what> <bound>: met|missed (<figures>)
// A figure that has no bound of its own is printed as "shown: <what>: <figures>".
#include <string>

namespace bench {

// Records a target's outcome; a case measured again (repetitions) replaces its earlier outcome.
void Target(const std::string& what, bool met, const std::string& figures);
void Shown(const std::string& what, const std::string& figures);
// Prints every recorded line in the order they were first recorded; returns how many were missed.
int PrintTargets();
// Google Benchmark's main with the targets printed at the end.
int Main(int argc, char** argv);
// printf into a std::string, for the figures.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace bench
