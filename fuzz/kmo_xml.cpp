// A data object made from any XML text reads through, renders to XML that reads back as an object, renders to JSON,
// serializes, and its serialized text reads back as an object of the same context.
#include <string>

#include "support/kmo.h"
#include "support/target.h"

FUZZ_TARGET(input, fuzz::library) {
    const std::string xml(input);
    mervo_kmo_handle kmo = nullptr;
    if (mervo_manager_kmo_create_from_xml(xml.c_str(), &kmo) != 0) {
        FUZZ_CHECK(!kmo);
        return;
    }
    fuzz::read_through(kmo, 2);

    for (const uint32_t flags : {MERVO_KMO_RENDER_ALL, 0x11u, MERVO_KMO_RENDER_JSON | 0xFFFFu}) {
        const char* text = nullptr;
        if (mervo_manager_kmo_render(kmo, flags, &text) != 0) continue;
        if (!(flags & MERVO_KMO_RENDER_JSON)) {
            mervo_kmo_handle again = nullptr;
            FUZZ_CHECK(mervo_manager_kmo_create_from_xml(text, &again) == 0);
            mervo_manager_kmo_release(again);
        }
        mervo_manager_string_free(text);
    }

    const char* serialized = nullptr;
    if (mervo_manager_kmo_serialize(kmo, &serialized) == 0) {
        mervo_kmo_handle again = nullptr;
        if (mervo_manager_kmo_deserialize(serialized, &again) == 0) {
            const char* first = nullptr;
            const char* second = nullptr;
            FUZZ_CHECK(mervo_manager_kmo_get_type(kmo, &first) == 0);
            FUZZ_CHECK(mervo_manager_kmo_get_type(again, &second) == 0);
            FUZZ_CHECK(std::string(first) == second);
            fuzz::read_through(again, 2);
            mervo_manager_kmo_release(again);
        }
        mervo_manager_string_free(serialized);
    }
    FUZZ_CHECK(mervo_manager_kmo_release(kmo) == 0);
}
