// Handlers of computed values: response codes and counts, ranges, ids with fall-backs, genres and ratings from the
// service's lists, type names, airing durations, content kinds and asset addresses.
#include <string_view>

#include "lookup/engine/engine.h"
#include "lookup/responses/handler_kit.h"
#include "lookup/responses/name_tables.h"
#include "runtime/containers/container.h"
#include "runtime/core/time.h"
#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "runtime/text/string_buffer.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt_map");

using namespace sdkmgr::lookup;
using sdkmgr::lookup::kit::bad_call;
using sdkmgr::lookup::kit::index_of;
using sdkmgr::lookup::kit::nothing;

namespace {

using names::Numbered;

// Scans the table from the front, so the first of two equal numbers wins. `otherwise` may be null,
// which lets result_name tell a miss from a hit.
template <size_t size>
const char* name_of(const Numbered (&table)[size], uint32_t number, const char* otherwise) {
    for (const Numbered& known : table) {
        if (known.number == number) return known.name;
    }
    return otherwise;
}

// A value that the object's node holds under the key once it has been answered.
vorn_result remembered(const sdkmgr_yelt_map_request* request, const char* computed, const char** text) {
    if (!request->object->primary) return nothing;
    // The text handed back is the one the node holds, not `computed`, so a caller may pass a
    // buffer on its own stack, as result_count does. With Existing::answer a value stored earlier
    // under this key wins over the new one.
    return value_put(request->object->primary, request->key, computed, true, Existing::answer, text);
}

// An element id, else the id of a descriptor type.
vorn_result id_with_fallback(const sdkmgr_yelt_map_request* request, const char* first, const char* fallback,
                             const char** text, uint32_t* count) {
    vorn_hdo_node* node = request->object->primary;
    if (count) {
        *count = node_count(node, first);
        // The fall-back is counted only when the first path has no match, and the two are never
        // added up: one element id and two descriptor items give 1.
        if (*count == 0) *count = node_count(node, fallback);
        return vorn::ok;
    }
    if (node_text(node, first, nullptr, index_of(request), text) == vorn::ok) return vorn::ok;
    return node_text(node, fallback, nullptr, index_of(request), text);
}

// The row path's number, named by a table.
template <size_t size>
vorn_result named_number(const sdkmgr_yelt_map_request* request, const Numbered (&table)[size], const char* otherwise,
                         const char** text, uint32_t* count) {
    if (count) return kit::row_count(request, count);
    const char* number = nullptr;
    VORN_TRY(kit::row_text(request, &number));
    *text = name_of(table, vorn_string_to_uint(number), otherwise);
    return vorn::ok;
}

// Given both when there is no usable list manager and when the ratings list is unavailable.
constexpr vorn_result locale_not_set = vorn::status(vorn::Package::manager, vorn::Message::locale_not_set);
constexpr vorn_result update_needed = vorn::failure(vorn::Package::manager, vorn::Message::list_update_needed);

// A list of the list manager's, given back at the end of the scope; and one element of it.
struct ListHold {
    // Holds a reference and two raw pointers that the destructor gives back, so the manager must
    // outlive the hold. A copy would release the same list and element a second time; keep one
    // hold per retrieval.
    const mervo_listmanager_interface& lists;
    void* list = nullptr;
    void* element = nullptr;
    ~ListHold() {
        // The element came out of the list, so it goes back first.
        drop_element();
        if (list) lists.list_release(list);
    }
    void drop_element() {
        if (element) lists.element_release(element);
        // Cleared so that a later call, or the destructor, does not release the same element
        // again.
        element = nullptr;
    }
};

// A manager whose list_retrieve entry is null counts as absent. Callers test for null and answer
// locale_not_set.
const mervo_listmanager_interface* list_manager() {
    const mervo_listmanager_interface* lists = interfaces().lists;
    return lists && lists->list_retrieve ? lists : nullptr;
}

// The version-2 id that the conversion list gives a version-1 genre id, in the object's pool.
vorn_result genre_convert(sdkmgr_yelt_response* object, const char* old_id, const char** text) {
    const mervo_listmanager_interface* lists = list_manager();
    if (!lists) return locale_not_set;
    ListHold held{*lists};
    // Writes straight into the hold, so the list is given back on every return below.
    VORN_TRY(lists->list_retrieve("mervo_list_type_genres", nullptr, nullptr, "mervo_desc_v1_v2", nullptr, nullptr,
                                  nullptr, &held.list));
    if (lists->element_get_by_id(held.list, vorn_string_to_uint(old_id), 0, &held.element) != vorn::ok) {
        return VORN_FAIL(invalid_argument);
    }
    const char* display = nullptr;
    // In this list the display text of an element is itself the version-2 id.
    VORN_TRY(lists->element_display_get(held.element, &display));
    // The pool call runs while the element and the list are still held; `held` releases them only
    // after the return value has been worked out.
    return _sdkmgr_lookup_yelt_response_pool(object, display, text);
}

// The display text of the object's rating whose rating type is the row's parameter.
vorn_result typed_rating_text(const sdkmgr_yelt_map_request* request, const char** text) {
    const mervo_listmanager_interface* lists = list_manager();
    if (!lists) return locale_not_set;
    const char* language = nullptr;
    const char* region = nullptr;
    const char* descriptor = nullptr;
    // Without a locale the three texts stay null and the list is asked for without language,
    // region or descriptor.
    if (mervo_locale_handle locale = locale_take(request->object)) {
        const vorn_result read = lists->locale_info_get(locale, nullptr, &language, &region, &descriptor, nullptr);
        // The texts live with the locale, which the object holds beyond this reference.
        locale_release(locale);
        // The result is checked only after the release above, so a failed read does not keep the
        // reference to the locale.
        VORN_TRY(read);
    }
    ListHold held{*lists};
    const vorn_result got = lists->list_retrieve("mervo_list_type_ratings", language, region, descriptor, nullptr,
                                                 nullptr, nullptr, &held.list);
    // This has to come before the general check, which would otherwise hand the list manager's own
    // code to the caller.
    if (vorn::message_of(got) == vorn::Message::list_unavailable) return locale_not_set;
    VORN_TRY(got);
    // Ordinals start at 1 and the loop has no bound of its own. It ends at a rating of the wanted
    // type, or when no k-th rating id can be read, and that status is then the answer.
    for (uint32_t k = 1;; ++k) {
        const char* id = nullptr;
        VORN_TRY(_sdkmgr_lookup_yelt_map_value_get(request->object, "_sdkmgr_val_list_rating_id", k, &id));
        // The element of the previous round must go back before the next lookup overwrites the
        // pointer, or it would never be released.
        held.drop_element();
        const char* type = nullptr;
        // A rating that is not in the list, has no type or has another type is passed over; it
        // does not end the search.
        if (lists->element_get_by_id(held.list, vorn_string_to_uint(id), 0, &held.element) != vorn::ok ||
            lists->element_value_get(held.element, "RATING_TYPE_ID", &type) != vorn::ok ||
            !vorn_string_equal(type, request->parameter, false)) {
            continue;
        }
        const char* display = nullptr;
        VORN_TRY(lists->element_display_get(held.element, &display));
        // The type matched but the list has no text for it. The search stops here and later
        // ratings of the same type are not tried.
        if (vorn_string_is_empty(display)) return update_needed;
        return _sdkmgr_lookup_yelt_response_pool(request->object, display, text);
    }
}

// The same path shape serves the other ids below with another descriptor type: 6 for origin, 7 for
// era, 8 for artist type.
constexpr const char* descriptor_genre = "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"5\"]/DESCRIPTOR_ITEM/@ID";

// The genre paths in the order tried; the last two hold version-1 ids.
constexpr const char* genre_paths[] = {
    "GENRE[@VERSION=\"2\"][@PRIMARY=\"Y\"]",
    "GENRE[@VERSION=\"2\"][@PRIMARY=\"N\"]",
    "GENRE[[!@VERSION]|[@VERSION=\"1\"]][@PRIMARY=\"Y\"]",
    "GENRE[[!@VERSION]|[@VERSION=\"1\"]][@PRIMARY=\"N\"]",
};
// An index into genre_paths, to be changed together with it: ids from paths 0 and 1 are given out
// as they are, those from 2 and 3 go through genre_convert. A path added among the version-2 ones
// must raise this number.
constexpr size_t first_version_one_path = 2;

}  // namespace

