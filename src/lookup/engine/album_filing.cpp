// An edited album, once submitted, filed in the query cache as the answer to its TOC and TUI look-ups.
#include "lookup/cache/query_cache.h"
#include "lookup/engine/followup_kit.h"
#include "service/query/query.h"

VORN_SOURCE(manager, "lookup_merges");

using namespace sdkmgr::lookup::followup;

namespace {

// Frees a text that the data-object interface rendered.
struct RenderedText {
    const mervo_kmo_interface* kmo = nullptr;
    const char* text = nullptr;
    ~RenderedText() {
        if (text) kmo->render_free(text);
    }
};

// The answer that the service gives for a TOC or TUI look-up of this album.
vorn_result album_answer_build(vorn_hdo_node* album, const char* toc, const char* tui, const char* tag,
                               vorn_hdo_node** answer) {
    Node response, match, locator;
    VORN_TRY(vorn_hdo_create(response.out()));
    VORN_TRY(vorn_hdo_attr_set(response.get(), "CODE", "10001"));
    VORN_TRY(vorn_hdo_attr_set(response.get(), "SCOPE", "RESULT"));
    VORN_TRY(vorn_hdo_create(match.out()));
    VORN_TRY(vorn_hdo_attr_set(match.get(), "VERSION", "1"));
    if (toc) {
        Node toc_node;
        VORN_TRY(vorn_hdo_create(toc_node.out()));
        VORN_TRY(vorn_hdo_value_add_string(toc_node.get(), "OFFSETS", toc, 0, nullptr));
        VORN_TRY(vorn_hdo_child_add(match.get(), "TOC", toc_node.get(), 0));
    }
    VORN_TRY(vorn_hdo_create(locator.out()));
    VORN_TRY(vorn_hdo_attr_set(locator.get(), "RANK", "1"));
    VORN_TRY(vorn_hdo_value_add_string(locator.get(), "XPATH", "/ALBUM", 0, nullptr));
    if (tui) {
        Node tui_node;
        VORN_TRY(vorn_hdo_create(tui_node.out()));
        VORN_TRY(vorn_hdo_value_add_string(tui_node.get(), "ID", tui, 0, nullptr));
        VORN_TRY(vorn_hdo_value_add_string(tui_node.get(), "TAG", tag, 0, nullptr));
        VORN_TRY(vorn_hdo_child_add(locator.get(), "TUI", tui_node.get(), 0));
    }
    VORN_TRY(vorn_hdo_child_add(match.get(), "ALBUM_LOCATOR", locator.get(), 0));
    VORN_TRY(vorn_hdo_child_add(response.get(), "ALBUM_MATCH", match.get(), 0));
    VORN_TRY(vorn_hdo_child_add(response.get(), "ALBUM", album, 0));
    *answer = response.take();
    return vorn::ok;
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_submit_update_storage_album(sdkmgr_lookup_yelt_context* context,
                                                            sdkmgr_lookup_yelt_request* request) {
    const mervo_kmo_interface* kmo = sdkmgr::lookup::interfaces().kmo;
    if (!context || !request || !request->submitted || !kmo) return VORN_FAIL(invalid_argument);

    RenderedText rendered{.kmo = kmo};
    VORN_TRY(kmo->render(request->submitted, sdkmgr::lookup::album_cache_render_flags, sdkmgr::lookup::album_template(),
                         &rendered.text));
    Node album;
    char* root = nullptr;
    VORN_TRY(vorn_hdo_from_xml(rendered.text, album.out(), &root));
    vorn_hdo_free(root);
    const char* language = nullptr;
    if (kmo->value_get(request->submitted, "_sdkmgr_val_lookup_lang", 1, &language) != vorn::ok) language = nullptr;

    const char* toc = text_at(album.get(), "TOC/$OFFSETS");
    const char* tui = text_at(album.get(), "TUI/$ID");
    const char* tag = text_at(album.get(), "TUI/$TAG");
    if (!toc && !tui) {
        VORN_LOG(warning, "XML for updating album cache has no TOC and no TUI!");
        return VORN_FAIL(unfathomable);
    }
    Node answer;
    VORN_TRY(album_answer_build(album.get(), toc, tui, tag, answer.out()));
    VORN_LOG(debug, "_sdkmgr_lookup_yelt_submit_update_storage_album 7 0x%08x", vorn::ok);

    static constexpr uint32_t toc_lookup = 0x203;
    static constexpr uint32_t tui_lookup = 0x103;
    if (toc) {
        Node asked;
        vorn_result result = vorn_yelt_request_create(toc_lookup, asked.out());
        if (result == vorn::ok) result = vorn_yelt_request_set_data(asked.get(), "yelt_lookup_data_toc", toc, 0);
        VORN_LOG(debug, "_sdkmgr_lookup_yelt_submit_update_storage_album 8 0x%08x", result);
        if (result == vorn::ok) {
            result = _sdkmgr_lookup_yelt_cache_write_response(context, toc_lookup, asked.get(), answer.get(), language);
        }
        if (result != vorn::ok) VORN_LOG(error, "Failed update the TOC lookup cache with the edited album");
    }
    if (!tui || !tag) return vorn::ok;
    Node asked;
    vorn_result result = vorn_yelt_request_create(tui_lookup, asked.out());
    VORN_LOG(debug, "_sdkmgr_lookup_yelt_submit_update_storage_album 9 0x%08x", result);
    if (result == vorn::ok) result = vorn_yelt_request_set_data(asked.get(), "yelt_lookup_data_tui", tui, 0);
    if (result == vorn::ok) result = vorn_yelt_request_set_data(asked.get(), "yelt_lookup_data_tui_tag", tag, 0);
    if (result == vorn::ok) {
        result = _sdkmgr_lookup_yelt_cache_write_response(context, tui_lookup, asked.get(), answer.get(), language);
    }
    VORN_LOG(debug, "_sdkmgr_lookup_yelt_submit_update_storage_album 10 0x%08x", result);
    if (result != vorn::ok) {
        VORN_LOG(error, "Failed update the TUI lookup cache with the edited album");
        return VORN_REPORT(result);
    }
    return vorn::ok;
}
