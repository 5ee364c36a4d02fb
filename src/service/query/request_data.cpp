// Placing the items of request data, by the request's type.
#include <algorithm>
#include <string_view>

#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "service/query/package.h"
#include "service/query/query.h"
#include "service/query/request_places.h"

VORN_SOURCE(yelt, "yelt_request");

namespace vorn::yelt {

namespace {

// One item, and the REQUEST with its type.
struct Item {
    // The request and both texts are borrowed for the length of one set_data call; an Item must
    // not be kept beyond it.
    vorn_hdo_node* request;
    uint32_t type;
    std::string_view key;
    const char* text;
    // Its meaning is up to the builder: the number of an offset, of a FILEINFO, of a DVBIDS or of
    // a channel's TUI. Several builders do not use it.
    uint32_t index;

    uint32_t kind_code() const { return kind_of(type); }
    uint32_t input() const { return class_of(type); }
};

using Builder = vorn_result (*)(const Item& item);

constexpr char album_object[] = "yelt_data_value_object_type_album";

// The common end of most builders: the table says which keys are taken, and a key without a row is
// an invalid argument. Places start from the REQUEST itself, not from a child that the builder has
// just made.
vorn_result put_row(const Item& item, std::span<const Place> places) {
    const Place* place = place_for(places, item.key);
    return place ? put(item.request, *place, item.text, item.index) : VORN_FAIL(invalid_argument);
}

// The album type is the one value that is written. Other object types are accepted and leave the
// request as it is, so the caller sees no difference in the result.
vorn_result object_type(const Item& item) {
    return vorn_string_equal(item.text, album_object, false) ? put_value(item.request, "OBJECT_TYPE", "ALBUM") : ok;
}

vorn_result identifier(const Item& item) {
    if (item.key == "yelt_lookup_data_object_type") return object_type(item);
    return put_row(item, places::identifier);
}

// Shared by the TOC and the fingerprint builders, so that Wembrolitex data carries the same
// algorithm name and version whichever class of request brings it.
vorn_result fingerprint_values(vorn_hdo_node* node, const char* text) {
    VORN_TRY(put_value(node, "ALGORITHM_NAME", "Wembrolitex"));
    VORN_TRY(put_value(node, "ALGORITHM_VERSION", "1.1"));
    return put_value(node, "DATA", text);
}

vorn_result audio_toc(const Item& item) {
    if (item.key == "yelt_lookup_data_wbx_querydata") {
        Node fingerprint;
        VORN_TRY(child(item.request, "FINGERPRINT", fingerprint));
        return fingerprint_values(fingerprint.get(), item.text);
    }
    // A range has no place in a TOC look-up. The keys are accepted and dropped, so a caller may
    // set them without regard to the class; text_search does write them.
    if (item.key == "yelt_lookup_data_result_range_start" || item.key == "yelt_lookup_data_result_range_end") {
        return ok;
    }
    return put_row(item, places::audio_toc);
}

// The TOC's OFFSETS value of the item's index: the one whose ORD is index + 1, appended with that ORD when there is
// none. Its position is the index whenever the items come in order.
vorn_result offsets_value(const Item& item, vorn_hdo_node* toc, const char* text, uint32_t* position) {
    // ORD counts from 1 and the index from 0: index 2 looks for ORD "3". Twelve bytes hold the
    // longest 32-bit number, ten digits, with its end.
    char ordinal[12];
    vorn_string_snprintf(ordinal, sizeof ordinal, "%u", item.index + 1);
    uint32_t count = 0;
    VORN_TRY(vorn_hdo_value_count(toc, "OFFSETS", &count));
    for (uint32_t i = 0; i < count; ++i) {
        Ref<vorn_hdo_value_handle> value;
        VORN_TRY(vorn_hdo_value_get(toc, "OFFSETS", i, value.out()));
        const char* given = nullptr;
        // A value without an ORD, or with another one, is passed over rather than treated as an
        // error.
        if (vorn_hdo_value_attr_get(value.get(), "ORD", &given) != ok || !vorn_string_equal(given, ordinal, false)) {
            continue;
        }
        *position = i;
        // NULL text means that the caller wants just the position, to hang an attribute on; text
        // that is already there is kept.
        return text ? vorn_hdo_value_set_string(value.get(), text) : ok;
    }
    *position = count;
    // The count taken before the append is the position of the new value. If index 4 comes first,
    // it lands at position 0 with ORD "5", which is why callers must use *position and not the
    // index.
    VORN_TRY(add_value(toc, "OFFSETS", text));
    return put_value_attribute(toc, "OFFSETS", count, "ORD", ordinal);
}

// One builder for both disc formats, told apart by the bluray_toc flag. The keys that belong to
// one format are refused for the other before a TOC is made for them, so a refused key leaves no
// empty TOC behind.
vorn_result video_toc(const Item& item) {
    const bool bluray = (item.type & flag::bluray_toc) != 0;
    Node toc;
    if (item.key == "yelt_lookup_data_vid_toc_offsets") {
        VORN_TRY(child(item.request, "TOC", toc));
        uint32_t position = 0;
        return offsets_value(item, toc.get(), item.text, &position);
    }
    if (const auto row = std::ranges::find(places::offsets_attributes, item.key, &places::OffsetsAttribute::key);
        row != std::end(places::offsets_attributes)) {
        // Each attribute row says which formats take it. An attribute may come before its offset:
        // offsets_value then appends a value without text, and the offset fills it in when it
        // arrives.
        if (!(bluray ? row->bluray : row->dvd)) return VORN_FAIL(invalid_argument);
        VORN_TRY(child(item.request, "TOC", toc));
        uint32_t position = 0;
        VORN_TRY(offsets_value(item, toc.get(), nullptr, &position));
        return put_value_attribute(toc.get(), "OFFSETS", position, row->name, item.text);
    }
    if (item.key == "vorn_yelt_lookup_data_vid_toc_type") {
        if (bluray) return VORN_FAIL(invalid_argument);
        // Angles are the one TOC type that is written; another type is accepted without effect.
        if (!vorn_string_equal(item.text, "vorn_yelt_lookup_data_value_toc_type_dvd_angles", false)) return ok;
        VORN_TRY(child(item.request, "TOC", toc));
        return vorn_hdo_attr_set(toc.get(), "TYPE", "ANGLES");
    }
    const bool xid = item.key.starts_with("yelt_lookup_data_vid_xid_");
    // The region is refused for Blu-ray and the XID keys for DVD. Both stand in the shared table,
    // so without this test put_row would take them for either format.
    if ((bluray && item.key == "yelt_lookup_data_vid_vx_region") || (!bluray && xid)) {
        return VORN_FAIL(invalid_argument);
    }
    return put_row(item, places::video_toc);
}

// The TOC classes reach this for every kind, but just albums and video products have a TOC to
// fill; data for another kind is accepted and dropped.
vorn_result table_of_contents(const Item& item) {
    if (item.kind_code() == kind::album) return audio_toc(item);
    if (item.kind_code() == kind::video_product) return video_toc(item);
    return ok;
}

// ---- Text searches ----

vorn_result fragment(vorn_hdo_node* term, const char* text, const char* target) {
    VORN_TRY(put_value(term, "FRAGMENT", text));
    return target ? put_value(term, "TARGETNAME", target) : ok;
}

// NULL for a key without a row, which the callers use as their test for whether the key is taken
// at all.
const char* target_name(std::span<const places::Target> targets, std::string_view key) {
    const auto row = std::ranges::find(targets, key, &places::Target::key);
    return row == targets.end() ? nullptr : row->name;
}

const places::VideoTarget* video_target(std::string_view key) {
    const auto row = std::ranges::find(places::video_targets, key, &places::VideoTarget::key);
    return row == std::end(places::video_targets) ? nullptr : &*row;
}

// Fills a SEARCHTERM for the item; 0x90160001 when the rule does not take the key.
vorn_result search_term(const Item& item, vorn_hdo_node* term) {
    const uint32_t item_kind = item.kind_code();
    if (item.type & flag::preset_search) {
        // Kinds 0x03 to 0x05, that is album, track and lyric, can be preset searches. No PRESET is
        // written here; it can come through the request option yelt_option_preset.
        const char* target = item_kind >= kind::album && item_kind <= kind::lyric
                                 ? target_name(places::preset_targets, item.key)
                                 : nullptr;
        return target ? fragment(term, item.text, target) : VORN_FAIL(invalid_argument);
    }
    if (item_kind == kind::suggest) {
        // The first row whose bit is set in the type decides both the preset and the column in
        // which the key's target name is read.
        const auto suggest =
            std::ranges::find_if(places::suggests, [&](const places::Suggest& row) { return item.type & row.bit; });
        if (suggest == std::end(places::suggests)) return VORN_FAIL(invalid_argument);
        VORN_TRY(put_value(item.request, "PRESET", suggest->preset));
        const places::VideoTarget* row = video_target(item.key);
        // The row has its own mark for suggestions, so a key with a name in this column is still
        // refused when the mark is not set.
        if (!row || !row->suggested[suggest->column]) return VORN_FAIL(invalid_argument);
        return fragment(term, item.text, row->names[suggest->column]);
    }
    if (item.type & flag::dvd_title) {
        if (item_kind != kind::video_product || item.key != "yelt_lookup_data_vid_title")
            return VORN_FAIL(invalid_argument);
        VORN_TRY(put_value(item.request, "PRESET", "DVD-TITLE-1"));
        return fragment(term, item.text, "DVD_TITLE");
    }
    switch (item_kind) {
        case kind::album:
        case kind::track: {
            const char* field = target_name(places::album_fields, item.key);
            if (!field) return VORN_FAIL(invalid_argument);
            Node target;
            VORN_TRY(child(term, "SEARCHTARGET", target));
            // The key decides the object, not the request's kind: a track title makes a TRACK
            // target even in an album search, and the other keys make an ALBUM target.
            const bool track = item.key == "yelt_lookup_data_track_title";
            VORN_TRY(put_value(target.get(), "OBJECTNAME", track ? "TRACK" : "ALBUM"));
            VORN_TRY(put_value(target.get(), "FIELDNAME", field));
            return fragment(term, item.text, nullptr);
        }
        case kind::lyric: {
            const char* target = target_name(places::lyric_targets, item.key);
            if (!target) return VORN_FAIL(invalid_argument);
            VORN_TRY(put_value(item.request, "PRESET", "LYRICS-1"));
            return fragment(term, item.text, target);
        }
        case kind::video_product:
        case kind::video_work:
        case kind::video_series:
        case kind::video_contributor: {
            // The kind picks a preset and a column of the shared target table. A NULL name in that
            // column means that this kind does not take the key, and the request gets no PRESET
            // then.
            const auto [preset, column] = item_kind == kind::video_product ? std::pair{"DVD-MORE-1", places::dvd_more}
                                          : item_kind == kind::video_work  ? std::pair{"AV_WORK-1", places::video_work}
                                          : item_kind == kind::video_series
                                              ? std::pair{"SERIES-1", places::series}
                                              : std::pair{"VIDEO_CONTRIBUTOR-1", places::contributor};
            const places::VideoTarget* row = video_target(item.key);
            if (!row || !row->names[column]) return VORN_FAIL(invalid_argument);
            VORN_TRY(put_value(item.request, "PRESET", preset));
            return fragment(term, item.text, row->names[column]);
        }
        default: return VORN_FAIL(invalid_argument);
    }
}

vorn_result text_search(const Item& item) {
    // Both ends go into one RANGE, so start and end may come in either order and in separate
    // calls.
    if (item.key == "yelt_lookup_data_result_range_start" || item.key == "yelt_lookup_data_result_range_end") {
        Node range;
        VORN_TRY(child(item.request, "RANGE", range));
        return put_value(range.get(), item.key.ends_with("start") ? "START" : "END", item.text);
    }
    // These two are preferences, written as a FILTER. The keys of the filter table become a
    // SEARCHFILTER instead, with the mode that their row gives.
    if (item.key == "yelt_lookup_data_vid_tv_system" || item.key == "yelt_lookup_data_vid_vx_region") {
        Node filter;
        VORN_TRY(new_child(item.request, "FILTER", true, filter));
        VORN_TRY(vorn_hdo_attr_set(filter.get(), "MODE", "PREFERRED"));
        const bool tv = item.key == "yelt_lookup_data_vid_tv_system";
        VORN_TRY(put_value(filter.get(), "FILTERNAME", tv ? "TVSYSTEM" : "REGION"));
        return put_value(filter.get(), "VALUE", item.text);
    }
    if (item.key == "yelt_lookup_data_epg_program_title") return put_value(item.request, "TVPROGRAM_TITLE", item.text);
    if (const auto filter = std::ranges::find(places::filters, item.key, &places::Filter::key);
        filter != std::end(places::filters)) {
        Node made;
        VORN_TRY(new_child(item.request, "SEARCHFILTER", false, made));
        VORN_TRY(vorn_hdo_attr_set(made.get(), "MODE", filter->mode));
        VORN_TRY(put_value(made.get(), "FILTERNAME", filter->name));
        return put_value(made.get(), "VALUE", item.text);
    }

    // The SEARCHTERM joins the request only once it is filled.
    Node term;
    VORN_TRY(vorn_hdo_create(term.out()));
    VORN_TRY(search_term(item, term.get()));
    return vorn_hdo_child_add(item.request, "SEARCHTERM", term.get(), 0);
}

// ---- The other builders ----

vorn_result chained_input(const Item& item) {
    Node locator;
    VORN_TRY(child(item.request, "INPUT_LOCATOR", locator));
    if (item.key == "yelt_lookup_data_chained_input_ident") {
        VORN_TRY(put_value(locator.get(), "IDENT", item.text));
        return put_value(locator.get(), "INPUT_TYPE", "TUI_ID");
    }
    if (item.key == "yelt_lookup_data_object_type") return object_type(item);
    return put_row(item, places::chained);
}

vorn_result mui(const Item& item) { return put_row(item, places::mui); }

vorn_result set_request_option(const Item& item, const char* key, const char* value) {
    return vorn_yelt_request_set_option(item.request, key, value);
}

// DATE and POS are single values, while each TUI is appended to the TUI_ID values. Of the keys
// with this prefix, the channel key marks its TUI as TVCHANNEL, and those not named here fall to
// MEDIA_OBJECT.
vorn_result match_state(const Item& item) {
    Node state, afp;
    VORN_TRY(child(item.request, "MATCH_STATE", state));
    VORN_TRY(child(state.get(), "AFP_ID", afp));
    if (item.key == "yelt_lookup_data_fpx_matchstate_date") return put_value(afp.get(), "DATE", item.text);
    if (item.key == "yelt_lookup_data_fpx_matchstate_pos") return put_value(afp.get(), "POS", item.text);
    const bool channel = item.key == "yelt_lookup_data_fpx_matchstate_afp_ch_tui";
    // Counted before the append, so it is the new value's position: the first TUI gets its TYPE at
    // 0, the second at 1.
    uint32_t count = 0;
    VORN_TRY(vorn_hdo_value_count(afp.get(), "TUI_ID", &count));
    VORN_TRY(add_value(afp.get(), "TUI_ID", item.text));
    return put_value_attribute(afp.get(), "TUI_ID", count, "TYPE", channel ? "TVCHANNEL" : "MEDIA_OBJECT");
}

// A match_id request turns its data into options and FP_DATA, and ignores keys it has no use for.
// The other kinds put theirs into MATCH_STATE or FINGERPRINT, or where the table says, and a key
// missing from the table is refused.
vorn_result fingerprint(const Item& item) {
    if (item.kind_code() == kind::match_id) {
        if (item.key == "yelt_lookup_data_vid_xid_source") {
            VORN_TRY(set_request_option(item, "PREFER_XID", item.text));
            return set_request_option(item, "MATCH_MODE", "SEQUENTIAL");
        }
        // The item's text is not used; its presence is enough to choose the mode. This and the XID
        // source write the same MATCH_MODE option, so the one set last decides.
        if (item.key == "yelt_lookup_data_object_type") return set_request_option(item, "MATCH_MODE", "STANDARD");
        if (item.key == "yelt_lookup_data_wbx_querydata") return put_value(item.request, "FP_DATA", item.text);
        return ok;
    }
    if (item.key.starts_with("yelt_lookup_data_fpx_matchstate_")) return match_state(item);
    if (item.key == "yelt_lookup_data_result_range_start" || item.key == "yelt_lookup_data_result_range_end") {
        return ok;
    }
    if (item.key != "yelt_lookup_data_fpx_querydata" && item.key != "yelt_lookup_data_wbx_querydata") {
        return put_row(item, places::fingerprint);
    }

    Node print;
    VORN_TRY(child(item.request, "FINGERPRINT", print));
    // Wembrolitex data is named by algorithm and version; other fingerprints are XML text,
    // described by the attributes of their DATA value.
    if (item.input() == input_class::wembrolitex) return fingerprint_values(print.get(), item.text);
    VORN_TRY(put_value(print.get(), "DATA", item.text));
    const uint32_t item_kind = item.kind_code();
    // Example: type 0x713 is kind acr with a fingerprint, so SUBTYPE is AUDIO; 0x714 is acr_video
    // and gives VIDEO. A kind that is not listed here counts as video.
    const bool audio = item_kind == kind::album || item_kind == kind::track || item_kind == kind::acr ||
                       item_kind == kind::media_fingerprint;
    // The attributes go to value 0 of DATA, so the value has to be written first.
    VORN_TRY(put_value_attribute(print.get(), "DATA", 0, "MIME_TYPE", "text/xml"));
    VORN_TRY(put_value_attribute(print.get(), "DATA", 0, "ENCODING", "CDATA"));
    return put_value_attribute(print.get(), "DATA", 0, "SUBTYPE", audio ? "AUDIO" : "VIDEO");
}

vorn_result opaque_data(const Item& item) {
    if (item.key.starts_with("yelt_lookup_data_chunk_")) return put_row(item, places::opaque_chunks);

    const bool text = item.key == "yelt_lookup_data_opaque_data";
    const char* attribute = text ? nullptr : target_name(places::data_attributes, item.key);
    // The key is checked before DATA is touched, so an unknown key does not leave an empty value
    // in the request.
    if (!text && !attribute) return VORN_FAIL(invalid_argument);

    // One DATA value keeps its text and its attributes, whichever comes first.
    uint32_t count = 0;
    VORN_TRY(vorn_hdo_value_count(item.request, "DATA", &count));
    if (count == 0) VORN_TRY(put_value(item.request, "DATA", nullptr));
    // An attribute that comes before the text finds the empty value made above. The text is later
    // set on that same value through its handle, not added as a second one.
    if (attribute) return put_value_attribute(item.request, "DATA", 0, attribute, item.text);
    Ref<vorn_hdo_value_handle> data;
    VORN_TRY(vorn_hdo_value_get(item.request, "DATA", 0, data.out()));
    return vorn_hdo_value_set_string(data.get(), item.text);
}

vorn_result external_id(const Item& item) {
    uint32_t count = 0;
    VORN_TRY(vorn_hdo_child_count(item.request, "XID", &count));
    // The option is needed once per request. It is added while there is no XID yet; an item that
    // finds an XID in place skips it.
    if (count == 0) {
        Node option;
        VORN_TRY(new_child(item.request, "OPTION", true, option));
        VORN_TRY(put_value(option.get(), "PARAMETER", "ALLOW_MULTIPLE"));
        VORN_TRY(put_value(option.get(), "VALUE", "Y"));
    }
    return put_row(item, places::external_id);
}

vorn_result compare(const Item& item) { return put_row(item, places::compare); }
vorn_result fingerprint_query(const Item& item) { return put_row(item, places::fingerprint_query); }

vorn_result vxuid(const Item& item) {
    if (item.key == "yelt_lookup_data_object_type") return object_type(item);
    return put_row(item, places::vxuid);
}

// A location with a "." that reads as a non-zero number is an address; anything else a country.
bool is_address(const char* location) {
    // Both tests are needed: a bare number such as "49" has no dot and is taken as a country, and
    // a name with a dot in it does not read as a number.
    return vorn_string_find_char(location, '.') && vorn_string_to_uint(location) != 0;
}

// Registration and hello share the client's keys, which are tried first. With with_user false the
// remaining keys are refused; hello goes on to the location and the user's places.
vorn_result identity(const Item& item, bool with_user) {
    if (const Place* place = place_for(places::client, item.key)) return put(item.request, *place, item.text, 0);
    if (!with_user) return VORN_FAIL(invalid_argument);
    if (item.key == "yelt_request_data_userlocation") {
        Node field;
        VORN_TRY(new_child(item.request, "FIELD", true, field));
        VORN_TRY(put_value(field.get(), "KEY", is_address(item.text) ? "USER_IP_ADDRESS" : "COUNTRY"));
        return put_value(field.get(), "VALUE", item.text);
    }
    return put_row(item, places::user);
}

vorn_result client(const Item& item) { return identity(item, false); }
vorn_result hello(const Item& item) { return identity(item, true); }

vorn_result file_info(const Item& item) {
    uint32_t count = 0;
    VORN_TRY(vorn_hdo_child_count(item.request, "FILEINFO", &count));
    // FILEINFO entries must be started without gaps. With two present, index 0 or 1 adds to an
    // existing entry, 2 starts the third, and 3 is refused as incorrect usage.
    if (item.index > count) return VORN_FAIL(incorrect_usage);
    const Place* place = place_for(places::file_info, item.key);
    if (!place) return VORN_FAIL(invalid_argument);
    Node info;
    VORN_TRY(child_at(item.request, "FILEINFO", item.index, info));
    // The index has done its work in choosing the FILEINFO; inside it the place is filled at 0.
    return put(info.get(), *place, item.text, 0);
}

vorn_result tv_grid(const Item& item);

vorn_result tv_provider(const Item& item) {
    Node provider;
    VORN_TRY(child(item.request, "TVPROVIDER", provider));
    // The identifier and its tag go into the same TUI child, as ID and TAG, so they may come in
    // either order.
    if (item.key == "yelt_lookup_data_tvprovider_tui" || item.key == "yelt_lookup_data_tvprovider_tui_tag") {
        Node tui;
        VORN_TRY(child(provider.get(), "TUI", tui));
        return put_value(tui.get(), item.key.ends_with("tag") ? "TAG" : "ID", item.text);
    }
    return put_row(item, places::tv_provider);
}

// The index picks the DVBIDS, so the items of one channel must share an index to end up together.
// The key is checked first, and a refused one adds no DVBIDS.
vorn_result dvb(const Item& item) {
    const Place* place = place_for(places::dvb, item.key);
    if (!place) return VORN_FAIL(invalid_argument);
    Node ids;
    VORN_TRY(child_at(item.request, "DVBIDS", item.index, ids));
    return put(ids.get(), *place, item.text, 0);
}

vorn_result region(const Item& item) { return put_row(item, places::region); }
vorn_result list(const Item& item) { return put_row(item, places::list); }
vorn_result list_file_set(const Item& item) { return put_row(item, places::list_file_set); }
vorn_result genre(const Item& item) { return put_row(item, places::genre); }

vorn_result tv_grid(const Item& item) {
    if (item.key == "yelt_lookup_data_start_date" || item.key == "yelt_lookup_data_end_date") {
        // Dates are appended, not replaced. The count before the append is the position at which
        // the new value gets its START or END.
        uint32_t count = 0;
        VORN_TRY(vorn_hdo_value_count(item.request, "DATE", &count));
        VORN_TRY(add_value(item.request, "DATE", item.text));
        const bool start = item.key == "yelt_lookup_data_start_date";
        return put_value_attribute(item.request, "DATE", count, "TYPE", start ? "START" : "END");
    }
    if (item.key == "yelt_lookup_data_tvchannel_tui" || item.key == "yelt_lookup_data_tvchannel_tui_tag") {
        Node channel, tui;
        VORN_TRY(child(item.request, "TVCHANNEL", channel));
        // All channels share one TVCHANNEL with a TUI for each index. A channel's identifier and
        // tag must therefore come with the same index.
        VORN_TRY(child_at(channel.get(), "TUI", item.index, tui));
        return put_value(tui.get(), item.key.ends_with("tag") ? "TAG" : "ID", item.text);
    }
    // This key is matched without regard to ASCII case: the given key is lowered character by
    // character, and the literal must stay in lower case for that to work.
    if (std::ranges::equal(item.key, std::string_view("yelt_lookup_data_tvchannel_vxuid"), {}, to_lower_ascii<char>)) {
        Node channel;
        VORN_TRY(child(item.request, "TVCHANNEL", channel));
        return add_value(channel.get(), "VXUID", item.text);
    }
    // The grid borrows the handling of the title and the range from text_search. Both return there
    // before a SEARCHTERM is made, so the grid request gets none.
    if (item.key == "yelt_lookup_data_epg_program_title" || item.key == "yelt_lookup_data_result_range_start" ||
        item.key == "yelt_lookup_data_result_range_end") {
        return text_search(item);
    }
    return identifier(item);
}

// The builder for the request's type, or NULL when the type takes no data.
Builder builder_for(uint32_t type) {
    const uint32_t input = class_of(type), kind = kind_of(type);
    // Must stand before the switch: 0x1062 has class vxuid, which would otherwise send it to the
    // vxuid builder.
    if (type == 0x1062) return tv_provider;
    switch (input) {
        case input_class::tui:
            // Leaves 0x162 and 0x165 to the whole codes below, where they get the provider and
            // grid builders; 0x365 escapes the text case in the same way.
            if (kind != kind::tv_channel_by_provider && kind != kind::tv_grid) return identifier;
            break;
        case input_class::toc:
        case input_class::toc_wembrolitex:
        case input_class::toc_xid: return table_of_contents;
        case input_class::text:
            if (kind != kind::tv_grid) return text_search;
            break;
        case input_class::chained: return chained_input;
        case input_class::mui: return mui;
        case input_class::fingerprint:
        case input_class::wembrolitex: return fingerprint;
        case input_class::opaque: return opaque_data;
        case input_class::xid: return external_id;
        case input_class::xid_fingerprint: return compare;
        case input_class::tui_fingerprint: return fingerprint_query;
        case input_class::vxuid: return vxuid;
        default: break;
    }
    if (kind == kind::registration) return client;
    if (kind == kind::hello) return hello;
    if (kind == kind::album_id) return file_info;
    // Whole type codes, as the table of request types has them.
    switch (type) {
        case 0x65:
        case 0x165:
        case 0x365: return tv_grid;
        case 0x162: return tv_provider;
        case 0x63: return dvb;
        case 0x64: return region;
        case 0x09: return list;
        case 0x04000009: return list_file_set;
        // Its class byte, 0x0B, has no case above, so the code comes through to this switch.
        case 0x01000B30: return genre;
        default: return nullptr;
    }
}

}  // namespace

}  // namespace vorn::yelt

// Checks the arguments and hands the item to the builder for the type stored in the request. Empty
// values are turned away here, so the builders can count on a text. The type must be there, so the
// node has to come from vorn_yelt_request_create.
vorn_result vorn_yelt_request_set_data(vorn_hdo_node* request, const char* key, const char* value, uint32_t index) {
    if (!vorn::yelt::running()) return VORN_FAIL(not_initialized);
    if (!request || vorn_string_is_empty(key) || vorn_string_is_empty(value)) return VORN_FAIL(invalid_argument);
    if (std::string_view(key) == "yelt_lookup_data_none") return vorn::ok;

    uint32_t type = 0;
    VORN_TRY(VORN_REPORT(vorn::yelt::type_of(request, type)));
    const vorn::yelt::Builder builder = vorn::yelt::builder_for(type);
    // A type that takes no data, such as 0x12 for the connection test, gives a status and not a
    // failure; the request has not been changed at this point.
    if (!builder) return vorn::status(vorn::Package::hdo, vorn::Message::not_found);
    return VORN_REPORT(builder({request, type, key, value, index}));
}