namespace sdkmgr::lookup {

const char* result_name(const char* code) {
    const uint32_t number = vorn_string_to_uint(code);
    // The table is asked before the ranges below, so a listed code keeps its own name even when it
    // falls into one of them.
    const char* name = name_of(names::results, number, nullptr);
    if (name) return name;
    // Integer division groups the codes by ten thousands: 40000 to 49999 give 4, and 50000 to
    // 59999 give 5.
    if (number / 10000 == 4) return "mervo_result_server_error";
    if (number / 10000 == 5) return "mervo_result_client_error";
    VORN_LOG(warning, "Unhandled error code: %s", code ? code : "");
    return "mervo_result_error";
}

// Prefers the node's own @CODE at `index`, and otherwise looks for the matched-track code of that
// position on the primary and then the secondary node.
vorn_result response_code_text(const sdkmgr_yelt_response* object, uint32_t index, const char** code) {
    if (node_text(object->primary, "@CODE", nullptr, index, code) == vorn::ok) return vorn::ok;
    vorn::Ref<vorn_hdo_node> variables;
    char digits[16];
    // `index` counts from 0 and ORD from 1, so index 0 asks for ORD "1". The largest 32-bit number
    // has ten digits, which fit with their terminator.
    vorn_string_from_uint(index + 1, digits, sizeof digits);
    VORN_TRY(variables_with(variables, "ORD", digits));
    // The ORD condition already picks the position, so the match index is 0 and not `index`.
    return path_text(object, "$TRACK_MATCHED_CODE[@ORD=%ORD]", variables.get(), 0, code);
}

vorn_result content_key_of(const char* datatype, const char** key) {
    *key = map_content_type(vorn::view_of(datatype));
    // A data type that has no key leaves *key null and answers absent.
    return *key ? vorn::ok : vorn::container::absent;
}

// Reads year, month, day, hour and minute. "2024-03-15T20:30" gives 2024, 3, 15, 20, 30 and is
// packed with month 2 and day 14, since those two count from 0 there. Seconds after a second colon
// are not read.
vorn_result date_parse(const char* text, uint32_t* packed) {
    if (!text || !packed) return VORN_FAIL(invalid_argument);
    // Each part is the leading number after its separator, which must be there and be followed by text.
    const char* at = text;
    uint32_t parts[5] = {vorn_string_to_uint(at)};
    constexpr char separators[] = {'-', '-', 'T', ':'};
    for (size_t i = 0; i < std::size(separators); ++i) {
        // Each search starts behind the previous separator, which is how the second '-' is found.
        // A date without a time, such as "2024-03-15", fails at 'T'.
        at = vorn_string_find_char(at, separators[i]);
        if (!at || at[1] == '\0') return VORN_FAIL(invalid_argument);
        ++at;
        parts[i + 1] = vorn_string_to_uint(at);
    }
    // Both are lowered by one below; an unsigned 0 would wrap around to 4294967295.
    if (parts[1] == 0 || parts[2] == 0) return VORN_FAIL(invalid_argument);
    return vorn_time_pack(parts[0], parts[1] - 1, parts[2] - 1, parts[3], parts[4], packed);
}

// Appends the host and then the URI, with each ${NAME} replaced by the property of that name. With
// SIZE = 170, the URI "a/${SIZE}/b" adds "a/", "170" and "/b". On a failure the buffer may already
// hold a part of the address.
vorn_result url_build(vorn_string_buffer* buffer, vorn_hdo_node* url, vorn_hdo_node* asset) {
    vorn::Ref<vorn_hdo_node> manifest;
    if (vorn_hdo_child_get(url, "CDS_MANIFEST", 0, manifest.out()) != vorn::ok) return nothing;
    const char* host = nullptr;
    const char* uri = nullptr;
    VORN_TRY(node_text(url, "$HOST", nullptr, 0, &host));
    VORN_TRY(node_text(url, "$URI", nullptr, 0, &uri));
    VORN_TRY(vorn_strbuf_append(buffer, host ? host : "", nullptr));

    // Includes the terminator, so names of up to 31 characters are looked up. A longer one is
    // dropped from the address like an unknown one.
    constexpr size_t name_room = 32;
    const std::string_view rest_of(uri ? uri : "");
    std::string_view rest = rest_of;
    for (size_t mark = rest.find("${"); mark != std::string_view::npos; mark = rest.find("${")) {
        VORN_TRY(vorn_strbuf_append_n(buffer, rest.data(), mark, nullptr));
        const size_t close = rest.find('}', mark + 2);
        // An opening mark without a closing brace ends the address: the text before it has been
        // appended, the rest is left out, and the call succeeds.
        if (close == std::string_view::npos) return vorn::ok;
        // In "a/${SIZE}/b" the mark is at 2 and the brace at 8, so the name starts at 4 and is 8 -
        // 2 - 2 = 4 long.
        const std::string_view name = rest.substr(mark + 2, close - mark - 2);
        if (name.size() < name_room) {
            // The name is the service's text: bound as a variable, it cannot change what the path asks.
            char name_text[name_room];
            vorn::Ref<vorn_hdo_node> variables;
            VORN_TRY(variables_with(variables, "NAME", vorn::copy_terminated(name_text, name)));
            constexpr const char* path = "$PROPERTY[@NAME=%NAME]";
            const char* property = nullptr;
            // The asset's own property wins over the manifest's. When neither has it, the
            // placeholder vanishes and building goes on.
            if (node_text(asset, path, variables.get(), 0, &property) == vorn::ok ||
                node_text(manifest.get(), path, variables.get(), 0, &property) == vorn::ok) {
                VORN_TRY(vorn_strbuf_append(buffer, property ? property : "", nullptr));
            }
        }
        // When the brace was the last character, close + 1 equals the size, which substr accepts
        // and answers with an empty rest.
        rest = rest.substr(close + 1);
    }
    // What follows the last placeholder, or the whole URI when it has none.
    return vorn_strbuf_append_n(buffer, rest.data(), rest.size(), nullptr);
}

}  // namespace sdkmgr::lookup

