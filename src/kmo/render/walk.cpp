#include "kmo/render/walk.h"

#include <utility>

#include "kmo/core/kmo.h"
#include "kmo/render/table.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_kmo_render");

namespace sdkmgr::render {

Child::~Child() { sdkmgr::kmo::child_end(kmo_); }

mervo_kmo_handle* Child::out() {
    sdkmgr::kmo::child_end(std::exchange(kmo_, nullptr));
    return &kmo_;
}

vorn_result value_read(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, const char** text) {
    if (!key || !*key) return VORN_STATUS(not_found);
    return _sdkmgr_kmo_value_get(kmo, key, ordinal, text);
}

vorn_result child_take(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, Child& child) {
    if (!key || !*key) return VORN_STATUS(not_found);
    return sdkmgr::kmo::child_borrow(kmo, key, ordinal, child.out());
}

bool enumerates(mervo_kmo_handle kmo) {
    const sdkmgr_kmo_provider* table = sdkmgr::kmo::provider_table(kmo);
    return table && table->value_enumerate;
}

vorn_result enumerated(mervo_kmo_handle kmo, uint32_t index, const char** key, const char** value) {
    return sdkmgr::kmo::provider_value_enumerate(kmo, index, key, value);
}

void note_missing_list(vorn_result result, const char* key) {
    const vorn::Message message = vorn::message_of(result);
    if (message == vorn::Message::list_unavailable || message == vorn::Message::locale_not_set) {
        VORN_LOG(warning, "Due to missing locale, rendering failed to include: %s", key);
    }
}

vorn_result by_context(const char* context, mervo_kmo_handle kmo, uint32_t flags, uint32_t start_ordinal, char** text,
                       EntryRendering by_entry) {
    if (!kmo || !text || vorn_string_is_empty(context)) return VORN_FAIL(invalid_argument);
    if (const sdkmgr_kmo_render_entry* entry = find_entry(context)) {
        return by_entry(entry, kmo, flags, start_ordinal, text);
    }

    // A context of its own renders what its provider enumerates, under its name.
    const char* name = nullptr;
    if (!enumerates(kmo) || _sdkmgr_kmo_type_get(kmo, &name) != vorn::ok || !name) return VORN_FAIL(unsupported);
    const sdkmgr_kmo_render_entry made_up{name, name, nullptr, 0};
    return by_entry(&made_up, kmo, flags, start_ordinal, text);
}

const sdkmgr_kmo_render_field* typed_row(const sdkmgr_kmo_render_field& row, mervo_kmo_handle child) {
    const char* context = nullptr;
    if (_sdkmgr_kmo_type_get(child, &context) != vorn::ok || !context) return nullptr;
    for (uint32_t i = 0; row.sub_template && i < row.sub_template_count; ++i) {
        if (vorn_string_equal(row.sub_template[i].key, context, false)) return &row.sub_template[i];
    }
    return nullptr;
}

}  // namespace sdkmgr::render

vorn_result _sdkmgr_kmo_render_attribute_text(uint32_t kind, mervo_kmo_handle kmo, const char* key, uint32_t ordinal,
                                              const char** text) {
    namespace kinds = sdkmgr::render::kind;
    if (!text) return VORN_FAIL(invalid_argument);
    switch (kind) {
        case kinds::attribute: return sdkmgr::render::value_read(kmo, key, ordinal, text);
        case kinds::literal: *text = key; return vorn::ok;
        case kinds::first_flag: *text = ordinal == 1 ? "Y" : "N"; return vorn::ok;
        case kinds::boolean:
        case kinds::negated: {
            if (!kmo || !key || ordinal == 0) return vorn::failure(vorn::Package::manager, vorn::Message::not_found);
            const char* value = nullptr;
            const vorn_result read = sdkmgr::render::value_read(kmo, key, ordinal, &value);
            if (sdkmgr::render::fatal(read)) return read;
            const bool truth = read == vorn::ok && vorn_string_to_bool(value);
            *text = truth == (kind == kinds::boolean) ? "Y" : "N";
            return vorn::ok;
        }
        default: return vorn::failure(vorn::Package::manager, vorn::Message::not_found);
    }
}
