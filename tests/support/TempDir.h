#pragma once
// TempDir: a fresh folder of a test's own under the system's temporary folder
// (islehold-<purpose>-XXXXXX), removed with everything in it when the TempDir goes. Hold one as a
// fixture member; a folder that cannot be made fails the test before it starts.
#include <filesystem>
#include <string_view>

namespace testing_support {

class TempDir {
public:
    explicit TempDir(std::string_view purpose);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path / name; }

private:
    std::filesystem::path path;
};

} // namespace testing_support
