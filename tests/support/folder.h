// Files for a test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace support {

// An empty folder that goes away with all that is in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // The folder itself without a name: with no separator at its end, which Windows' copy takes for no folder.
    std::string path(const std::string& name = "") const { return (name.empty() ? folder_ : folder_ / name).string(); }

    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;

    // Sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path folder_;
};

}  // namespace support