SDKMGR_YELT_HANDLER(response_code) {
    // Past this check the handler writes *count when `count` is given and *text otherwise, with no
    // null test of its own. The other handlers here follow the same pattern.
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    const sdkmgr_yelt_response* object = request->object;
    if (count) {
        *count = node_count(object->primary, "@CODE");
        if (*count != 0) return vorn::ok;
        // Unlike the text, which tries both nodes, this count looks at one: the secondary node is
        // used only when there is no primary.
        return vorn_hdo_vxpath_count(object->primary ? object->primary : object->secondary, "$TRACK_MATCHED_CODE",
                                     nullptr, count);
    }
    const char* code = nullptr;
    VORN_TRY(response_code_text(object, index_of(request), &code));
    *text = result_name(code);
    return vorn::ok;
}

SDKMGR_YELT_HANDLER(result_count) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    VORN_TRY(kit::single(request, count));
    if (count) return vorn::ok;
    char digits[16];
    vorn_string_from_uint(request->object->match_count, digits, sizeof digits);
    return remembered(request, digits, text);
}

SDKMGR_YELT_HANDLER(result_source) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    VORN_TRY(kit::single(request, count));
    if (text) *text = "mervo_result_source_online";
    return vorn::ok;
}

SDKMGR_YELT_HANDLER(role_id) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    // The count is a fixed 1 and does not consult the tree; whether a role id is there shows only
    // when the text is asked for.
    if (count) {
        *count = 1;
        return vorn::ok;
    }
    return kit::row_text(request, text);
}

