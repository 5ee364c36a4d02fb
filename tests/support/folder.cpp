#include "support/folder.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace support {

TemporaryFolder::TemporaryFolder() {
    std::random_device random;
    do {
        folder_ = std::filesystem::temp_directory_path() / ("mervo-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(folder_));
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string TemporaryFolder::read(const std::string& name) const {
    std::ostringstream bytes;
    bytes << std::ifstream(folder_ / name, std::ios::binary).rdbuf();
    return bytes.str();
}

void TemporaryFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
}

std::vector<std::string> TemporaryFolder::names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

}  // namespace support
