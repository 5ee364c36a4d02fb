// The input as the stored manifest of a list store. Whatever unpacks packs to bytes that unpack to the same again, and
// the changes of a commit and a prune can be made to it and stored.
#include <string>
#include <string_view>

#include "listmgr/store/manifest.h"
#include "support/target.h"

namespace {

namespace store = sdkmgr::lists_store;

std::string packed(const lists_manifests& manifest) {
    vorn::Block<uint8_t> bytes;
    uint64_t size = 0;
    FUZZ_CHECK(store::pack(manifest, &bytes, &size) == 0);
    return {reinterpret_cast<const char*>(bytes.get()), size};
}

// What a commit and a prune do to an entry: the newest instance of each language is found, a new one added, the
// oldest removed.
void commit_and_prune(list_manifest& entry) {
    for (const list_instance* instance : entry.instances) {
        const int64_t newest = store::newest_instance(entry, instance->lang_id);
        FUZZ_CHECK(newest < static_cast<int64_t>(entry.instances.count));
    }
    list_instance* added = store::instance_add(entry, "1", "init_1_wc1", "ldata_1_wc1");
    FUZZ_CHECK(added);
    added->write_count = store::write_counter_of(entry);
    entry.write_counter = store::write_counter_of(entry) + 1;
    FUZZ_CHECK(store::newest_instance(entry, "1") >= 0);
    store::instance_remove(entry, 0);
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::memory) {
    lists_manifests* first = nullptr;
    if (lists_manifests_unpack(input.size(), input.data(), &first) != 0) {
        FUZZ_CHECK(!first);
        return;
    }
    const std::string bytes = packed(*first);
    lists_manifests* second = nullptr;
    FUZZ_CHECK(lists_manifests_unpack(bytes.size(), bytes.data(), &second) == 0);
    FUZZ_CHECK(packed(*second) == bytes);

    for (list_manifest* entry : second->manifests) commit_and_prune(*entry);
    FUZZ_CHECK(store::entry_add(*second, "GENRES"));
    const std::string changed = packed(*second);
    lists_manifests* third = nullptr;
    FUZZ_CHECK(lists_manifests_unpack(changed.size(), changed.data(), &third) == 0);
    FUZZ_CHECK(store::entry_find(*third, "GENRES"));
    for (lists_manifests* manifest : {first, second, third}) FUZZ_CHECK(lists_manifests_free_unpacked(manifest) == 0);
}