SDKMGR_YELT_HANDLER(range) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    VORN_TRY(kit::single(request, count));
    if (count) return vorn::ok;
    const char* found = nullptr;
    // A row without a path, a path without a match and a null text all give "0", so a missing
    // range value is not an error.
    if (!request->path || node_text(request->object->primary, request->path, nullptr, 0, &found) != vorn::ok ||
        !found) {
        found = "0";
    }
    return remembered(request, found, text);
}

SDKMGR_YELT_HANDLER(artist_type_id) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    return id_with_fallback(request, "ARTIST_TYPE/@ID", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"8\"]/DESCRIPTOR_ITEM/@ID",
                            text, count);
}

SDKMGR_YELT_HANDLER(era_id) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    // Only an era marked as primary is taken from the elements; otherwise the descriptor decides.
    return id_with_fallback(request, "ERA[@PRIMARY=\"Y\"]/@ID",
                            "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"7\"]/DESCRIPTOR_ITEM/@ID", text, count);
}

SDKMGR_YELT_HANDLER(origin_id) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    return id_with_fallback(request, "ORIGIN/@ID", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"6\"]/DESCRIPTOR_ITEM/@ID", text,
                            count);
}

// A version-1 genre id is converted through the service's genre list, which the list manager provides.
SDKMGR_YELT_HANDLER(genre_id) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    vorn_hdo_node* node = request->object->primary;
    const uint32_t described = node_count(node, descriptor_genre);
    if (count) {
        *count = described > 0 || node_count(node, "GENRE") > 0 ? 1 : 0;
        return vorn::ok;
    }
    if (request->ordinal > 1) return nothing;
    // Once a descriptor genre exists the GENRE elements are not looked at, even when reading the
    // descriptor's text fails.
    if (described > 0) {
        return node_text(node, descriptor_genre, nullptr, 0, text) == vorn::ok ? vorn::ok : nothing;
    }
    for (size_t i = 0; i < std::size(genre_paths); ++i) {
        const uint32_t genres = node_count(node, genre_paths[i]);
        for (uint32_t at = 0; at < genres; ++at) {
            vorn::Ref<vorn_hdo_node> genre;
            const char* id = nullptr;
            // A genre without an ID is skipped, and the next match or the next path gets its turn.
            if (vorn_hdo_vxpath_get_node(node, genre_paths[i], nullptr, at, genre.out()) != vorn::ok ||
                vorn_hdo_attr_get(genre.get(), "ID", &id) != vorn::ok) {
                continue;
            }
            if (i < first_version_one_path) {
                *text = id;
                return vorn::ok;
            }
            // The first version-1 id found decides. When it cannot be converted the answer is
            // nothing; later genres are not tried.
            const vorn_result converted = genre_convert(request->object, id, text);
            return converted == vorn::ok ? vorn::ok : nothing;
        }
    }
    return nothing;
}

