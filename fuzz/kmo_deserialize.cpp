// Any text, and any document sealed as a serialized text, reads back as an object or as none; an object reads through.
#include <string>

#include "manager/interfaces/serialization.h"
#include "support/kmo.h"
#include "support/target.h"

namespace {

void read_back(const char* serialized) {
    mervo_kmo_handle kmo = nullptr;
    if (mervo_manager_kmo_deserialize(serialized, &kmo) != 0) {
        FUZZ_CHECK(!kmo);
        return;
    }
    fuzz::read_through(kmo, 2);
    FUZZ_CHECK(mervo_manager_kmo_release(kmo) == 0);
}

}  // namespace

FUZZ_TARGET(input, fuzz::library) {
    const std::string text(input);
    read_back(text.c_str());

    char* sealed = nullptr;
    if (_sdkmgr_serialization_encode_string(text.c_str(), &sealed) != 0) return;
    read_back(sealed);
    vorn_memory_free(sealed);
}
