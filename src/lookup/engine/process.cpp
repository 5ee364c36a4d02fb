// Reading responses by ident: the tree kept for the ident, else a raw answer (from the cache or made here), else the
// transaction's response, which is then read once into a tree and kept.
#include <string_view>

#include "datatree/hdo/hdo.h"
#include "lookup/engine/engine.h"
#include "runtime/io/stream.h"
#include "runtime/text/ascii.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "service/query/query.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

namespace {

// What callers take for the absence of a response: the transaction's own answer for an ident it does not have.
constexpr vorn_result no_response = vorn::status(vorn::Package::yelt, vorn::Message::not_found);

bool named(const char* name, std::string_view wanted) { return vorn::equal_ignoring_ascii_case(name, wanted); }

uint32_t code_of(vorn_hdo_node* tree) {
    const char* code = nullptr;
    if (vorn_hdo_attr_get(tree, "CODE", &code) != vorn::ok || !code) return 0;
    return vorn_string_to_uint(code);
}

// Drops every element below the root: reading the RESPONSE's start tag alone.
void start_tag_only(const char* /* element */, vorn_hdo_node* node, const char** name) {
    if (!node) *name = nullptr;
}

vorn_result tree_read(vorn_stream_record* stream, vorn_hdo_element_callback filter, vorn_hdo_node** tree) {
    char* root = nullptr;
    VORN_TRY(vorn_hdo_from_xml_stream(stream, filter, tree, &root));
    vorn_hdo_free(root);
    return vorn::ok;
}

}  // namespace

void _sdkmgr_lookup_yelt_response_element_filter(const char* name, vorn_hdo_node* node, const char** new_name) {
    if (!name || !new_name) return;
    // At an element's start only the name is known: transcriptions go with all they hold.
    if (!node) {
        if (named(name, "TRANSCRIPTION")) *new_name = nullptr;
        return;
    }
    if (named(name, "XID")) {
        const char* source = nullptr;
        if (vorn_hdo_attr_get(node, "DATASOURCE", &source) != vorn::ok || !source) return;
        if (std::string_view(source) == "vx-content") *new_name = "CONTENT";
        if (std::string_view(source) == "vxglobalid") *new_name = "GLOBALID";
        return;
    }
    if (named(name, "CREDIT")) {
        uint32_t roles = 0;
        if (vorn_hdo_vxpath_count(node, "PARTICIPATION|ROLE/@ID", nullptr, &roles) == vorn::ok && roles == 0) {
            *new_name = "ARTIST";
        }
    }
}

vorn_result _sdkmgr_lookup_yelt_response_get(sdkmgr_lookup_yelt_context* context, const char* ident,
                                             vorn_hdo_node** node, uint32_t* code) {
    if (!context || vorn_string_is_empty(ident) || (!node && !code)) return VORN_FAIL(invalid_argument);

    if (vorn_hdo_node* kept = context->parsed.find(ident)) {
        if (node) {
            VORN_TRY(vorn_hdo_addref(kept));
            *node = kept;
        }
        vorn::set_if_wanted(code, code_of(kept));
        return vorn::ok;
    }

    vorn::Ref<vorn_stream_record> stream;
    uint32_t stream_code = 0;
    if (vorn_stream_record* raw = context->raw.find(ident)) {
        VORN_TRY(vorn_stream_rewind(raw));
        if (!node) {
            vorn::Ref<vorn_hdo_node> start;
            VORN_TRY(tree_read(raw, start_tag_only, start.out()));
            *code = code_of(start.get());
            return vorn::ok;
        }
        VORN_TRY(vorn_stream_addref(raw));
        stream.reset(raw);
    } else {
        if (!context->transaction) return no_response;
        VORN_TRY(vorn_yelt_transaction_get_response(context->transaction.get(), ident, stream.out(), &stream_code));
        if (!node) {
            *code = stream_code;
            return vorn::ok;
        }
    }

    vorn::Ref<vorn_hdo_node> tree;
    VORN_TRY(tree_read(stream.get(), _sdkmgr_lookup_yelt_response_element_filter, tree.out()));
    VORN_TRY(vorn_hdo_addref(tree.get()));
    vorn::Ref<vorn_hdo_node> handed(tree.get());
    VORN_TRY(context->parsed.insert(ident, std::move(tree)));
    vorn::set_if_wanted(code, code_of(handed.get()));
    *node = handed.take();
    return vorn::ok;
}

void _sdkmgr_lookup_yelt_response_forget(sdkmgr_lookup_yelt_context* context, const char* ident) {
    if (!context || vorn_string_is_empty(ident)) return;
    context->raw.remove(ident);
    context->parsed.remove(ident);
    context->built.remove(ident);
}
