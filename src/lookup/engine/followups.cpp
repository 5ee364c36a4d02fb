// Follow-up requests: after the first send, the requests that complete its answers. Several album matches each need
// their full album, links or extra data; a single album needs its audio works; video and TV answers list objects that
// are fetched one by one. All of them go into the follow-up context, which is sent once.
#include <algorithm>

#include "lookup/engine/followup_kit.h"
#include "lookup/engine/followup_tables.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "service/query/query.h"

VORN_SOURCE(manager, "lookup_followups");

using namespace sdkmgr::lookup::followup;

namespace {

constexpr char option_class[] = "mervo_lookup_option_class";
constexpr char option_globalids[] = "mervo_lookup_option_globalids";
constexpr char option_alternates[] = "mervo_lookup_option_alternates";
constexpr char option_xids[] = "mervo_lookup_option_xids";
constexpr char option_content[] = "mervo_lookup_option_content";
constexpr char option_exp[] = "mervo_lookup_option_exp";
constexpr char type_audio_work[] = "mervo_lookup_type_audio_work";

// Where the follow-ups of one caller request go: the follow-up context and the request record they are filed under.
struct Target {
    sdkmgr_lookup_yelt_context* followup = nullptr;
    sdkmgr_lookup_yelt_request* record = nullptr;
};

// The record that the follow-ups of `request` are filed under in the follow-up context, with the request's service
// name, replace flag and options. A record of that ident made before (the works of several requests share "WORK")
// is taken again.
vorn_result target_of(sdkmgr_lookup_yelt_context* followup, const sdkmgr_lookup_yelt_request* request,
                      const char* type_key, const char* ident, Target& target) {
    target.followup = followup;
    target.record = followup->requests.find(ident);
    if (target.record) return vorn::ok;
    return _sdkmgr_lookup_yelt_request_create(followup, type_key, ident, request->service.get(), request->replace,
                                              &request->options, &target.record);
}

// One protocol request about the object of that TUI and tag. A type code of 0 makes none, and neither does a name
// that the follow-up context has asked under already.
vorn_result request_add(const Target& target, uint32_t type, const Name& name, const char* tui, const char* tag) {
    VORN_TRY(name.result());
    if (!type || target.followup->slots.find(name.c_str())) return vorn::ok;
    Node request;
    VORN_TRY(vorn_yelt_request_create(type, request.out()));
    for (const auto& [key, value] :
         {std::pair{"yelt_lookup_data_tui", tui}, std::pair{"yelt_lookup_data_tui_tag", tag}}) {
        if (vorn_string_is_empty(value)) continue;
        const vorn_result placed = vorn_yelt_request_set_data(request.get(), key, value, 0);
        if (vorn_failed(placed)) return VORN_REPORT(placed);
    }
    if (type & vorn::yelt::flag::link) VORN_TRY(vorn_yelt_request_set_option(request.get(), "URL", "1"));
    VORN_TRY(vorn_yelt_transaction_add_request(target.followup->transaction.get(), request.get(), name.c_str(),
                                               target.record->service.get(), target.record->replace));
    ++target.followup->pending;
    return _sdkmgr_lookup_yelt_response_slot_add(target.followup, type, name.c_str());
}

// The objects of a request kind, and the requests made for each.
const tables::KindRow* kind_row(uint32_t kind_value) {
    for (const tables::KindRow& row : tables::kind_rows) {
        if (row.kind == kind_value) return &row;
    }
    return nullptr;
}

const tables::Codes* relation_codes(const char* object_type) {
    if (!object_type) return nullptr;
    for (const tables::RelationRow& row : tables::relation_rows) {
        if (vorn_string_equal(row.object_type, object_type, false)) return &row.codes;
    }
    return nullptr;
}

// ---- Music ----

// The full album, links and extra data of each album in range.
vorn_result per_album(sdkmgr_lookup_yelt_context* context, const sdkmgr_lookup_yelt_request* request,
                      sdkmgr_lookup_yelt_context* followup, const Albums& albums) {
    const char* ident = request->ident.get();
    const bool full = albums.count == 1 && kind_of(request) != kind::track;
    const Name link_name("LINK", ident), extra_name("EXTRA", ident);
    VORN_TRY(link_name.result());
    VORN_TRY(extra_name.result());
    const bool link = context->slots.find(link_name.c_str()) != nullptr;
    const bool extra = context->slots.find(extra_name.c_str()) != nullptr;
    if (!full && !link && !extra) return vorn::ok;

    Target target;
    VORN_TRY(target_of(followup, request, request->type_key.get(), ident, target));
    for (uint32_t i = 0; i < albums.count; ++i) {
        Node album;
        VORN_TRY(albums.at(i, album.out()));
        const char* tui = text_at(album.get(), "TUI/$ID");
        const char* tag = text_at(album.get(), "TUI/$TAG");
        if (full) VORN_TRY(request_add(target, tables::album_codes.object, Name("ALBUM", ident, i), tui, tag));
        if (link) VORN_TRY(request_add(target, tables::album_codes.link, Name("LINK", ident, i), tui, tag));
        if (extra) VORN_TRY(request_add(target, tables::album_codes.extra, Name("EXTRA", ident, i), tui, tag));
    }
    return vorn::ok;
}

// Several matches: per-album follow-ups when one album is left of an album look-up, or when the chained link or extra
// answer could not say enough about several albums.
vorn_result multi(sdkmgr_lookup_yelt_context* context, const sdkmgr_lookup_yelt_request* request,
                  sdkmgr_lookup_yelt_context* followup, vorn_hdo_node* primary) {
    const Albums albums = albums_of(request, primary);
    if (albums.count == 0) return vorn::ok;
    const char* ident = request->ident.get();
    const Answer link = answer_of(context, Name("LINK", ident).c_str(), false);
    const Answer extra = answer_of(context, Name("EXTRA", ident).c_str(), false);
    const bool wanted = (albums.count == 1 && kind_of(request) != kind::track) ||
                        (link.present && link.code != code::single) || (extra.present && extra.code != code::single);
    return wanted ? per_album(context, request, followup, albums) : vorn::ok;
}

// The audio works of a single album, with their extra data and links when the options ask for them.
vorn_result single(sdkmgr_lookup_yelt_context* context, const sdkmgr_lookup_yelt_request* request,
                   sdkmgr_lookup_yelt_context* followup) {
    if (!option_true(request, option_class)) return vorn::ok;
    const bool globalids = option_true(request, option_globalids);
    const bool alternates = option_true(request, option_alternates);
    const char* ident = request->ident.get();
    const Answer extra = answer_of(context, Name("EXTRA", ident).c_str());
    if (!extra.present) return vorn::ok;
    Works works;
    VORN_TRY(works_of(extra.tree.get(), works));
    if (works.all().empty()) return vorn::ok;

    Target target;
    VORN_TRY(target_of(followup, request, type_audio_work, "WORK", target));
    uint32_t i = 0;
    for (const Work& work : works.all()) {
        const Name name("WORK", ident, i);
        VORN_TRY(request_add(target, tables::work_code, name, work.tui, work.tag));
        if (alternates) {
            const Name chained("EXTRA", ident, i);
            VORN_TRY(chained.result());
            VORN_TRY(_sdkmgr_lookup_yelt_chained_request_add(followup, target.record, vorn::yelt::flag::extra,
                                                             name.c_str(), chained.c_str()));
        }
        if (globalids) {
            const Name chained("LINK", ident, i);
            VORN_TRY(chained.result());
            VORN_TRY(_sdkmgr_lookup_yelt_chained_request_add(followup, target.record, vorn::yelt::flag::link,
                                                             name.c_str(), chained.c_str()));
        }
        ++i;
    }
    return vorn::ok;
}

vorn_result music(sdkmgr_lookup_yelt_context* context, sdkmgr_lookup_yelt_request* request,
                  sdkmgr_lookup_yelt_context* followup) {
    const Answer primary = answer_of(context, request->ident.get());
    if (!primary.present) return vorn::ok;
    switch (primary.code) {
        case code::one_of_several: return single(context, request, followup);
        case code::several:
        case code::fuzzy:
            VORN_TRY(_sdkmgr_lookup_yelt_result_range_apply(request, primary.tree.get()));
            return multi(context, request, followup, primary.tree.get());
        default: return vorn::ok;
    }
}

vorn_result album_id(sdkmgr_lookup_yelt_context* context, sdkmgr_lookup_yelt_request* request,
                     sdkmgr_lookup_yelt_context* followup) {
    const Answer primary = answer_of(context, request->ident.get(), false);
    if (!primary.present || primary.code != code::single) return vorn::ok;
    return single(context, request, followup);
}

// ---- Video and TV ----

// The object of each relation, with its links and extra data when the options ask for them.
vorn_result idrelation(const sdkmgr_lookup_yelt_request* request, sdkmgr_lookup_yelt_context* followup,
                       vorn_hdo_node* primary) {
    const uint32_t count = children_named(primary, "IDRELATION");
    if (count == 0) return vorn::ok;
    const bool link = option_true(request, option_xids) || option_true(request, option_content);
    const bool extra = option_true(request, option_exp);
    const char* ident = request->ident.get();

    Target target;
    VORN_TRY(target_of(followup, request, request->type_key.get(), ident, target));
    for (uint32_t i = 0; i < count; ++i) {
        Node relation;
        VORN_TRY(vorn_hdo_child_get(primary, "IDRELATION", i, relation.out()));
        const tables::Codes* codes = relation_codes(text_at(relation.get(), "$OBJECT_TYPE"));
        if (!codes) continue;
        const char* tui = text_at(relation.get(), "TUI/$ID");
        const char* tag = text_at(relation.get(), "TUI/$TAG");
        VORN_TRY(request_add(target, codes->object, Name("OBJECT", ident, i), tui, tag));
        if (link) VORN_TRY(request_add(target, codes->link, Name("LINK", ident, i), tui, tag));
        if (extra) VORN_TRY(request_add(target, codes->extra, Name("EXTRA", ident, i), tui, tag));
    }
    return vorn::ok;
}

// Each object of the answer: in full when it is the only one, and its links and extra data when asked for.
vorn_result per_object(const sdkmgr_lookup_yelt_request* request, sdkmgr_lookup_yelt_context* followup,
                       vorn_hdo_node* primary, const tables::KindRow& row, uint32_t count, bool link, bool extra) {
    if (count == 0) {
        VORN_LOG(warning, "Video follow up function called with an object count of: %d", count);
        return VORN_FAIL(invalid_argument);
    }
    const bool full = count == 1;
    if (!full && !link && !extra) return vorn::ok;
    const char* ident = request->ident.get();

    Target target;
    VORN_TRY(target_of(followup, request, request->type_key.get(), ident, target));
    for (uint32_t i = 0; i < count; ++i) {
        Node object;
        VORN_TRY(vorn_hdo_child_get(primary, row.element, i, object.out()));
        const char* tui = text_at(object.get(), "TUI/$ID");
        const char* tag = text_at(object.get(), "TUI/$TAG");
        // Named for the element and not for the request: two requests of one kind ask under the same names.
        if (full) VORN_TRY(request_add(target, row.codes.object, Name(row.element, i), tui, tag));
        if (link) VORN_TRY(request_add(target, row.codes.link, Name("LINK", ident, i), tui, tag));
        if (extra) VORN_TRY(request_add(target, row.codes.extra, Name("EXTRA", ident, i), tui, tag));
    }
    return vorn::ok;
}

// The objects of a video or TV answer, when the chained link or extra answer could not cover them.
vorn_result tv_objects(sdkmgr_lookup_yelt_context* context, const sdkmgr_lookup_yelt_request* request,
                       sdkmgr_lookup_yelt_context* followup, vorn_hdo_node* primary) {
    const tables::KindRow* row = kind_row(kind_of(request));
    if (!row) return VORN_FAIL(unsupported);
    const uint32_t count = children_named(primary, row->element);
    if (count == 0) return vorn::ok;
    const char* ident = request->ident.get();
    const Answer link = answer_of(context, Name("LINK", ident).c_str(), false);
    const Answer extra = answer_of(context, Name("EXTRA", ident).c_str(), false);
    const bool link_needed = link.present && !is_one_of(link.code, {code::single, code::one_of_several});
    if (extra.present && !is_one_of(extra.code, {code::single, code::one_of_several})) {
        return per_object(request, followup, primary, *row, count, link_needed, true);
    }
    if (link_needed || count == 1) return per_object(request, followup, primary, *row, count, link_needed, false);
    return vorn::ok;
}

vorn_result video(sdkmgr_lookup_yelt_context* context, sdkmgr_lookup_yelt_request* request,
                  sdkmgr_lookup_yelt_context* followup) {
    const Answer primary = answer_of(context, request->ident.get());
    if (!primary.present || primary.code == code::no_match) return vorn::ok;
    const uint32_t kind_value = kind_of(request);
    vorn_hdo_node* tree = primary.tree.get();
    if (by_external_id(request)) {
        const bool related = kind_value == kind::video_object || is_one_of(primary.code, {code::several, code::fuzzy});
        return related ? idrelation(request, followup, tree) : vorn::ok;
    }
    if (acr_kind(kind_value)) {
        const bool answered = primary.code >= code::single && primary.code <= code::fuzzy;
        return answered && children_named(tree, "TVPROGRAM") > 0 ? tv_objects(context, request, followup, tree)
                                                                 : vorn::ok;
    }
    if (is_one_of(primary.code, {code::several, code::fuzzy, code::several_more, code::fuzzy_more})) {
        return tv_objects(context, request, followup, tree);
    }
    return vorn::ok;
}

bool video_kind(uint32_t kind_value) {
    return (kind_value >= kind::video_product && kind_value <= kind::tv_program) || acr_kind(kind_value) ||
           is_one_of(kind_value, {kind::media_fingerprint, kind::tv_channel, kind::tv_channel_by_provider,
                                  kind::tv_channel_by_dvb});
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_followups_add(sdkmgr_lookup_yelt_context* context, sdkmgr_lookup_yelt_request* request,
                                              sdkmgr_lookup_yelt_context* followup) {
    if (!context || !request || !followup || !followup->transaction) return VORN_FAIL(invalid_argument);
    const uint32_t kind_value = kind_of(request);
    vorn_result result = vorn::ok;
    if (kind_value == kind::album || kind_value == kind::track) {
        result = music(context, request, followup);
    } else if (kind_value == kind::album_id) {
        result = album_id(context, request, followup);
    } else if (video_kind(kind_value)) {
        result = video(context, request, followup);
    }
    return best_effort(result);
}

vorn_result _sdkmgr_lookup_yelt_result_range_apply(const sdkmgr_lookup_yelt_request* request, vorn_hdo_node* primary) {
    if (!request || !primary) return VORN_FAIL(invalid_argument);
    if (!request->range_start || !request->range_end) return vorn::ok;
    const uint32_t count = children_named(primary, "ALBUM");
    uint32_t start = 1;
    uint32_t end = count;
    Node range;
    const bool given = vorn_hdo_child_get(primary, "RANGE", 0, range.out()) == vorn::ok;
    if (given) {
        if (const char* text = text_at(range.get(), "$START")) start = vorn_string_to_uint(text);
        if (const char* text = text_at(range.get(), "$END")) end = vorn_string_to_uint(text);
    }

    if (request->range_start > start || request->range_end < end) {
        Node match;
        if (vorn_hdo_child_get(primary, "ALBUM_MATCH", 0, match.out()) != vorn::ok) {
            static_cast<void>(vorn_hdo_child_get(primary, "SEARCH_MATCH", 0, match.out()));
        }
        // The locators hold the results from `start` on; positions are counted from there.
        const uint32_t first = start;
        if (request->range_end < end) {
            end = request->range_end;
            const uint32_t kept = end >= first ? end - first + 1 : 0;
            while (match && vorn_hdo_child_remove(match.get(), "ALBUM_LOCATOR", kept, nullptr) == vorn::ok) {
            }
        }
        if (request->range_start > start) {
            start = request->range_start;
            for (uint32_t dropped = first; dropped < start && match; ++dropped) {
                if (vorn_hdo_child_remove(match.get(), "ALBUM_LOCATOR", 0, nullptr) != vorn::ok) break;
            }
        }
    }
    if (given) return vorn::ok;

    VORN_TRY(vorn_hdo_create(range.out()));
    char digits[vorn::number_text_size];
    VORN_TRY(vorn_hdo_value_add_string(range.get(), "START", vorn_string_from_uint(start, digits, sizeof digits), 0,
                                       nullptr));
    VORN_TRY(
        vorn_hdo_value_add_string(range.get(), "END", vorn_string_from_uint(end, digits, sizeof digits), 0, nullptr));
    VORN_TRY(vorn_hdo_value_add_string(range.get(), "COUNT", vorn_string_from_uint(count, digits, sizeof digits), 0,
                                       nullptr));
    VORN_TRY(vorn_hdo_attr_set(range.get(), "faked", "1"));
    return vorn_hdo_child_add(primary, "RANGE", range.get(), 0);
}

const char* _sdkmgr_lookup_yelt_video_element_name(uint32_t kind_value) {
    const tables::KindRow* row = kind_row(kind_value);
    return row && row->named ? row->element : nullptr;
}