SDKMGR_YELT_HANDLER(typed_rating) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    if (!request->parameter) return VORN_REPORT(bad_call);
    if (!count) return typed_rating_text(request, text);
    const char* found = nullptr;
    // Counting runs the whole search and discards the text. Any result but ok, a missing list
    // manager included, counts as 0 and is not passed on.
    const vorn_result result = typed_rating_text(request, &found);
    *count = result == vorn::ok ? 1 : 0;
    return vorn::ok;
}

SDKMGR_YELT_HANDLER(match_info_type) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    VORN_TRY(kit::single(request, count));
    if (count) return vorn::ok;
    const char* code = nullptr;
    // A failed read is not returned: the lookup goes on with an empty text, so this handler still
    // answers with a name.
    if (vorn_failed(kit::row_text(request, &code)) || !code) code = "";
    *text = name_of(names::match_info_types, vorn_string_to_uint(code), "mervo_val_match_info_typed_undefined");
    return vorn::ok;
}

SDKMGR_YELT_HANDLER(album_type) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    // A number outside the table gives the unknown type, but a row text that cannot be read is
    // returned as a failure, unlike in match_info_type.
    return named_number(request, names::album_types, "mervo_albumtype_unknown", text, count);
}

// An airing's length in milliseconds, worked out once from its dates; empty when they do not give one.
SDKMGR_YELT_HANDLER(duration) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    VORN_TRY(kit::single(request, count));
    if (count) return vorn::ok;
    // Answered before the node is needed, so the unit is available even for an object without a
    // primary node.
    if (request->path && vorn::equal_ignoring_ascii_case(request->path, "UNITS")) {
        *text = "ms";
        return vorn::ok;
    }
    vorn_hdo_node* airing = request->object->primary;
    if (!airing) return nothing;
    const char* start = nullptr;
    const char* end = nullptr;
    uint32_t from = 0;
    uint32_t to = 0;
    char digits[24] = "";
    // The steps depend on each other from left to right, and the first that fails leaves `digits`
    // empty. An end before the start does the same, which keeps the difference from running
    // backwards.
    if (node_text(airing, "DATE[@TYPE=\"START\"]", nullptr, 0, &start) == vorn::ok &&
        node_text(airing, "DATE[@TYPE=\"END\"]", nullptr, 0, &end) == vorn::ok &&
        date_parse(start, &from) == vorn::ok && date_parse(end, &to) == vorn::ok && from <= to) {
        uint64_t seconds = 0;
        if (vorn_time_packed_diff(from, to, &seconds) == vorn::ok) {
            // From 20:00 to 21:30 is 5400 seconds, stored as "5400000". The product is 64 bits
            // wide, at most 20 digits, and fits the buffer.
            vorn_string_snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(seconds) * 1000);
        }
    }
    // An empty result is stored too, so unusable dates give a success with an empty text.
    return value_put(airing, "_COMP_DURATION", digits, false, Existing::answer, text);
}

