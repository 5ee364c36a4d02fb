// Stands in for libFuzzer: gives a target each file of a folder.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc != 2) return 2;

    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::fprintf(stderr, "%s\n", entry.path().filename().string().c_str());
        // A block of exactly the seed's size, so that the address sanitizer sees a read behind it.
        std::vector<uint8_t> seed(entry.file_size());
        std::ifstream(entry.path(), std::ios::binary).read(reinterpret_cast<char*>(seed.data()), std::ssize(seed));
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        ++seeds;
    }
    return seeds > 0 ? 0 : 1;
}
