// Handlers of texts in the locale's language, and of language, script and sort codes.
#include "lists/catalog/front.h"
#include "lookup/responses/handler_kit.h"
#include "lookup/responses/name_tables.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt_map");

using namespace sdkmgr::lookup;
using sdkmgr::lookup::kit::bad_call;
using sdkmgr::lookup::kit::index_of;
using sdkmgr::lookup::kit::nothing;

namespace {

// The language that localized paths are read in first; "1" is the service's fall-back language.
constexpr const char* fallback_language = "1";

// What a localized search looks for and what it answers of it.
enum Mode : uint32_t {
    // Reading the text of a value is what a mode means when neither of the other bits is set, so
    // this bit is not tested itself.
    take_text = 1,      // the text of the found value
    find_node = 2,      // a node, else a value
    take_language = 4,  // the LANG attribute instead of the text
};

// A node or value found by a localized search.
struct Found {
    // A search fills one of the two, chosen by its node_mode, and the other stays unset; read only
    // the one that matches the mode.
    vorn::Ref<vorn_hdo_node> node;
    vorn::Ref<vorn_hdo_value_handle> value;
};

// Tries `path` with LANG = `language` and TYPE = each of `types` in turn, on the primary node.
template <size_t size>
vorn_result try_types(const sdkmgr_yelt_map_request* request, bool node_mode, const char* language,
                      const char* const (&types)[size], uint32_t index, Found& found) {
    // LANG is set once and stays for the whole loop, while TYPE is set again for each try. Without
    // a language the path is read with TYPE alone.
    vorn::Ref<vorn_hdo_node> variables;
    if (language) VORN_TRY(variables_with(variables, "LANG", language));
    vorn_result last = nothing;
    for (const char* type : types) {
        VORN_TRY(variables_with(variables, "TYPE", type));
        last = node_mode ? vorn_hdo_vxpath_get_node(request->object->primary, request->path, variables.get(), index,
                                                    found.node.out())
                         : vorn_hdo_vxpath_get_value(request->object->primary, request->path, variables.get(), index,
                                                     found.value.out());
        if (last == vorn::ok) return vorn::ok;
        // Only a "not found" moves on to the next type. Any other failure ends the search, so that
        // a real error is not hidden by a later miss.
        if (!vorn_not_found(last) && vorn_failed(last)) return last;
    }
    // A failure that gets here is one that vorn_not_found accepts, as the others have returned
    // above. Other statuses that are not failures become "nothing", so the caller can tell a miss
    // by vorn_not_found alone.
    return vorn_failed(last) ? last : nothing;
}

// The localized search itself: the locale's language with the types "!", "official" and "orv", then the service's
// fall-back language with the first two.
vorn_result localized_find(const sdkmgr_yelt_map_request* request, bool node_mode, Found& found) {
    if (!request->path || !request->object->primary) return nothing;
    const char* language = nullptr;
    VORN_TRY(locale_language(request->object, &language));
    const char* mapped = nullptr;
    // A missing language, or one that the list cannot map, is no error here: the first search is
    // skipped and the fall-back language still gets its turn.
    if (language && vorn_lists_language_get(language, &mapped) == vorn::ok) {
        static constexpr const char* first_types[] = {"!", "official", "orv"};
        const vorn_result result = try_types(request, node_mode, mapped, first_types, 0, found);
        // Both a hit and a real failure are final; the fall-back is read only after a miss.
        if (!vorn_not_found(result)) return result;
    }
    // If the locale's language already is the fall-back one, its types were all tried above and a
    // second search could only miss again. A miss thus takes three lookups for a locale mapped to
    // "1", and five for one mapped to, say, "5": three with "5", then two with "1".
    if (vorn_string_equal(mapped, fallback_language, false)) return nothing;
    static constexpr const char* fallback_types[] = {"!", "official"};
    return try_types(request, node_mode, fallback_language, fallback_types, 0, found);
}

// The four handlers of localized texts: a value request takes ordinal 1 (or 0) only, a count is 1 for a text.
vorn_result localized_text(const sdkmgr_yelt_map_request* request, uint32_t mode,
                           vorn_result (*map)(const char*, const char**), const char** text, uint32_t* count,
                           bool count_any_status) {
    // The search reads index 0 only, so there is no second text to give. A count is not stopped
    // here, since its answer does not depend on the ordinal.
    if (text && request->ordinal > 1) return nothing;
    Found found;
    vorn_result result = localized_find(request, mode & find_node, found);
    const char* answer = nullptr;
    if (result == vorn::ok) {
        // With find_node the text is read below the found node, at the path in the request's
        // parameter, or at the empty path without one. Otherwise the found value itself gives the
        // text. With take_language, LANG is read from whichever was found.
        if (mode & find_node) {
            result = mode & take_language ? vorn_hdo_attr_get(found.node.get(), "LANG", &answer)
                                          : node_text(found.node.get(), request->parameter ? request->parameter : "",
                                                      nullptr, 0, &answer);
        } else {
            result = mode & take_language ? vorn_hdo_value_attr_get(found.value.get(), "LANG", &answer)
                                          : vorn_hdo_value_get_string(found.value.get(), &answer);
        }
    }
    // The map sees only an answer that was really read. Its own result replaces the search's, so a
    // code that it does not know ends as a miss or failure of the whole request.
    if (result == vorn::ok && map && answer) result = map(answer, &answer);
    if (count) {
        const bool answered = result == vorn::ok;
        // For a count, a miss is the answer 0 and not an error. With count_any_status, every other
        // status that is not a failure also counts as 0; without it, such a status goes back to
        // the caller and the count is not written. A text that was found but is empty counts as 0
        // too.
        const bool tolerated = vorn_not_found(result) || (count_any_status && !vorn_failed(result));
        if (!answered && !tolerated) return result;
        *count = answered && !vorn_string_is_empty(answer) ? 1 : 0;
        return vorn::ok;
    }
    if (result != vorn::ok) return result;
    *text = answer ? answer : "";
    return vorn::ok;
}

// A code at the row path mapped to its public name.
vorn_result mapped_code(const sdkmgr_yelt_map_request* request, vorn_result (*map)(const char*, const char**),
                        const char** text, uint32_t* count) {
    // The count is of codes in the tree, taken before any mapping, so a code without a public name
    // is counted as well.
    if (count) return kit::row_count(request, count);
    const char* code = nullptr;
    VORN_TRY(kit::row_text(request, &code));
    return map(code ? code : "", text);
}

// Words are compared without regard to case and the first match wins. An unknown word gives
// "nothing", not the word itself.
vorn_result sort_scheme_of(const char* source, const char** scheme) {
    for (const names::Worded& known : names::sort_schemes) {
        if (vorn::equal_ignoring_ascii_case(known.word, vorn::view_of(source))) {
            *scheme = known.name;
            return vorn::ok;
        }
    }
    return nothing;
}

}  // namespace

