#include "lists/records/related.h"

#include <string_view>

#include "lists/records/list.h"
#include "lists/registry/registry.h"

VORN_SOURCE(lists, "vorn_lists_supp");

namespace {

using vorn::lists::Related;

bool same_name(const vorn_list* a, const vorn_list* b) { return std::string_view(a->name.get()) == b->name.get(); }

// The n-th item that fits, with a holder taken under the table's lock.
template <class Fits>
vorn_result get_held(vorn_list* list, uint32_t n, vorn_list** other, Fits fits) {
    if (!list || !other) return VORN_FAIL(invalid_argument);
    const vorn::lists::RegistryLock registry;
    vorn_list* found = nullptr;
    {
        const auto held = list->related.hold();
        uint32_t index = 0;
        for (const Related& item : list->related) {
            if (!fits(item, index++)) continue;
            if (n-- != 0) continue;
            found = item.list;
            break;
        }
    }
    if (!found) return VORN_STATUS(not_found);
    VORN_TRY(vorn_lists_manager_register(found, nullptr, nullptr));
    *other = found;
    return vorn::ok;
}

}  // namespace

vorn_result vorn_lists_related_add(vorn_list* list, vorn_list* other, uint32_t kind) {
    if (!list || !other) return VORN_FAIL(invalid_argument);
    // The registry's lock comes first; holders are given back outside the table's lock.
    const vorn::lists::RegistryLock registry;
    VORN_TRY(vorn_lists_manager_register(other, nullptr, nullptr));
    vorn_list* replaced = nullptr;
    vorn_result result = vorn::ok;
    {
        const auto held = list->related.hold();
        const Related* same = nullptr;
        for (const Related& item : list->related) {
            if (item.kind != kind) continue;
            if (item.list == other) {
                replaced = other;
                break;
            }
            if (same_name(item.list, other)) {
                same = &item;
                break;
            }
        }
        if (!replaced) {
            if (same) {
                replaced = same->list;
                list->related.remove(same);
            }
            result = list->related.add({other, kind});
            if (result != vorn::ok) {
                if (replaced) static_cast<void>(list->related.add({replaced, kind}));
                replaced = other;
            }
        }
    }
    vorn_list_release(replaced);
    return VORN_REPORT(result);
}

vorn_result vorn_lists_related_get(vorn_list* list, uint32_t index, vorn_list** other) {
    return get_held(list, 0, other, [&](const Related&, uint32_t at) { return at == index; });
}

vorn_result vorn_lists_related_get_by_kind(vorn_list* list, uint32_t kind, uint32_t n, vorn_list** other) {
    return get_held(list, n, other, [&](const Related& item, uint32_t) { return item.kind == kind; });
}

vorn_result vorn_lists_related_link(vorn_lists_registered* object, uint32_t catalog_kind,
                                    vorn_lists_registered* other) {
    if (!object || !other) return VORN_FAIL(invalid_argument);
    if (object->magic != vorn::lists::magic::list || other->magic != vorn::lists::magic::list) return vorn::ok;
    const uint32_t kind = catalog_kind == 2 ? vorn::lists::related_kind::second : vorn::lists::related_kind::first;
    return vorn_lists_related_add(static_cast<vorn_list*>(object), static_cast<vorn_list*>(other), kind);
}

void vorn_lists_related_clear(vorn_list* list) {
    while (const Related* first = list->related.at(0)) {
        vorn_list* other = first->list;
        list->related.remove_at(0);
        vorn_list_release(other);
    }
    list->related.reset();
}

void vorn_lists_related_forget(vorn_list* list) { list->related.reset(); }
