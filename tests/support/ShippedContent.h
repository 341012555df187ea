#pragma once
// The checkout's content folder, for tests that load the shipped data in-process.
#include <filesystem>

namespace testing_support {

inline std::filesystem::path ShippedContent() {
    return std::filesystem::path(ISLEHOLD_SOURCE_DIR) / "content";
}

} // namespace testing_support
