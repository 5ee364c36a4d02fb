// Any install description is read by both local-database consumers without a fault: each begins and ends, or refuses
// the description, and nothing is left allocated. A line "a/+b/c=v" adds value v under key c of a new child b of the
// last child a (made when there is none).
#include <memory>
#include <string>
#include <string_view>

#include "listmgr/description.h"
#include "listmgr/install/install.h"
#include "listmgr/store/store.h"
#include "manager/registry/registry.h"
#include "support/kmo.h"
#include "support/target.h"

namespace {

void add_line(support::Tree& root, std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view value = line.substr(equals + 1);
    std::string_view path = line.substr(0, equals);
    support::Tree* at = &root;
    for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/')) {
        std::string_view key = path.substr(0, slash);
        path.remove_prefix(slash + 1);
        const bool fresh = !key.empty() && key.front() == '+';
        if (fresh) key.remove_prefix(1);
        auto& children = at->children[std::string(key)];
        if (fresh || children.empty()) children.push_back(std::make_shared<support::Tree>());
        at = children.back().get();
    }
    at->value(std::string(path), std::string(value));
}

}  // namespace

FUZZ_TARGET(input, fuzz::library) {
    support::Tree tree;
    for (size_t start = 0; start < input.size();) {
        const size_t end = std::min(input.find('\n', start), input.size());
        add_line(tree, input.substr(start, end - start));
        start = end + 1;
    }
    void* found = nullptr;
    FUZZ_CHECK(_sdkmgr_interfaces_query(MERVO_KMO_INTERFACE, 0, 0, &found) == 0);
    const auto* kmo = static_cast<const mervo_kmo_interface*>(found);
    mervo_kmo_handle description = support::description_of(kmo, tree);
    FUZZ_CHECK(description);
    for (uint32_t index = 0; _sdkmgr_interfaces_query(MERVO_EDB_CONSUMER_INTERFACE, 0, index, &found) == 0; ++index) {
        const auto* consumer = static_cast<const sdkmgr::install::ConsumerSlots*>(found);
        void* context = nullptr;
        if (consumer->begin(description, nullptr, &context) == 0) FUZZ_CHECK(consumer->end(context) == 0);
        consumer->release(consumer);
    }
    FUZZ_CHECK(kmo->kmo_release(description) == 0);
    kmo->release(kmo);
    // A description that was read sets the store's folder.
    _sdkmgr_lists_store_location_set(nullptr);
}