SDKMGR_YELT_HANDLER(content_type) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    if (count) return kit::row_count(request, count);
    const char* datatype = nullptr;
    VORN_TRY(kit::row_text(request, &datatype));
    return content_key_of(datatype, text);
}

SDKMGR_YELT_HANDLER(asset_url) {
    if (!kit::value_call(request, text, child, count)) return VORN_REPORT(bad_call);
    if (count) return kit::row_count(request, count);
    // Here the primary node describes the address and the secondary one is the asset that receives
    // the finished text.
    vorn_hdo_node* asset = request->object->secondary;
    if (!asset || !request->object->primary) return nothing;
    // An address built by an earlier call is given out again without building it anew.
    if (value_text(asset, "ASSET_URL", index_of(request), text) == vorn::ok) return vorn::ok;
    // Declared before the buffer that uses it, so it is still there when the buffer is released.
    char room[256];
    vorn::Ref<vorn_string_buffer> buffer;
    VORN_TRY(vorn_strbuf_create(buffer.out(), room, sizeof room));
    VORN_TRY(url_build(buffer.get(), request->object->primary, asset));
    const char* url = nullptr;
    VORN_TRY(vorn_strbuf_get(buffer.get(), &url, nullptr));
    // `url` belongs to the buffer, which ends with this call; the caller gets the text that the
    // asset node holds.
    return value_put(asset, "ASSET_URL", url ? url : "", false, Existing::answer, text);
}
