#pragma once
// Misuse: how maths reports a bad argument (an index out of range, ...). Maths sits below the engine's
// log and cannot write to it, so the log installs itself here as the reporter; with no reporter the
// report goes to standard error in the log's own format.
#include <string_view>

namespace platform {

class Misuse {
public:
    using Reporter = void (*)(std::string_view message);

    static void Report(std::string_view message); // an error, to the reporter
    static void SetReporter(Reporter reporter);   // null: standard error
};

} // namespace platform
