#include "tests/support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testing_support {

TempDir::TempDir(std::string_view purpose) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("islehold-" + std::string(purpose) + "-XXXXXX")).string();
    // GoogleTest reports an exception from a fixture's constructor as that test's failure.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored; // what cannot be removed stays in the temporary folder
    std::filesystem::remove_all(path, ignored);
}

} // namespace testing_support
