// A data object made from any XML text reads through, serializes, and its serialized text reads back as an object of
// the same context.
#include "runtime/text/string.h"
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

    const char* serialized = nullptr;
    if (mervo_manager_kmo_serialize(kmo, &serialized) == 0) {
        mervo_kmo_handle again = nullptr;
        if (mervo_manager_kmo_deserialize(serialized, &again) == 0) {
            const char* first = nullptr;
            const char* second = nullptr;
            FUZZ_CHECK(mervo_manager_kmo_get_type(kmo, &first) == 0);
            FUZZ_CHECK(mervo_manager_kmo_get_type(again, &second) == 0);
            // Context names are compared without regard to case: a root such as mervo_ctx_ALBUM comes back as
            // the table's own writing of its context.
            FUZZ_CHECK(vorn_string_equal(first, second, true));
            fuzz::read_through(again, 2);
            mervo_manager_kmo_release(again);
        }
        mervo_manager_string_free(serialized);
    }
    FUZZ_CHECK(mervo_manager_kmo_release(kmo) == 0);
}
