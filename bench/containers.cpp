#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "comparison.h"
#include "runtime/containers/hashtable.h"
#include "runtime/containers/stringtable.h"

namespace {

constexpr size_t table_size = 10'000;
constexpr size_t interned_count = 1'000'000;

// Distinct names of 4 to 30 bytes. The same count always gives the same names.
std::vector<std::string> names(size_t count) {
    std::mt19937 random(1);
    std::vector<std::string> all(count);
    for (size_t index = 0; index < count; ++index) {
        all[index].resize(3 + random() % 22);
        std::ranges::generate(all[index], [&] { return static_cast<char>('a' + random() % 26); });
        all[index] += std::to_string(index);
    }
    return all;
}

// Both tables copy their keys. The library's also ignores case and keeps the order.
struct LibraryTable {
    vorn::Table<const std::string> table;

    bool insert(const std::string& key) { return table.insert(key.c_str(), &key) == vorn::ok; }
    const std::string* find(const std::string& key) const { return table.find(key.c_str()); }
};

struct StandardTable {
    std::unordered_map<std::string, const std::string*> table;

    bool insert(const std::string& key) { return table.emplace(key, &key).second; }
    const std::string* find(const std::string& key) const {
        const auto found = table.find(key);
        return found == table.end() ? nullptr : found->second;
    }
};

struct LibraryStrings {
    vorn::StringTable table;

    bool insert(const std::string& text) { return table.add(text.c_str(), nullptr) == vorn::ok; }
};

struct StandardStrings {
    std::unordered_set<std::string> table;

    bool insert(const std::string& text) { return table.insert(text).second; }
};

void fill(auto& table, const std::vector<std::string>& keys) {
    const bool all = std::ranges::all_of(keys, [&](const std::string& key) { return table.insert(key); });
    bench::require(all, "every key goes in");
}

// The time includes the table's end.
template <class Table, size_t count>
void insert(benchmark::State& state) {
    const bench::Running running{vorn::steps::datatypes};
    const auto keys = names(count);
    for (auto _ : state) {
        Table table;
        fill(table, keys);
    }
}

template <class Table>
void look_up(benchmark::State& state) {
    const bench::Running running{vorn::steps::datatypes};
    auto keys = names(table_size);
    Table table;
    fill(table, keys);
    std::ranges::shuffle(keys, std::mt19937(2));
    for (auto _ : state) {
        const bool all = std::ranges::all_of(keys, [&](const std::string& key) { return table.find(key) != nullptr; });
        bench::require(all, "every key is found");
    }
}

const bool table_insert = bench::compare({
    .title = "Hash table, 10,000 inserts",
    .library = insert<LibraryTable, table_size>,
    .reference_title = "std::unordered_map",
    .reference = insert<StandardTable, table_size>,
    .at_most = 2,
});

const bool table_look_up = bench::compare({
    .title = "Hash table, 10,000 look-ups",
    .library = look_up<LibraryTable>,
    .reference_title = "std::unordered_map",
    .reference = look_up<StandardTable>,
    .at_most = 2,
});

const bool string_table = bench::compare({
    .title = "String table, 1,000,000 adds",
    .library = insert<LibraryStrings, interned_count>,
    .reference_title = "std::unordered_set",
    .reference = insert<StandardStrings, interned_count>,
    .at_most = 1,
});

}  // namespace
