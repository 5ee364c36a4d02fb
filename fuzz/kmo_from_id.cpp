// Identifier, tag and kind of identifier from one input, split at its first two line breaks, into a data object. What
// is made describes a context of the kinds; what is refused leaves nothing behind.
#include <string>
#include <string_view>

#include "mervo/interfaces.h"
#include "support/target.h"

namespace {

// An outcome without description in the calling thread's error record: the record is made once, and a description
// that an input left there goes.
void plain_record() { mervo_manager_kmo_create_from_id(nullptr, nullptr, nullptr, nullptr); }

vorn_result start_library() {
    const vorn_result started = manager_init_inc();
    plain_record();
    return started;
}

vorn_result stop_library() { return manager_init_dec(); }

// The next field, up to a line break or the end.
std::string field(std::string_view& input) {
    const size_t end = input.find('\n');
    std::string text(input.substr(0, end));
    input.remove_prefix(end == input.npos ? input.size() : end + 1);
    return text;
}

}  // namespace

FUZZ_TARGET(input, {start_library, stop_library}) {
    std::string_view rest = input;
    const std::string id = field(rest), tag = field(rest), source(rest);

    mervo_kmo_handle kmo = nullptr;
    const mervo_result result =
        mervo_manager_kmo_create_from_id(id.c_str(), tag.empty() ? nullptr : tag.c_str(), source.c_str(), &kmo);
    FUZZ_CHECK((result == 0) == (kmo != nullptr));
    plain_record();
    if (!kmo) return;

    const char* context = nullptr;
    FUZZ_CHECK(mervo_manager_kmo_get_type(kmo, &context) == 0);
    FUZZ_CHECK(std::string_view(context).starts_with("mervo_ctx_"));
    const char* tui = nullptr;
    FUZZ_CHECK(mervo_manager_kmo_value_count(kmo, "mervo_val_tui", nullptr) == 0x90800001);
    mervo_manager_kmo_value_get(kmo, "mervo_val_tui", 1, &tui);
    FUZZ_CHECK(mervo_manager_kmo_release(kmo) == 0);
}
