#include "kmo/xml/provider.h"

#include "datatree/hdo/hdo.h"
#include "kmo/xml/key_map.h"
#include "kmo/xml/object.h"
#include "runtime/core/guards.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_impl_kmo_map");

using sdkmgr::kmo_xml::Handler;
using sdkmgr::kmo_xml::KeyRow;
using sdkmgr::kmo_xml::KeyTable;

namespace {

// What a row is asked for: the path, the ordinal (from 1) and, for a child, where it goes.
struct Query {
    const sdkmgr_kmo_xml* object;
    const char* path;
    uint32_t ordinal;
};

vorn_result path_count(const sdkmgr_kmo_xml* object, const char* path, uint32_t* count) {
    *count = 0;
    if (!object->tree) return vorn::ok;
    return vorn_hdo_vxpath_count(object->tree, path, nullptr, count);
}

// Runs `read(tree, variables, match)` for the query: a "%ORD" path reads the ordinal as that variable and takes its
// first match, any other path takes match number ordinal - 1.
template <class Read>
vorn_result with_match(const Query& query, Read&& read) {
    if (!query.object->tree) return VORN_STATUS(not_found);
    if (!sdkmgr::kmo_xml::has_ordinal_variable(query.path)) return read(query.object->tree, nullptr, query.ordinal - 1);

    vorn::Ref<vorn_hdo_node> variables;
    VORN_TRY(vorn_hdo_create(variables.out()));
    char digits[16];
    vorn_string_from_uint(query.ordinal, digits, sizeof digits);
    VORN_TRY(vorn_hdo_value_add_string(variables.get(), sdkmgr::kmo_xml::ordinal_variable.substr(1).data(), digits,
                                       vorn::hdo::replace, nullptr));
    return read(query.object->tree, variables.get(), 0);
}

vorn_result row_value(const Query& query, const char** value) {
    return with_match(query, [&](vorn_hdo_node* tree, vorn_hdo_node* variables, uint32_t match) {
        const char* text = nullptr;
        VORN_TRY(vorn_hdo_vxpath_get_string(tree, query.path, variables, match, &text));
        *value = text ? text : "";
        return vorn::ok;
    });
}

vorn_result row_child(const Query& query, const KeyRow& row, std::string_view child_context, sdkmgr_kmo_xml** child,
                      const sdkmgr_kmo_provider** child_table) {
    if (row.handler == Handler::matched_tracks) {
        vorn::Ref<vorn_hdo_node> track;
        if (query.object->matched_tracks.find(query.object->tree, query.ordinal, track.out())) {
            return sdkmgr::kmo_xml::object_create(child_context, track.get(), child, child_table);
        }
    }
    return with_match(query, [&](vorn_hdo_node* tree, vorn_hdo_node* variables, uint32_t match) {
        vorn::Ref<vorn_hdo_node> node;
        VORN_TRY(vorn_hdo_vxpath_get_node(tree, query.path, variables, match, node.out()));
        return sdkmgr::kmo_xml::object_create(child_context, node.get(), child, child_table);
    });
}

// Whether the ordinal lies within the key's count, for rows that are read only so far.
vorn_result check_bound(const sdkmgr_kmo_xml* object, const KeyRow& row, uint32_t ordinal) {
    if (row.handler != Handler::matched_tracks) return vorn::ok;
    const char* counter = sdkmgr::kmo_xml::count_path_find(row.key);
    if (!counter) return VORN_STATUS(not_found);
    uint32_t count = 0;
    VORN_TRY(path_count(object, counter, &count));
    return ordinal <= count ? vorn::ok : VORN_STATUS(not_found);
}

// The row that answers a value or child, or the failure that says why there is none.
vorn_result row_find(const sdkmgr_kmo_xml* object, const char* key, bool child, const KeyRow** row) {
    const KeyTable* table = sdkmgr::kmo_xml::key_table_find(object->context);
    if (!table) {
        if (child) return vorn::status(vorn::Package::datatypes, vorn::Message::not_found);
        VORN_LOG(error, "No keys for context %s", object->context);
        return VORN_FAIL(unsupported);
    }
    *row = sdkmgr::kmo_xml::key_row_find(*table, key);
    if (!*row) {
        VORN_LOG(error, "No row for key %s", key);
        return VORN_FAIL(unsupported);
    }
    return vorn::ok;
}

vorn_result row_count(const sdkmgr_kmo_xml* object, const KeyRow& row, uint32_t* count) {
    if (row.handler == Handler::zero) return VORN_FAIL(invalid_argument);
    *count = 0;
    if (!row.path) return vorn::ok;
    // Such rows are counted through the count-path map.
    if (sdkmgr::kmo_xml::has_ordinal_variable(row.path)) return VORN_FAIL(unsupported);
    return path_count(object, row.path, count);
}

const sdkmgr_kmo_xml* object_of(void* object) { return static_cast<const sdkmgr_kmo_xml*>(object); }

}  // namespace