SDKMGR_YELT_HANDLER(localized_title) {
    if (!kit::child_call(request, text, child, count)) return VORN_REPORT(bad_call);
    if (child && request->ordinal > 1) return nothing;
    Found found;
    const vorn_result result = localized_find(request, true, found);
    if (count) {
        // The count is 1 as soon as a node is found, whatever it contains; unlike localized_text,
        // no text is read to decide it.
        if (vorn_failed(result) && !vorn_not_found(result)) return result;
        *count = result == vorn::ok ? 1 : 0;
        return vorn::ok;
    }
    VORN_TRY(result);
    // The parameter is the context of the new child. It is checked only here because a count can
    // be answered without it.
    if (!request->parameter) return VORN_REPORT(bad_call);
    return child_make(request->object, request->parameter, found.node.get(), nullptr, child);
}

// Reading the locale's own names needs a locale: without one there is nothing to read.
SDKMGR_YELT_HANDLER(orv_child) {
    if (!kit::child_call(request, text, child, count) || !request->path) return VORN_REPORT(bad_call);
    const char* language = nullptr;
    VORN_TRY(locale_language(request->object, &language));
    if (vorn_string_is_empty(language)) return VORN_STATUS(locale_not_set);
    const char* mapped = nullptr;
    VORN_TRY(vorn_lists_language_get(language, &mapped));
    vorn::Ref<vorn_hdo_node> variables;
    // Only LANG is set, with no TYPE and no turn to the fall-back language, so the path selects
    // among the names in the locale's own language. There can be several, hence the ordinal picks
    // one through index_of.
    VORN_TRY(variables_with(variables, "LANG", mapped));
    if (count) return vorn_hdo_vxpath_count(request->object->primary, request->path, variables.get(), count);
    // The context is the key's part before "!", at most 63 characters plus the terminator. A
    // longer part, or a key without "!", is a bad call; a count has returned before this matters.
    char context[64];
    if (!kit::context_of_key(request->key, context)) return VORN_REPORT(bad_call);
    vorn::Ref<vorn_hdo_node> node;
    VORN_TRY(vorn_hdo_vxpath_get_node(request->object->primary, request->path, variables.get(), index_of(request),
                                      node.out()));
    return child_make(request->object, context, node.get(), nullptr, child);
}

SDKMGR_YELT_HANDLER(plot) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    // The text is read below a found node, and this is the one caller that lets a count turn any
    // status short of a failure into 0.
    return localized_text(request, find_node, nullptr, text, count, true);
}

SDKMGR_YELT_HANDLER(plot_language) {
    // Makes the same node search as plot, so the language reported belongs to the node that plot
    // reads its text from.
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    return localized_text(request, find_node | take_language, vorn_lists_language_find, text, count, false);
}

SDKMGR_YELT_HANDLER(text_language) {
    // Searches for a value, as biography does, but answers its LANG mapped by
    // vorn_lists_language_find instead of its text.
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    return localized_text(request, take_text | take_language, vorn_lists_language_find, text, count, false);
}

SDKMGR_YELT_HANDLER(biography) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    return localized_text(request, take_text, nullptr, text, count, false);
}

SDKMGR_YELT_HANDLER(display_language) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    return mapped_code(request, vorn_lists_language_find, text, count);
}

SDKMGR_YELT_HANDLER(display_script) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    return mapped_code(request, vorn_lists_script_find, text, count);
}

SDKMGR_YELT_HANDLER(sort_scheme) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    return mapped_code(request, sort_scheme_of, text, count);
}

SDKMGR_YELT_HANDLER(sort_raw) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    vorn_hdo_node* node = request->object->primary;
    if (count) {
        *count = node_count(node, "$PHONETIC");
        // The two forms are not added up: $SORTABLE is counted only when there is no $PHONETIC at
        // all.
        if (*count == 0) *count = node_count(node, "$SORTABLE");
        return vorn::ok;
    }
    if (node_text(node, "$PHONETIC", nullptr, index_of(request), text) == vorn::ok) return vorn::ok;
    return node_text(node, "$SORTABLE", nullptr, index_of(request), text);
}
