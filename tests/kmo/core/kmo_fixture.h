// The fixture of the data-object tests: a started library, and data objects over fake providers made through the
// data-object interface, as a sibling library makes them.
#pragma once

#include <deque>

#include "fake_provider.h"
#include "manager/handles/table.h"
#include "mervo/kmo.h"
#include "support/manager.h"
#include "support/no_owner.h"

namespace support {

struct Kmo : Manager {
    Kmo() { kmos = fetch<mervo_kmo_interface>(MERVO_KMO_INTERFACE); }
    ~Kmo() override {
        for (mervo_kmo_handle kmo : made) mervo_manager_kmo_release(kmo);
        give_back(kmos);
    }

    // A provider's object that outlives the data objects of the test.
    fake::Object& object() { return objects.emplace_back(); }

    // A data object over `object`, released at the end of the test.
    mervo_kmo_handle wrap(fake::Object& object, const sdkmgr_kmo_provider& table = fake::table(),
                          mervo_user_handle user = nullptr, uint32_t flags = 0) {
        mervo_kmo_handle kmo = nullptr;
        EXPECT_OK(kmos->create(support::no_owner(), &object, &table, user, nullptr, flags, &kmo));
        made.push_back(kmo);
        return kmo;
    }

    // A locale handle as the locale side hands them out: only its kind matters here.
    mervo_locale_handle locale() {
        auto* handle = reinterpret_cast<mervo_locale_handle>(&locales.emplace_back(MERVO_HANDLE_TYPE_LOCALE));
        EXPECT_OK(_sdkmgr_handle_add(sdkmgr_no_owner(), handle, sdkmgr_handle_type::locale, nullptr));
        return handle;
    }

    static std::string value(mervo_kmo_handle kmo, const char* key, uint32_t ordinal = 1) {
        const char* text = nullptr;
        const mervo_result result = mervo_manager_kmo_value_get(kmo, key, ordinal, &text);
        return result == 0 ? std::string(text) : "result " + std::to_string(result);
    }

    const mervo_kmo_interface* kmos = nullptr;
    std::deque<fake::Object> objects;
    std::deque<mervo_kmo_handle> made;
    std::deque<uint32_t> locales;
};

}  // namespace support
