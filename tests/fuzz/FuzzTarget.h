#pragma once
// A fuzz target: one reader of outside text, fed mutated inputs by the driver (FuzzDriver.cpp). Run
// throws FuzzFailure when what the reader made of an input breaks a rule the game relies on; crashes,
// hangs and sanitizer reports are caught by the driver itself.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct FuzzFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fails the input with a message; the driver saves the input and names the target.
#define FUZZ_CHECK(condition, message)                                                                       \
    do {                                                                                                     \
        if (!(condition)) throw ::fuzz::FuzzFailure(std::string(#condition) + ": " + (message));             \
    } while (false)

struct Target {
    std::string name;
    std::string reads;                            // the reader it feeds, for the listing
    size_t maxLength = 4096;                      // longest input the mutator makes
    std::vector<std::string> tokens;              // pieces of the format the mutator splices in
    std::vector<std::filesystem::path> seedFiles; // real files to start from besides the corpus
    // Feeds one input; returns a short summary of what the reader made of it (the driver keeps
    // inputs that reach a summary not seen before, so it works its way into the format).
    std::function<std::string(std::string_view input)> run;
};

// Work room the targets share: a folder of the run's own for readers that take a file.
struct Workspace {
    std::filesystem::path dir;
};

std::vector<Target> SaveTargets();                          // the saved preference values
std::vector<Target> DataFileTargets(const Workspace& room); // content/data/*.json
std::vector<Target> AppTargets();                           // scripts and command lines

// Digits and quoted text out, so "items[3]" and "items[4]", or two misspelt names, count as one summary.
std::string Shape(std::string_view text);

} // namespace fuzz