vorn_result _sdkmgr_kmo_map_context_name_get(void* object, const char** name) {
    if (!object || !name) return VORN_FAIL(invalid_argument);
    *name = object_of(object)->context;
    return vorn::ok;
}

// A row with a plain path counts that path; a key without one (no row, no path, a "%ORD" path) counts over its own
// path when the count-path map has one, in any context.
vorn_result _sdkmgr_kmo_map_count(void* object, const char* key, uint32_t* count) {
    if (!object || vorn_string_is_empty(key) || !count) return VORN_FAIL(invalid_argument);
    const sdkmgr_kmo_xml* xml = object_of(object);
    const KeyTable* table = sdkmgr::kmo_xml::key_table_find(xml->context);
    const KeyRow* row = table ? sdkmgr::kmo_xml::key_row_find(*table, key) : nullptr;
    if (row && row->path && !sdkmgr::kmo_xml::has_ordinal_variable(row->path)) return row_count(xml, *row, count);
    if (const char* counter = sdkmgr::kmo_xml::count_path_find(key)) return path_count(xml, counter, count);
    if (!table) return vorn::status(vorn::Package::datatypes, vorn::Message::not_found);
    if (!row) {
        VORN_LOG(error, "No row for key %s", key);
        return VORN_FAIL(unsupported);
    }
    return row_count(xml, *row, count);
}

vorn_result _sdkmgr_kmo_map_value_get(void* object, const char* key, uint32_t ordinal, const char** value) {
    if (!object || vorn_string_is_empty(key) || ordinal == 0 || !value) return VORN_FAIL(invalid_argument);
    const sdkmgr_kmo_xml* xml = object_of(object);
    const KeyRow* row = nullptr;
    VORN_TRY(row_find(xml, key, false, &row));
    if (row->handler == Handler::zero) {
        *value = "0";
        return vorn::ok;
    }
    if (!row->path) return VORN_STATUS(not_found);
    VORN_TRY(check_bound(xml, *row, ordinal));
    return row_value({xml, row->path, ordinal}, value);
}

vorn_result _sdkmgr_kmo_map_child_get(void* object, const char* key, uint32_t ordinal, uint8_t, void** child,
                                      const sdkmgr_kmo_provider** child_table) {
    if (!object || vorn_string_is_empty(key) || ordinal == 0 || !child || !child_table) {
        return VORN_FAIL(invalid_argument);
    }
    const sdkmgr_kmo_xml* xml = object_of(object);
    const KeyRow* row = nullptr;
    VORN_TRY(row_find(xml, key, true, &row));
    if (row->handler == Handler::zero) return VORN_FAIL(invalid_argument);
    if (!row->path) return VORN_STATUS(not_found);

    // What stands before the "!" is the child's context.
    const std::string_view whole(key);
    const size_t mark = whole.find('!');
    if (mark == std::string_view::npos) return VORN_FAIL(invalid_argument);
    VORN_TRY(check_bound(xml, *row, ordinal));

    sdkmgr_kmo_xml* made = nullptr;
    VORN_TRY(row_child({xml, row->path, ordinal}, *row, whole.substr(0, mark), &made, child_table));
    *child = made;
    return vorn::ok;
}
