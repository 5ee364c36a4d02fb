// Any text, and any text sealed as a serialized text, reads back as a locale or as none; a locale read back gives its
// names, and serializes again to a text that reads back with the same names.
#include <string>

#include "manager/interfaces/serialization.h"
#include "mervo/lists.h"
#include "support/kmo.h"
#include "support/target.h"

namespace {

std::string names_of(mervo_locale_handle locale) {
    const char* group = nullptr;
    const char* language = nullptr;
    const char* region = nullptr;
    const char* descriptor = nullptr;
    const char* revision = nullptr;
    FUZZ_CHECK(mervo_manager_locale_info(locale, &group, &language, &region, &descriptor, &revision) == 0);
    FUZZ_CHECK(group && language);
    return std::string(group) + "|" + language + "|" + (region ? region : "") + "|" + (descriptor ? descriptor : "");
}

void read_back(const char* serialized) {
    mervo_locale_handle locale = nullptr;
    if (mervo_manager_locale_deserialize(serialized, &locale) != 0) {
        FUZZ_CHECK(!locale);
        return;
    }
    const std::string names = names_of(locale);
    const char* again = nullptr;
    if (mervo_manager_locale_serialize(locale, &again) == 0) {
        mervo_locale_handle second = nullptr;
        FUZZ_CHECK(mervo_manager_locale_deserialize(again, &second) == 0);
        FUZZ_CHECK(names_of(second) == names);
        FUZZ_CHECK(mervo_manager_locale_release(second) == 0);
        FUZZ_CHECK(mervo_manager_string_free(again) == 0);
    }
    FUZZ_CHECK(mervo_manager_locale_release(locale) == 0);
}

// The first locale read in a process fills caches that live until the stop: one is read before the inputs.
vorn_result warm_up() {
    char* sealed = nullptr;
    vorn_result result = _sdkmgr_serialization_encode_string(
        "MERVO_LOCALE|1.0|MUSIC|DEFAULT|DEFAULT|eng\n<LIST_SET><LIST ID=\"1\" NAME=\"TEMPO-DEFAULT\" LANG=\"1\" "
        "REV=\"1\"><ITEM ID=\"1\"><DISPLAY>x</DISPLAY></ITEM></LIST></LIST_SET>",
        &sealed);
    mervo_locale_handle locale = nullptr;
    if (result == 0) result = mervo_manager_locale_deserialize(sealed, &locale);
    mervo_manager_locale_release(locale);
    vorn_memory_free(sealed);
    return result;
}

vorn_result no_stop() { return vorn::ok; }

constexpr vorn::Step warmed{warm_up, no_stop};

}  // namespace

FUZZ_TARGET(input, fuzz::library, warmed) {
    const std::string text(input);
    read_back(text.c_str());

    char* sealed = nullptr;
    if (_sdkmgr_serialization_encode_string(text.c_str(), &sealed) != 0) return;
    read_back(sealed);
    vorn_memory_free(sealed);
}
