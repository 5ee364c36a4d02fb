// The render table and its templates. The rows, their order and their numbers are part of what applications see
// and of the serialized texts that they keep: they do not change.
#include "kmo/render/table.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "kmo/render/kinds.h"
#include "runtime/text/string.h"

namespace sdkmgr::render {

namespace {

using Field = sdkmgr_kmo_render_field;
using namespace multiplicity;

// The number of rows is part of the type, so the helpers below deduce it and no count is written
// by hand next to a template.
template <size_t n>
using Rows = std::array<Field, n>;

// An attribute has no sub-template and is read once, at the ordinal of the element that it belongs
// to.
constexpr Field attribute(const char* key, const char* element, uint32_t level) {
    return {key, element, kind::attribute, level, once, nullptr, 0};
}

// Without attribute rows the JSON form is a plain string; the overload below, which takes
// attribute rows, gives an object with a "VALUE" member instead. Giving a row its first attribute
// therefore changes the shape that a JSON reader sees.
constexpr Field value(const char* key, const char* element, uint32_t level, uint32_t multiplicity) {
    return {key, element, kind::value, level, multiplicity, nullptr, 0};
}

// A row of the kind with a sub-template.
template <uint32_t row_kind, size_t n>
constexpr Field nesting(const char* key, const char* element, uint32_t level, uint32_t multiplicity,
                        const Rows<n>& rows) {
    // The row keeps a pointer to the sub-template, not a copy. The sub-template has to be a
    // constant at namespace scope: a `rows(...)` written in place would be a temporary, and a
    // constexpr row that points to a temporary does not compile.
    return {key, element, row_kind, level, multiplicity, rows.data(), n};
}

// A value row's sub-template holds its attribute rows.
template <size_t n>
constexpr Field value(const char* key, const char* element, uint32_t level, uint32_t multiplicity,
                      const Rows<n>& attributes) {
    return nesting<kind::value>(key, element, level, multiplicity, attributes);
}

template <size_t n>
constexpr Field child(const char* key, const char* element, uint32_t level, uint32_t multiplicity,
                      const Rows<n>& fields) {
    // The key is looked up in the parent; the keys in `fields` are then looked up in the child
    // that it finds.
    return nesting<kind::child>(key, element, level, multiplicity, fields);
}

// The sub-template's rows are keyed by context names; each names the element and the template of such a child.
template <size_t n>
constexpr Field typed_child(const char* key, const char* element, uint32_t level, uint32_t multiplicity,
                            const Rows<n>& by_context) {
    // The element may be null, as in match_response, because the row chosen by the child's context
    // brings its own.
    return nesting<kind::typed_child>(key, element, level, multiplicity, by_context);
}

template <size_t n>
constexpr Field group(const char* element, uint32_t level, const Rows<n>& fields) {
    // The key is null since no other object is looked up: the rows inside read the same object as
    // the rows around the group. That also makes a repeat count pointless, so it is fixed to once.
    return nesting<kind::group>(nullptr, element, level, once, fields);
}

template <size_t n>
constexpr Field per_value(const char* key, const char* element, uint32_t level, uint32_t multiplicity,
                          const Rows<n>& fields) {
    // The key only drives the repetition. To show its text as well, the sub-template has to name
    // it again, as dvb_triplet does.
    return nesting<kind::group_per_value>(key, element, level, multiplicity, fields);
}

// A single row counts 1 and a run of rows counts its length. rows() adds these up to size its
// result before it copies anything.
template <class Part>
inline constexpr size_t count_of = 1;
template <size_t n>
inline constexpr size_t count_of<Rows<n>> = n;

// Rows and runs of rows, one after the other.
template <class... Parts>
constexpr auto rows(const Parts&... parts) {
    // Runs are flattened, so the result holds rows and no runs. video_series_brief, for example,
    // is 4 rows of object_ids, then tui, then the title, then 2 attachments: 8 rows.
    Rows<(count_of<Parts> + ...)> all{};
    size_t at = 0;
    const auto put = [&](const auto& part) {
        // The branch is picked at compile time because each one compiles for its own kind of part
        // only: a row cannot be iterated, and a run cannot be assigned to one slot.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(part)>, Field>) {
            all[at++] = part;
        } else {
            for (const Field& field : part) all[at++] = field;
        }
    };
    (put(parts), ...);
    // The parts were copied by a fold over the comma operator, which runs from left to right, so
    // rows come out in the order in which a template lists them.
    return all;
}

template <size_t n>
constexpr sdkmgr_kmo_render_entry entry(const char* context, const char* element, const Rows<n>& fields) {
    // As with nested rows, the entry points at the template's storage and takes its count from the
    // type.
    return {context, element, fields.data(), n};
}

// clang-format off

// ---- Rows and runs of rows that several templates share ----

constexpr Field lang = attribute("mervo_val_displaylang", "LANG", flag::always);
// The rows from here to genre_level3 are copied into each template that names them. Changing one
// changes every such template, and with them the texts of several contexts.
constexpr Field full_result = value("mervo_val_full_result", "FULL_RESULT", flag::standard, once);
// Its bit is not the standard one, so flags of 0, which the exports turn into the standard bit
// alone, do not ask for it.
constexpr Field discover_seed = value("mervo_val_discoverseed", "DISCOVER_SEED", flag::discover_seed, once);
constexpr Field track_count = value("mervo_val_albumtrackcnt", "TRACK_COUNT", flag::standard, once);
// Always rendered once its parent is. What keeps it out of ordinary texts is the QX group around
// it, which carries the serialization bit.
constexpr Field ge = value("_sdkmgr_val_list_genre_id", "GE", flag::always, once);
constexpr Field type_level1 = value("mervo_val_list_l1arttype", "TYPE_LEVEL1", flag::standard, once);
constexpr Field type_level2 = value("mervo_val_list_l2arttype", "TYPE_LEVEL2", flag::standard, once);
constexpr Field date_original = value("mervo_val_date_original_release", "DATE_ORIGINAL", flag::standard, once);
constexpr Field matched = value("mervo_val_matched", "MATCHED", flag::standard, once);
constexpr Field date_release = value("mervo_val_daterel", "DATE_RELEASE", flag::standard, once);
constexpr Field notes = value("mervo_val_notes", "NOTES", flag::standard, once);
// The first genre level also carries the standard bit: 0x1 | 0x1000 is 0x1001. A standard
// rendering, 0x1, shares a bit with it but none with 0x2000 or 0x4000, so the two finer levels
// have to be asked for by their own bits.
constexpr Field genre_level1 = value("mervo_val_list_l1genre", "GENRE_LEVEL1", flag::standard | flag::genre_level1, once);
constexpr Field genre_level2 = value("mervo_val_list_l2genre", "GENRE_LEVEL2", flag::genre_level2, once);
constexpr Field genre_level3 = value("mervo_val_list_l3genre", "GENRE_LEVEL3", flag::genre_level3, once);
// Shared by the full and the brief video work and by the TV program, so the three show episode
// numbers alike.
constexpr auto episode_numbers = rows(
    value("mervo_val_series_episode", "SERIES_EPISODE", flag::standard, once),
    value("mervo_val_series_episode_count", "SERIES_EPISODE_COUNT", flag::standard, once),
    value("mervo_val_season_episode", "SEASON_EPISODE", flag::standard, once),
    value("mervo_val_season_episode_count", "SEASON_EPISODE_COUNT", flag::standard, once),
    value("mervo_val_season_number", "SEASON_NUMBER", flag::standard, once),
    value("mervo_val_season_count", "SEASON_COUNT", flag::standard, once));
// Opens most of the response templates. Those for TV programs, channels, providers and video clips
// go without it, and acr_response lists only the three range rows.
constexpr auto result_set = rows(
    value("mervo_val_decision", "NEEDS_DECISION", flag::standard, once),
    value("mervo_val_resultcount", "RESULT_COUNT", flag::standard, once),
    value("mervo_val_rangestart", "RANGE_START", flag::standard, once),
    value("mervo_val_rangeend", "RANGE_END", flag::standard, once),
    value("mervo_val_rangecount", "RANGE_TOTAL", flag::standard, once));
// None of these has the standard bit; asking for the four together takes 0x10 | 0x20 | 0x100 |
// 0x200 = 0x330. The contributor template does not use this run but writes the four rows out, with
// the serialization bit added to VXUID, so a change here has to be weighed there too.
constexpr auto object_ids = rows(
    value("mervo_val_serialized", "KMO", flag::embedded, once),
    value("mervo_val_vxid", "VXID", flag::vxid, once),
    value("mervo_val_vxuid", "VXUID", flag::vxuid, once),
    value("mervo_val_productid", "PRODUCT_ID", flag::product_id, once));
// These four are plain values. video_making has its own four with the same keys and elements but
// with an ID attribute, so the two sets differ in JSON: a string here, an object there.
constexpr auto origin_levels = rows(
    value("mervo_val_list_l1origin", "ORIGIN_LEVEL1", flag::standard, once),
    value("mervo_val_list_l2origin", "ORIGIN_LEVEL2", flag::standard, once),
    value("mervo_val_list_l3origin", "ORIGIN_LEVEL3", flag::standard, once),
    value("mervo_val_list_l4origin", "ORIGIN_LEVEL4", flag::standard, once));
constexpr auto genre_levels = rows(
    genre_level1,
    genre_level2,
    genre_level3);
// Shared by the contributor, the contributor inside a credit, and the credit itself.
constexpr auto era_levels = rows(
    value("mervo_val_desc_l1era", "ERA_LEVEL1", flag::standard, once),
    value("mervo_val_desc_l2era", "ERA_LEVEL2", flag::standard, once),
    value("mervo_val_desc_l3era", "ERA_LEVEL3", flag::standard, once));

// ---- Templates, each before those that name it ----

constexpr auto tui_attributes = rows(
    attribute("_sdkmgr_val_tui_rev", "REV", flag::internal),
    attribute("mervo_val_tui_tag", "TAG", flag::always));
// Carries three bits, 0x80 | 0x80000 | 0x20000000 = 0x20080080, so internal renderings name it as
// well as those that ask for the TUI. The REV attribute inside has the internal bit alone.
constexpr Field tui = value("mervo_val_tui", "TUI", flag::tui | flag::internal | flag::serialization, once, tui_attributes);
// The same row without the internal bit, 0x20000080. A rendering with 0x80000 alone shares a bit
// with the row above and none with this one. Contributors, video discs and TV airings use it, so
// swapping the two changes their internal texts.
constexpr Field tui_stored = value("mervo_val_tui", "TUI", flag::tui | flag::serialization, once, tui_attributes);

// Belongs to the REV element of an album, which takes its text from one key and this TAG from
// another.
constexpr auto revision_attributes = rows(
    attribute("_sdkmgr_val_tui_rev_tag", "TAG", flag::standard | flag::internal));

// A group needs a sub-template of its own even for one row, since it points at an array and not at
// a row.
constexpr auto album_qx = rows(
    ge);

constexpr auto package_lang_attributes = rows(
    attribute("_sdkmgr_val_list_language_id", "ID", flag::always),
    attribute("mervo_val_pkglang", "LANG", flag::always));
// The text and the LANG attribute come from two keys: mervo_val_pkglang_display and
// mervo_val_pkglang.
constexpr Field package_lang = value("mervo_val_pkglang_display", "PACKAGE_LANG", flag::standard, once, package_lang_attributes);

// Serves the sortable form of titles and of names, hence one key from each side.
constexpr auto sortable_attributes = rows(
    attribute("mervo_val_name_sortable_scheme", "SCHEME", flag::always),
    attribute("mervo_val_title_sortable_language", "LANG", flag::always));

// One template for every title, whatever element it appears under; the row that nests it gives the
// element its name. LANG and DISPLAY are always rendered, so a title that is nested at all shows
// these two if it has them. SORTABLE and PREFIX come with the standard bit here, unlike in `name`.
constexpr auto title = rows(
    attribute("_sdkmgr_val_list_language_id", "LANG_ID", flag::internal),
    lang,
    value("mervo_val_display", "DISPLAY", flag::always, once),
    value("mervo_val_name_sortable", "SORTABLE", flag::standard | flag::internal, once, sortable_attributes),
    value("mervo_val_prefix", "PREFIX", flag::standard | flag::internal, repeated),
    value("mervo_val_maintitle", "MAIN_TITLE", flag::standard, once),
    value("mervo_val_edition", "EDITION", flag::standard, once),
    value("_sdkmgr_val_sort_raw", "SORTABLE_RAW", flag::raw_sort, once),
    value("_sdkmgr_val_variant_type", "VARIANT_TYPE", flag::internal, once));
// Alternate titles are the one kind of these four that repeats. Their bit, 0x2000000, lies above
// the 20 bits that an application may pass, so it is masked out of the caller's flags.
constexpr Field title_alternate_child = child("mervo_ctx_title!alt", "TITLE_ALTERNATE", flag::alternates, repeated, title);
// Tied to the classical bit, 0x4000000, which is also above the caller's 20 bits.
constexpr Field title_tls_child = child("mervo_ctx_title!tls", "TITLE_TLS", flag::classical, once, title);
constexpr Field title_official_child = child("mervo_ctx_title!off", "TITLE_OFFICIAL", flag::standard, once, title);
// Used by tracks, by the album inside a track and by audio works. The album template has a row of
// its own under the same key and element that repeats.
constexpr Field title_regional_child = child("mervo_ctx_title!orv", "TITLE_REGIONAL", flag::standard, once, title);

// As with titles, one template for every kind of name. The parts of a name need 0x4 or the
// internal bit, so a standard rendering gives the display form without them, while a title shows
// its sortable form at once. PREFIX is taken once here and repeats in a title.
constexpr auto name = rows(
    attribute("_sdkmgr_val_name_id", "ID", flag::internal),
    attribute("_sdkmgr_val_list_language_id", "LANG_ID", flag::internal),
    lang,
    value("mervo_val_display", "DISPLAY", flag::always, once),
    value("mervo_val_name_sortable", "SORTABLE", flag::name_parts | flag::internal, once, sortable_attributes),
    value("mervo_val_family", "FAMILY", flag::name_parts | flag::internal, once),
    value("mervo_val_given", "GIVEN", flag::name_parts | flag::internal, once),
    value("mervo_val_prefix", "PREFIX", flag::name_parts | flag::internal, once),
    value("mervo_val_globalid", "GLOBALID", flag::global_id, once),
    value("_sdkmgr_val_sort_raw", "SORTABLE_RAW", flag::raw_sort, once),
    value("_sdkmgr_val_aimbetsumei", "AIM_BETSUMEI", flag::raw_sort, once),
    value("_sdkmgr_val_variant_type", "VARIANT_TYPE", flag::internal, once));
// The artist and the music credit do not use this row but write their own, which adds the internal
// bit.
constexpr Field name_official_child = child("mervo_ctx_name!off", "NAME_OFFICIAL", flag::standard, once, name);

// These rows are marked as always rendered; the group that holds them in `contributor` decides
// with its serialization bit.
constexpr auto contributor_qx = rows(
    ge,
    value("_sdkmgr_val_list_origin_id", "OR", flag::always, once),
    value("_sdkmgr_val_list_era_id", "ER", flag::always, once),
    value("_sdkmgr_val_list_artist_type_id", "AT", flag::always, once));

// Used by `contributor` alone. There a biography is a JSON object with "VALUE" and "LANG", while
// in credit_contributor, which has no attributes on that row, it is a plain string.
constexpr auto biography_attributes = rows(
    attribute("mervo_val_biography_language", "LANG", flag::always));

constexpr auto media_space_attributes = rows(
    attribute("_sdkmgr_val_list_media_space_id", "ID", flag::always));

// The contributor as it appears inside a credit or inside another contributor. It holds no credits
// and no contributor, and that ends the chain contributor, credit, contributor; nesting the full
// template here is impossible anyway, since a constant has to be defined before it is named.
constexpr auto credit_contributor = rows(
    object_ids,
    tui,
    name_official_child,
    child("mervo_ctx_name!reg", "NAME_REGIONAL", flag::standard, once, name),
    child("mervo_ctx_name!alt", "NAME_ALTERNATE", flag::alternates, repeated, name),
    value("mervo_val_biography", "BIOGRAPHY", flag::standard, once),
    origin_levels,
    era_levels,
    type_level1,
    type_level2,
    value("mervo_val_birth_date", "BIRTH_DATE", flag::standard, once),
    value("mervo_val_birth_place", "BIRTH_PLACE", flag::standard, once),
    value("mervo_val_death_date", "DEATH_DATE", flag::standard, once),
    value("mervo_val_death_place", "DEATH_PLACE", flag::standard, once),
    value("mervo_val_list_media_space", "MEDIA_SPACE", flag::standard, numbered, media_space_attributes),
    genre_levels);

// Two attributes, where music_role has the ID only. A role in a video credit thus shows its
// billing, and one in a music credit does not.
constexpr auto credit_role = rows(
    attribute("mervo_val_list_role_id", "ID", flag::always),
    attribute("mervo_val_role_billing", "BILLING", flag::always));

constexpr auto production_type_attributes = rows(
    attribute("mervo_val_list_video_prodtype_id", "ID", flag::always));
// Shared by video works, products, features and the run video_making, so an attribute added above
// reaches all of them.
constexpr Field production_type = value("mervo_val_list_video_prodtype", "PRODUCTION_TYPE", flag::standard, once, production_type_attributes);

// The unit travels with the number, so a reader does not have to assume one.
constexpr auto duration_attributes = rows(
    attribute("mervo_val_duration_units", "UNITS", flag::always));
constexpr Field duration = value("mervo_val_duration", "DURATION", flag::standard, once, duration_attributes);

// Each of the four plot texts has its own language key, hence four arrays that differ only in that
// key.
constexpr auto plot_synopsis_attributes = rows(
    attribute("mervo_val_plot_synopsis_language", "LANG", flag::always));

constexpr auto plot_tagline_attributes = rows(
    attribute("mervo_val_plot_tagline_language", "LANG", flag::always));

constexpr auto plot_trivia_attributes = rows(
    attribute("mervo_val_plot_trivia_language", "LANG", flag::always));

constexpr auto plot_quote_attributes = rows(
    attribute("mervo_val_plot_quote_language", "LANG", flag::always));

// Shared by the single RATING row below and by the repeated ones in video_descriptors and
// tvairing, so a rating has the same five attributes wherever it appears.
constexpr auto rating_attributes = rows(
    attribute("mervo_val_list_rating_type", "TYPE", flag::always),
    attribute("mervo_val_list_rating_type_id", "TYPE_ID", flag::always),
    attribute("mervo_val_list_rating_desc", "DESCRIPTION", flag::always),
    attribute("mervo_val_list_rating_reason", "REASON", flag::always),
    attribute("_sdkmgr_val_list_rating_id", "ID", flag::always));
// Taken once, for products and features. The row in video_descriptors has the same key and element
// but repeats, which makes it an array in JSON.
constexpr Field rating = value("mervo_val_list_rating", "RATING", flag::standard, once, rating_attributes);

// From here to topic_attributes each array holds a single ID row. They cannot be merged, because
// each reads a different key.
constexpr auto serial_type_attributes = rows(
    attribute("_sdkmgr_val_list_serial_type_id", "ID", flag::always));

constexpr auto work_type_attributes = rows(
    attribute("_sdkmgr_val_list_work_type_id", "ID", flag::always));

constexpr auto color_type_attributes = rows(
    attribute("_sdkmgr_val_list_coloration_type_id", "ID", flag::always));

constexpr auto audience_attributes = rows(
    attribute("_sdkmgr_val_list_videoaudience", "ID", flag::always));

constexpr auto mood_attributes = rows(
    attribute("_sdkmgr_val_list_videomood", "ID", flag::always));

constexpr auto story_type_attributes = rows(
    attribute("_sdkmgr_val_list_videostorytype", "ID", flag::always));

constexpr auto reputation_attributes = rows(
    attribute("_sdkmgr_val_list_videosreputation", "ID", flag::always));

constexpr auto scenario_attributes = rows(
    attribute("_sdkmgr_val_list_videoscenario", "ID", flag::always));

constexpr auto setting_environment_attributes = rows(
    attribute("_sdkmgr_val_list_videosettingenv", "ID", flag::always));

constexpr auto setting_time_period_attributes = rows(
    attribute("_sdkmgr_val_list_videosettingperiod", "ID", flag::always));

constexpr auto source_attributes = rows(
    attribute("_sdkmgr_val_list_videosource", "ID", flag::always));

constexpr auto style_attributes = rows(
    attribute("_sdkmgr_val_list_videostyle", "ID", flag::always));

constexpr auto topic_attributes = rows(
    attribute("_sdkmgr_val_list_videotopic", "ID", flag::always));
// Shared by the full video work, season and series and by the brief work. Only SERIAL_TYPE,
// WORK_TYPE and COLOR_TYPE are taken once; the other 15 rows repeat. A repeated row is walked with
// its attributes at the same ordinal, so the second mood comes with the second mood's ID.
constexpr auto video_descriptors = rows(
    value("mervo_val_plot_synopsis", "PLOT_SYNOPSIS", flag::standard, repeated, plot_synopsis_attributes),
    value("mervo_val_plot_tagline", "PLOT_TAGLINE", flag::standard, repeated, plot_tagline_attributes),
    value("mervo_val_plot_trivia", "PLOT_TRIVIA", flag::standard, repeated, plot_trivia_attributes),
    value("mervo_val_plot_quote", "PLOT_QUOTE", flag::standard, repeated, plot_quote_attributes),
    value("mervo_val_list_rating", "RATING", flag::standard, repeated, rating_attributes),
    value("mervo_val_list_vidserial_type", "SERIAL_TYPE", flag::standard, once, serial_type_attributes),
    value("mervo_val_list_work_type", "WORK_TYPE", flag::standard, once, work_type_attributes),
    value("mervo_val_list_vidcolor_type", "COLOR_TYPE", flag::standard, once, color_type_attributes),
    value("mervo_val_list_audience", "AUDIENCE", flag::standard, repeated, audience_attributes),
    value("mervo_val_list_vidmood", "MOOD", flag::standard, repeated, mood_attributes),
    value("mervo_val_list_story_type", "STORY_TYPE", flag::standard, repeated, story_type_attributes),
    value("mervo_val_list_reputation", "REPUTATION", flag::standard, repeated, reputation_attributes),
    value("mervo_val_list_scenario", "SCENARIO", flag::standard, repeated, scenario_attributes),
    value("mervo_val_list_settingenv", "SETTING_ENVIRONMENT", flag::standard, repeated, setting_environment_attributes),
    value("mervo_val_list_settingtimeperiod", "SETTING_TIME_PERIOD", flag::standard, repeated, setting_time_period_attributes),
    value("mervo_val_list_source", "SOURCE", flag::standard, repeated, source_attributes),
    value("mervo_val_list_style", "STYLE", flag::standard, repeated, style_attributes),
    value("mervo_val_list_topic", "TOPIC", flag::standard, repeated, topic_attributes));

// Like tui_attributes but with CTX in place of REV, and without any condition on either row.
constexpr auto content_tui_attributes = rows(
    attribute("mervo_val_tui_tag", "TAG", flag::always),
    attribute("_sdkmgr_val_tui_ctx", "CTX", flag::always));

// The rows have no condition of their own: once the ASSET row of the content is chosen, the whole
// asset is shown. Elements and attributes are mixed here, and each row's kind decides which it is,
// not its place.
constexpr auto asset = rows(
    value("mervo_val_content", "ID", flag::always, once),
    value("mervo_val_asset_url", "URL", flag::always, once),
    attribute("mervo_val_asset_size", "SIZE", flag::always),
    attribute("mervo_val_asset_dimension", "DIMENSION", flag::always),
    attribute("mervo_val_asset_bytes", "BYTES", flag::always));

// The TUI needs the serialization bit; the bit that asks for TUIs elsewhere, 0x80, does not name
// it. ID has both the standard and the serialization bit, so both forms can identify the content.
constexpr auto content = rows(
    value("mervo_val_content", "ID", flag::standard | flag::serialization, once),
    value("mervo_val_tui", "TUI", flag::serialization, once, content_tui_attributes),
    value("mervo_val_content_type", "TYPE", flag::standard, once),
    value("mervo_val_content_mimetype", "MIME_TYPE", flag::standard, once),
    child("mervo_ctx_asset!", "ASSET", flag::standard, repeated, asset));

// VENDOR alone has a condition, the regional bit; the other four always come with the element.
constexpr auto external_id = rows(
    value("mervo_val_xid_val", "VALUE", flag::always, once),
    value("mervo_val_xid_source", "SRC", flag::always, once),
    value("mervo_val_xid_type", "TYPE", flag::always, once),
    value("mervo_val_xid_vendor", "VENDOR", flag::regional, once),
    value("mervo_val_xid_data", "DATA", flag::always, once));
// Neither bit can come from an application's flags: (0x400000 | 0x200000) & 0xFFFFF is 0. They
// have to be among the object's own.
constexpr auto attachments = rows(
    child("mervo_ctx_content!", "CONTENT", flag::content, repeated, content),
    child("mervo_ctx_xid!", "EXTERNAL_ID", flag::external_ids, repeated, external_id));

// The smallest form of a series. It nests no season, work or product, so the forms below can hold
// it without going round in circles.
constexpr auto video_series_brief = rows(
    object_ids,
    tui,
    title_official_child,
    attachments);
// Names the brief form. The full one has a row of its own further down, with the same key and
// element; which of the two a template lists decides how deep its text goes.
constexpr Field video_series_child = child("mervo_ctx_video_series!", "VIDEO_SERIES", flag::standard, numbered, video_series_brief);

// A brief season adds its series, again in the brief form.
constexpr auto video_season_brief = rows(
    object_ids,
    tui,
    title_official_child,
    video_series_child,
    attachments);

// Follows the order of the full work but leaves out products and credits. Credits hold this form,
// so a credit in it would need a template that is not defined yet.
constexpr auto video_work_brief = rows(
    object_ids,
    tui,
    title_official_child,
    origin_levels,
    genre_levels,
    production_type,
    value("mervo_val_production_start_date", "PRODUCTION_START_DATE", flag::standard, once),
    value("mervo_val_production_end_date", "PRODUCTION_END_DATE", flag::standard, once),
    date_original,
    duration,
    child("mervo_ctx_title!franchise", "TITLE_FRANCHISE", flag::standard, once, title),
    value("mervo_val_franchise_num", "FRANCHISE_ORDINAL", flag::standard, once),
    value("mervo_val_franchise_count", "FRANCHISE_ORDINAL_COUNT", flag::standard, once),
    child("mervo_ctx_title!series", "TITLE_SERIES", flag::standard, once, title),
    episode_numbers,
    video_descriptors,
    child("mervo_ctx_video_season!", "VIDEO_SEASON", flag::standard, numbered, video_season_brief),
    video_series_child);
// The brief work, for places that hang below a credit, a season, a series or a TV program.
// video_work_child_video_work is its full counterpart.
constexpr Field video_work_child = child("mervo_ctx_video_work!", "VIDEO_WORK", flag::standard, numbered, video_work_brief);

// Credits of videos and contributors. The person stands in credit_contributor and the works in
// their brief forms, so one credit cannot unfold into further credits.
constexpr auto credit = rows(
    name_official_child,
    value("mervo_val_role", "ROLE", flag::standard, once, credit_role),
    value("mervo_val_character_name", "CHARACTER", flag::standard, once),
    value("mervo_val_rank", "RANK", flag::standard, once),
    child("mervo_ctx_contributor!", "CONTRIBUTOR", flag::standard, once, credit_contributor),
    video_work_child,
    child("mervo_ctx_video_season!", "VIDEO_SEASON", flag::standard, numbered, video_season_brief),
    video_series_child,
    type_level1,
    type_level2,
    origin_levels,
    era_levels);
// Needs the credits bit, 0x2, so a rendering with flags 0, taken as 0x1, comes without credits.
constexpr Field credit_child = child("mervo_ctx_credit!", "CREDIT", flag::credits, repeated, credit);

// The full contributor, with stored rows mixed in: VXUID, TUI, CONTRIB_ID and QX carry the
// serialization bit. The four credit rows share one template and differ in key, element and bit;
// the three for seasons, series and other works need the regional bit. A contributor nested in it
// uses the smaller credit_contributor.
constexpr auto contributor = rows(
    full_result,
    value("mervo_val_serialized", "KMO", flag::embedded, once),
    value("mervo_val_vxid", "VXID", flag::vxid, once),
    value("mervo_val_vxuid", "VXUID", flag::vxuid | flag::serialization, once),
    value("mervo_val_productid", "PRODUCT_ID", flag::product_id, once),
    tui_stored,
    value("mervo_val_collab_result", "COLLABORATOR_RESULT", flag::regional, once),
    value("mervo_val_txtmatchscore", "TEXT_MATCH_SCORE", flag::standard, once),
    value("_sdkmgr_val_contrib_id", "CONTRIB_ID", flag::internal | flag::serialization, once),
    attribute("_sdkmgr_val_is_art", "IS_ARTIST", flag::internal),
    attribute("_sdkmgr_val_collab_id", "COLLAB_ID", flag::internal),
    attribute("_sdkmgr_val_collab_prim", "COLLAB_PRIM", flag::internal),
    group("QX", flag::serialization, contributor_qx),
    name_official_child,
    child("mervo_ctx_name!reg", "NAME_REGIONAL", flag::standard, once, name),
    child("mervo_ctx_name!loc", "NAME_REGIONAL_LOCALE", flag::regional, once, name),
    child("mervo_ctx_name!alt", "NAME_ALTERNATE", flag::alternates, repeated, name),
    value("mervo_val_biography", "BIOGRAPHY", flag::standard, once, biography_attributes),
    origin_levels,
    era_levels,
    type_level1,
    type_level2,
    value("mervo_val_birth_date", "BIRTH_DATE", flag::standard, once),
    value("mervo_val_birth_place", "BIRTH_PLACE", flag::standard, once),
    value("mervo_val_death_date", "DEATH_DATE", flag::standard, once),
    value("mervo_val_death_place", "DEATH_PLACE", flag::standard, once),
    value("mervo_val_list_media_space", "MEDIA_SPACE", flag::standard, numbered, media_space_attributes),
    genre_levels,
    child("mervo_ctx_contributor!", "CONTRIBUTOR", flag::standard, numbered, credit_contributor),
    credit_child,
    child("mervo_ctx_credit!season", "CREDIT_SEASON", flag::regional, repeated, credit),
    child("mervo_ctx_credit!series", "CREDIT_SERIES", flag::regional, repeated, credit),
    child("mervo_ctx_credit!worknonseries", "CREDIT_WORK_NONSERIES", flag::regional, repeated, credit),
    attachments);

// Holds the full contributor. The CONTRIBUTOR row has the serialization bit and the name row has
// not, so a rendering with that bit alone names the artist only through the contributor.
constexpr auto artist = rows(
    attribute("_sdkmgr_val_name_id", "NAME_ID", flag::internal),
    attribute("_sdkmgr_val_contrib_id", "CONTRIBUTOR_ID", flag::internal),
    child("mervo_ctx_name!off", "NAME_OFFICIAL", flag::standard | flag::internal, once, name),
    child("mervo_ctx_contributor!", "CONTRIBUTOR", flag::standard | flag::serialization, once, contributor));
// For albums inside tracks, for lyrics and for their albums. Tracks and albums themselves write
// the row out with the internal and serialization bits added, 0x20080001 in all, since the artist
// belongs to their stored form.
constexpr Field artist_child = child("mervo_ctx_artist!", "ARTIST", flag::standard, once, artist);

// RANK and CODE need the regional bit; a standard rendering gives the text with IDENT only.
constexpr auto track_matched_attributes = rows(
    attribute("mervo_val_track_matched_ident", "IDENT", flag::standard),
    attribute("sdkmgr_val_track_matched_rank", "RANK", flag::regional),
    attribute("sdkmgr_val_track_matched_code", "CODE", flag::regional));

// Only the IDENT of a track has these. The IDENT of a TV channel has none and so stays a plain
// string in JSON.
constexpr auto ident_attributes = rows(
    attribute("mervo_val_track_match_type", "MATCH_TYPE", flag::standard),
    attribute("mervo_val_txtmatchscore", "TEXT_MATCH_SCORE", flag::standard));

// The innermost of three groups: QX holds DSP and DSP holds TP. A group does not change the
// object, so all these keys are read from the track itself.
constexpr auto tp = rows(
    value("_sdkmgr_val_list_tempo_value", "BPM", flag::always, once),
    value("_sdkmgr_val_list_tempo_data", "BP", flag::always, once));

// The groups come in the fixed order TP, MI, MD, which is part of the stored text.
constexpr auto dsp = rows(
    group("TP", flag::always, tp),
    value("_sdkmgr_val_list_mood_id", "MI", flag::always, once),
    value("_sdkmgr_val_list_mood_data", "MD", flag::always, once));

// Neither row here has a condition; the serialization bit on the QX row of the track switches the
// whole nest on or off.
constexpr auto track_qx = rows(
    ge,
    group("DSP", flag::always, dsp));

constexpr auto music_role = rows(
    attribute("mervo_val_list_role_id", "ID", flag::always));

// The credit of tracks, albums, audio works and lyrics. Unlike `credit` it holds the full
// contributor, whose own credits then use `credit`, so the depth stays bounded. The role's ID
// appears as an attribute of ROLE and, for internal renderings, as an element of its own.
constexpr auto music_credit = rows(
    attribute("_sdkmgr_val_name_id", "NAME_ID", flag::internal),
    attribute("_sdkmgr_val_contrib_id", "CONTRIBUTOR_ID", flag::internal),
    child("mervo_ctx_name!off", "NAME_OFFICIAL", flag::standard | flag::internal, once, name),
    value("mervo_val_role", "ROLE", flag::standard, once, music_role),
    value("mervo_val_list_role_id", "ROLE_ID", flag::internal, once),
    child("mervo_ctx_contributor!", "CONTRIBUTOR", flag::standard | flag::internal, once, contributor));
// Has the internal bit besides the credits bit. Audio works and lyrics nest the same template by
// rows of their own: the former with the standard bit, the latter with the credits bit only.
constexpr Field credit_child_music_credit = child("mervo_ctx_credit!", "CREDIT", flag::credits | flag::internal, repeated, music_credit);

// The album as seen from one of its tracks. It has no TRACK rows, which ends the chain album,
// track, album. TRACK_MATCHED has no attributes here, so its items are plain strings, while in the
// full album each is an object with "VALUE". The TUI row is a third variant, without the
// serialization bit.
constexpr auto track_album = rows(
    object_ids,
    discover_seed,
    value("mervo_val_tui", "TUI", flag::tui | flag::internal, once, tui_attributes),
    package_lang,
    title_official_child,
    title_regional_child,
    title_alternate_child,
    title_tls_child,
    artist_child,
    credit_child_music_credit,
    value("mervo_val_year", "YEAR", flag::standard, once),
    genre_levels,
    value("mervo_val_albumlabel", "LABEL", flag::standard, once),
    value("mervo_val_albumtotalset", "TOTAL_IN_SET", flag::standard, once),
    value("mervo_val_albumdiscset", "DISC_IN_SET", flag::standard, once),
    track_count,
    value("mervo_val_albumcompflag", "COMPILATION", flag::standard, once),
    value("mervo_val_classical_data", "CLASSICAL_DATA", flag::classical, once),
    value("mervo_val_track_matched", "TRACK_MATCHED", flag::standard, numbered),
    attachments);

// Credits come with the standard bit here, so an audio work shows them where a track does not.
// TITLE_ALTERNATE is taken once, not repeated as in title_alternate_child.
constexpr auto audio_work = rows(
    object_ids,
    discover_seed,
    tui,
    title_official_child,
    title_regional_child,
    child("mervo_ctx_title!loc", "TITLE_REGIONAL_LOCALE", flag::regional, once, title),
    child("mervo_ctx_title!alt", "TITLE_ALTERNATE", flag::alternates, once, title),
    title_tls_child,
    child("mervo_ctx_credit!", "CREDIT", flag::standard, repeated, music_credit),
    value("mervo_val_desc_compform", "COMPOSITION_FORM", flag::classical, once));

// TRACK_NUM, TUI, QX and ARTIST carry the serialization bit and so make up the stored form of the
// track. Tempo and mood need 0x1000000, which an application's own flags cannot carry. ALBUM nests
// track_album, so a track rendered alone can name its albums without listing their tracks.
constexpr auto track = rows(
    value("mervo_val_tracknumber", "TRACK_NUM", flag::standard | flag::internal | flag::serialization, once),
    matched,
    value("mervo_val_match_pos_ms", "MATCH_POSITION", flag::standard, once),
    full_result,
    object_ids,
    discover_seed,
    tui,
    value("mervo_val_ident", "IDENT", flag::standard, repeated, ident_attributes),
    duration,
    group("QX", flag::serialization, track_qx),
    child("mervo_ctx_title!off", "TITLE_OFFICIAL", flag::standard | flag::internal, once, title),
    title_regional_child,
    child("mervo_ctx_title!loc", "TITLE_REGIONAL_LOCALE", flag::regional, once, title),
    title_alternate_child,
    title_tls_child,
    value("mervo_val_year", "YEAR", flag::standard | flag::internal, once),
    value("_sdkmgr_val_list_genre_id", "GENRE_ID", flag::internal, once),
    genre_levels,
    value("mervo_val_l1tempo", "TEMPO_LEVEL1", flag::mood_tempo, once),
    value("mervo_val_l2tempo", "TEMPO_LEVEL2", flag::mood_tempo, once),
    value("mervo_val_l3tempo", "TEMPO_LEVEL3", flag::mood_tempo, once),
    value("mervo_val_l1mood", "MOOD_LEVEL1", flag::mood_tempo, once),
    value("mervo_val_l2mood", "MOOD_LEVEL2", flag::mood_tempo, once),
    child("mervo_ctx_artist!", "ARTIST", flag::standard | flag::internal | flag::serialization, once, artist),
    credit_child_music_credit,
    attachments,
    child("mervo_ctx_album!", "ALBUM", flag::standard, numbered, track_album),
    child("mervo_ctx_audio_work!", "AUDIO_WORK", flag::classical, repeated, audio_work),
    value("_sdkmgr_val_work_tui", "AUDIO_WORK_TUI", flag::internal, repeated));

// Two rows write the element TRACK. One reads mervo_ctx_track! with the standard and internal
// bits, the other mervo_ctx_track!matching with the serialization bit; 0x80001 and 0x20000000
// share no bit, so a plain and a stored rendering each name one of them. Keep them disjoint, or
// one object could get two TRACK members in JSON.
constexpr auto album = rows(
    lang,
    attribute("mervo_val_displayscript", "SCRIPT", flag::always),
    value("mervo_val_rank", "RANK", flag::internal, once),
    full_result,
    value("mervo_val_globalid", "GLOBALID", flag::global_id, once),
    object_ids,
    discover_seed,
    tui,
    value("_sdkmgr_val_tui_rev", "REV", flag::internal, once, revision_attributes),
    value("mervo_val_txtmatchscore", "TEXT_MATCH_SCORE", flag::standard, once),
    value("mervo_val_input_toc_alb", "TOC", flag::internal, once),
    value("_sdkmgr_val_match_type", "MATCH_TYPE", flag::internal, once),
    value("_sdkmgr_val_lookup_type", "LOOKUP_TYPE", flag::internal, once),
    value("_sdkmgr_val_lookup_lang", "LOOKUP_LANG", flag::internal, once),
    value("_sdkmgr_val_toc_album", "DB_TOC", flag::internal, repeated),
    group("QX", flag::serialization, album_qx),
    value("_sdkmgr_val_list_language_id", "PACKAGE_LANG_ID", flag::internal, once),
    package_lang,
    child("mervo_ctx_title!off", "TITLE_OFFICIAL", flag::standard | flag::internal, once, title),
    child("mervo_ctx_title!loc", "TITLE_REGIONAL_LOCALE", flag::regional, repeated, title),
    child("mervo_ctx_title!orv", "TITLE_REGIONAL", flag::standard, repeated, title),
    title_alternate_child,
    title_tls_child,
    value("mervo_val_year", "YEAR", flag::standard | flag::internal, once),
    value("_sdkmgr_val_list_genre_id", "GENRE_ID", flag::internal, once),
    genre_levels,
    value("_sdkmgr_val_oar_id", "OAR_ID", flag::internal, once),
    value("mervo_val_albumlabel", "LABEL", flag::standard | flag::internal, once),
    value("mervo_val_albumtotalset", "TOTAL_IN_SET", flag::standard | flag::internal, once),
    value("mervo_val_albumdiscset", "DISC_IN_SET", flag::standard | flag::internal, once),
    track_count,
    value("mervo_val_albumcompflag", "COMPILATION", flag::standard | flag::internal, once),
    value("mervo_val_classical_data", "CLASSICAL_DATA", flag::classical, once),
    value("_sdkmgr_val_alb_workorders", "WO_EXISTS", flag::internal, once),
    value("sdkmgr_val_albumid_match_type", "ALBUMID_MATCH_TYPE", flag::regional, once),
    value("mervo_val_albumid_match_score", "ALBUMID_MATCH_SCORE", flag::standard, once),
    child("mervo_ctx_artist!", "ARTIST", flag::standard | flag::internal | flag::serialization, once, artist),
    value("mervo_val_track_matched", "TRACK_MATCHED", flag::standard | flag::serialization, repeated, track_matched_attributes),
    child("mervo_ctx_track!", "TRACK", flag::standard | flag::internal, numbered, track),
    child("mervo_ctx_track!matching", "TRACK", flag::serialization, numbered, track),
    credit_child_music_credit,
    attachments,
    child("mervo_ctx_audio_work!", "AUDIO_WORK", flag::classical, repeated, audio_work));

// Responses number their results: each ALBUM in XML carries its ORD, and the list ends at the
// first absent ordinal.
constexpr auto album_response = rows(
    result_set,
    child("mervo_ctx_album!", "ALBUM", flag::standard, numbered, album));

constexpr auto track_response = rows(
    result_set,
    child("mervo_ctx_track!", "TRACK", flag::standard, numbered, track));

// Each line is a value of the sample, numbered from the start ordinal, and comes without any
// condition.
constexpr auto lyric_sample = rows(
    value("mervo_val_lyricline", "LINE", flag::always, numbered));

// The album as seen from a lyric. It has the same two TRACK rows as the full album, though the
// first lacks the internal bit, and TRACK_MATCHED is a single plain value.
constexpr auto lyric_album = rows(
    object_ids,
    discover_seed,
    tui,
    artist_child,
    title_official_child,
    value("mervo_val_year", "YEAR", flag::standard, once),
    track_count,
    value("mervo_val_track_matched", "TRACK_MATCHED", flag::standard | flag::serialization, once),
    child("mervo_ctx_track!", "TRACK", flag::standard, numbered, track),
    child("mervo_ctx_track!matching", "TRACK", flag::serialization, numbered, track));

// Albums repeat here without ORD, while the lyrics of a response are numbered. LYRICIST and
// PUBLISHER can have several values and are arrays in JSON.
constexpr auto lyric = rows(
    full_result,
    object_ids,
    tui,
    artist_child,
    child("mervo_ctx_credit!", "CREDIT", flag::credits, repeated, music_credit),
    value("mervo_val_lyricist", "LYRICIST", flag::standard, repeated),
    value("mervo_val_publisher", "PUBLISHER", flag::standard, repeated),
    title_official_child,
    child("mervo_ctx_lyricsample!", "LYRIC_SAMPLE", flag::standard, once, lyric_sample),
    child("mervo_ctx_album!", "ALBUM", flag::standard, repeated, lyric_album));

constexpr auto lyric_response = rows(
    result_set,
    child("mervo_ctx_lyric!", "LYRIC", flag::standard, numbered, lyric));

// The keys are bare context names without the `!` that lookup keys have, because they are compared
// with the context of a child and not looked up in it. A new kind of match needs a row here.
constexpr auto match_types = rows(
    child("mervo_ctx_album", "ALBUM", flag::standard, numbered, album),
    child("mervo_ctx_contributor", "CONTRIBUTOR", flag::standard, numbered, contributor));

// The element is null on purpose: an album among the matches becomes ALBUM and a contributor
// CONTRIBUTOR, each by its row in match_types.
constexpr auto match_response = rows(
    result_set,
    typed_child("mervo_ctx_response_match!", nullptr, flag::standard, numbered, match_types));

constexpr auto aspect_ratio_attributes = rows(
    attribute("mervo_val_aspect_type", "TYPE", flag::always));
// Shared by products, features and layers, always as a single value with its TYPE.
constexpr Field aspect_ratio = value("mervo_val_aspect", "ASPECT_RATIO", flag::standard, once, aspect_ratio_attributes);

constexpr auto video_region_attributes = rows(
    attribute("mervo_val_list_vidregion_desc", "DESC", flag::always),
    attribute("_sdkmgr_val_list_video_region_id", "ID", flag::always));
// The ID and the description are attributes; the region's own text is the value.
constexpr Field video_region = value("mervo_val_list_vidregion", "VIDEO_REGION", flag::standard, once, video_region_attributes);

constexpr auto media_type_attributes = rows(
    attribute("_sdkmgr_val_list_media_type_id", "ID", flag::always));

constexpr auto feature_type_attributes = rows(
    attribute("_sdkmgr_val_list_feature_type", "ID", flag::always));

// The last level below a product: disc, side, layer, feature, chapter. Unlike the four levels
// above it, a chapter has no MATCHED row.
constexpr auto video_chapter = rows(
    value("mervo_val_ordinal", "CHAPTER_NUM", flag::standard, once),
    title_official_child,
    duration,
    notes,
    credit_child);

// One key serves all four origin levels below.
constexpr auto origin_attributes = rows(
    attribute("_sdkmgr_val_desc_origin_id", "ID", flag::always));
// What the full work, season and series have in common: 15 rows, in the same order as the matching
// rows of video_work_brief. The origins differ, since here they carry an ID.
constexpr auto video_making = rows(
    value("mervo_val_list_l1origin", "ORIGIN_LEVEL1", flag::standard, once, origin_attributes),
    value("mervo_val_list_l2origin", "ORIGIN_LEVEL2", flag::standard, once, origin_attributes),
    value("mervo_val_list_l3origin", "ORIGIN_LEVEL3", flag::standard, once, origin_attributes),
    value("mervo_val_list_l4origin", "ORIGIN_LEVEL4", flag::standard, once, origin_attributes),
    genre_level1,
    genre_level2,
    genre_level3,
    production_type,
    value("mervo_val_production_start_date", "PRODUCTION_START_DATE", flag::standard, once),
    value("mervo_val_production_end_date", "PRODUCTION_END_DATE", flag::standard, once),
    date_original,
    duration,
    child("mervo_ctx_title!franchise", "TITLE_FRANCHISE", flag::standard, once, title),
    value("mervo_val_franchise_num", "FRANCHISE_ORDINAL", flag::standard, once),
    value("mervo_val_franchise_count", "FRANCHISE_ORDINAL_COUNT", flag::standard, once));

// The product as listed under a work, season or series: no discs and no commerce types.
// GENRE_LEVEL1 is taken once and needs its own bit, 0x1000; the full product numbers it and gives
// it with the standard bit too.
constexpr auto video_product_brief = rows(
    full_result,
    object_ids,
    tui,
    package_lang,
    production_type,
    title_official_child,
    value("mervo_val_list_l1genre", "GENRE_LEVEL1", flag::genre_level1, once),
    genre_level2,
    genre_level3,
    rating,
    date_release,
    date_original,
    aspect_ratio,
    video_region,
    duration,
    notes,
    attachments);
// The full product has no shared row; the responses that list it write theirs out.
constexpr Field video_product_child = child("mervo_ctx_video_product!", "VIDEO_PRODUCT", flag::standard, numbered, video_product_brief);

// Works, series and products below a season are the brief forms, so the full season adds one level
// and stops.
constexpr auto video_season = rows(
    full_result,
    object_ids,
    tui,
    title_official_child,
    video_making,
    value("mervo_val_season_number", "SEASON_NUMBER", flag::standard, once),
    value("mervo_val_season_count", "SEASON_COUNT", flag::standard, once),
    video_descriptors,
    video_work_child,
    video_series_child,
    video_product_child,
    attachments,
    credit_child);
// The full season, used inside the full series and work. Credits hold the brief season by rows of
// their own with the same key and element.
constexpr Field video_season_child = child("mervo_ctx_video_season!", "VIDEO_SEASON", flag::standard, numbered, video_season);

// Holds full seasons, and these name their series in the brief form. That keeps the nesting
// finite: series, season, brief series.
constexpr auto video_series = rows(
    full_result,
    object_ids,
    tui,
    title_official_child,
    video_making,
    video_descriptors,
    video_work_child,
    video_season_child,
    video_product_child,
    attachments,
    credit_child);
// Not to be confused with video_series_child, which has the same key and element but the brief
// template.
constexpr Field video_series_child_video_series = child("mervo_ctx_video_series!", "VIDEO_SERIES", flag::standard, numbered, video_series);

// The deepest of the three: it holds the full season and the full series, which in turn hold brief
// works. TUI_MATCH_PRODUCT has the TUI bit only, so neither an internal nor a stored rendering
// names it by its other bits.
constexpr auto video_work = rows(
    full_result,
    object_ids,
    tui,
    value("mervo_val_tui_match_product", "TUI_MATCH_PRODUCT", flag::tui, once),
    title_official_child,
    video_making,
    child("mervo_ctx_title!series", "TITLE_SERIES", flag::standard, once, title),
    episode_numbers,
    video_descriptors,
    credit_child,
    video_product_child,
    video_season_child,
    video_series_child_video_series,
    attachments);
// The full work, for features and for responses whose results are works.
constexpr Field video_work_child_video_work = child("mervo_ctx_video_work!", "VIDEO_WORK", flag::standard, numbered, video_work);

// The plot texts are single values without a language here, so in JSON they are strings; under a
// work they are arrays of objects. Works below a feature are the full form.
constexpr auto video_feature = rows(
    value("mervo_val_ordinal", "FEATURE_NUM", flag::standard, once),
    matched,
    value("mervo_val_list_video_feattype", "FEATURE_TYPE", flag::standard, once, feature_type_attributes),
    production_type,
    title_official_child,
    date_release,
    date_original,
    notes,
    aspect_ratio,
    duration,
    genre_level1,
    genre_level2,
    value("mervo_val_list_l3genre", "GENRE_LEVEL3", flag::genre_level3, numbered),
    value("mervo_val_plot_synopsis", "PLOT_SYNOPSIS", flag::standard, once),
    value("mervo_val_plot_summary", "PLOT_SUMMARY", flag::standard, once),
    value("mervo_val_plot_tagline", "PLOT_TAGLINE", flag::standard, once),
    rating,
    child("mervo_ctx_video_chapter!", "CHAPTER", flag::standard, numbered, video_chapter),
    credit_child,
    video_work_child_video_work);

// mervo_val_ordinal is read from the layer itself. Disc, side, feature and chapter read the same
// key under elements of their own, such as SIDE_NUM.
constexpr auto video_layer = rows(
    value("mervo_val_ordinal", "LAYER_NUM", flag::standard, once),
    matched,
    aspect_ratio,
    value("mervo_val_tv_system", "TV_SYSTEM", flag::standard, once),
    value("mervo_val_region_code", "REGION_CODE", flag::standard, once),
    video_region,
    value("mervo_val_list_mediatype", "MEDIA_TYPE", flag::standard, once, media_type_attributes),
    child("mervo_ctx_video_feature!", "VIDEO_FEATURE", flag::standard, numbered, video_feature));

// Has neither IDs nor a TUI; of the levels below the product only the disc does.
constexpr auto video_side = rows(
    value("mervo_val_ordinal", "SIDE_NUM", flag::standard, once),
    title_official_child,
    matched,
    notes,
    child("mervo_ctx_video_layer!", "VIDEO_LAYER", flag::standard, numbered, video_layer));

// Uses tui_stored, so an internal rendering without the TUI bit leaves out the disc's TUI while
// the product above it shows its own.
constexpr auto video_disc = rows(
    object_ids,
    tui_stored,
    value("mervo_val_ordinal", "DISC_NUM", flag::standard, once),
    matched,
    title_official_child,
    notes,
    child("mervo_ctx_video_side!", "VIDEO_SIDE", flag::standard, numbered, video_side));

// The full product and the top of the nest down to chapters. Genres are numbered here: a product
// can show several of each level, where video_making takes one.
constexpr auto video_product = rows(
    full_result,
    object_ids,
    tui,
    package_lang,
    production_type,
    title_official_child,
    value("mervo_val_list_l1genre", "GENRE_LEVEL1", flag::standard | flag::genre_level1, numbered),
    value("mervo_val_list_l2genre", "GENRE_LEVEL2", flag::genre_level2, numbered),
    value("mervo_val_list_l3genre", "GENRE_LEVEL3", flag::genre_level3, numbered),
    rating,
    date_release,
    date_original,
    aspect_ratio,
    video_region,
    duration,
    notes,
    value("mervo_val_commerce_type", "COMMERCE_TYPE", flag::standard, repeated),
    child("mervo_ctx_video_disc!", "VIDEO_DISC", flag::standard, numbered, video_disc),
    attachments);

// The element of the response is VIDEO_RESPONSE although its context is named after products; the
// entry at the end of the table pairs the two.
constexpr auto video_response = rows(
    result_set,
    child("mervo_ctx_video_product!", "VIDEO_PRODUCT", flag::standard, numbered, video_product));

constexpr auto suggestion_type = rows(
    attribute("mervo_val_suggestion_type", "TYPE", flag::standard));

// Suggestions are values and not children: each TEXT is read by ordinal from the response itself,
// with its TYPE at the same ordinal.
constexpr auto suggestions_response = rows(
    result_set,
    value("mervo_val_suggestion_text", "TEXT", flag::standard, numbered, suggestion_type));

constexpr auto video_work_response = rows(
    result_set,
    video_work_child_video_work);

constexpr auto epgcategory_l1_attributes = rows(
    attribute("_sdkmgr_val_list_epgcatl1", "ID", flag::always));

constexpr auto epgcategory_l2_attributes = rows(
    attribute("_sdkmgr_val_list_epgcatl2", "ID", flag::always));

constexpr auto epgproductiontype_attributes = rows(
    attribute("_sdkmgr_val_list_epgproductiontype", "ID", flag::always));

// Its series is the full form and its work the brief one, so seasons with their products appear
// below the series only. The categories and the production type repeat, each with its ID at the
// same ordinal.
constexpr auto tvprogram = rows(
    full_result,
    object_ids,
    tui,
    title_official_child,
    child("mervo_ctx_title!subtitle", "TITLE_SUBTITLE", flag::standard, once, title),
    value("mervo_val_listing", "LISTING", flag::standard, repeated),
    value("mervo_val_epgcatl1", "EPGCATEGORY_L1", flag::standard, repeated, epgcategory_l1_attributes),
    value("mervo_val_epgcatl2", "EPGCATEGORY_L2", flag::standard, repeated, epgcategory_l2_attributes),
    value("mervo_val_epgproductiontype", "EPGPRODUCTIONTYPE", flag::standard, repeated, epgproductiontype_attributes),
    credit_child,
    video_series_child_video_series,
    video_work_child,
    episode_numbers,
    attachments);

// Has no counts or ranges, so a reader learns the number of programs only by counting the
// elements.
constexpr auto tvprogram_response = rows(
    child("mervo_ctx_tvprogram!", "TVPROGRAM", flag::standard, numbered, tvprogram));

constexpr auto epgviewingtype_attributes = rows(
    attribute("_sdkmgr_val_list_epgviewingtype", "ID", flag::always));

constexpr auto epgaudiotype_attributes = rows(
    attribute("_sdkmgr_val_list_epgaudiotype", "ID", flag::always));

constexpr auto epgvideotype_attributes = rows(
    attribute("_sdkmgr_val_list_epgvideotype", "ID", flag::always));

constexpr auto epgcaptiontype_attributes = rows(
    attribute("_sdkmgr_val_list_epgcaptiontype", "ID", flag::always));

// Filled once for each ONID at that value's ordinal: the second DVB element holds the second ONID
// with the second TSID and the second SID. The three lists have to run in parallel in the object.
constexpr auto dvb_triplet = rows(
    attribute("mervo_val_onid", "ONID", flag::always),
    attribute("mervo_val_tsid", "TSID", flag::always),
    attribute("mervo_val_sid", "SID", flag::always));

// Numbers, names and call signs repeat independently of one another; only the DVB group ties
// values together by ordinal.
constexpr auto tvchannel = rows(
    full_result,
    object_ids,
    tui,
    value("mervo_val_rank", "RANK", flag::standard, once),
    value("mervo_val_channel_num", "CHANNEL_NUM", flag::standard, repeated),
    value("mervo_val_channel_name", "CHANNEL_NAME", flag::standard, repeated),
    value("mervo_val_channel_callsign", "CHANNEL_CALLSIGN", flag::standard, repeated),
    value("mervo_val_ident", "IDENT", flag::standard, repeated),
    per_value("mervo_val_onid", "DVB", flag::standard, repeated, dvb_triplet),
    attachments);

// Of the usual IDs it has VXUID alone, written out here in place of object_ids. Programs and
// channels are the full templates and repeat without ORD.
constexpr auto tvairing = rows(
    full_result,
    tui_stored,
    value("mervo_val_vxuid", "VXUID", flag::vxuid, once),
    value("mervo_val_date_start", "DATE_START", flag::standard, once),
    value("mervo_val_date_end", "DATE_END", flag::standard, once),
    duration,
    value("mervo_val_list_rating", "RATING", flag::standard, repeated, rating_attributes),
    value("mervo_val_epgviewingtype", "EPGVIEWINGTYPE", flag::standard, repeated, epgviewingtype_attributes),
    value("mervo_val_epgaudiotype", "EPGAUDIOTYPE", flag::standard, repeated, epgaudiotype_attributes),
    value("mervo_val_epgvideotype", "EPGVIDEOTYPE", flag::standard, repeated, epgvideotype_attributes),
    value("mervo_val_epgcaptiontype", "EPGCAPTIONTYPE", flag::standard, repeated, epgcaptiontype_attributes),
    child("mervo_ctx_tvprogram!", "TVPROGRAM", flag::standard, repeated, tvprogram),
    child("mervo_ctx_tvchannel!", "TVCHANNEL", flag::standard, repeated, tvchannel));

constexpr auto tvairing_response = rows(
    result_set,
    child("mervo_ctx_tvairing!", "TVAIRING", flag::standard, numbered, tvairing));

constexpr auto tvchannel_response = rows(
    child("mervo_ctx_tvchannel!", "TVCHANNEL", flag::standard, numbered, tvchannel));

// A provider is mostly its name; the places repeat as plain values.
constexpr auto tvprovider = rows(
    object_ids,
    tui,
    name_official_child,
    value("mervo_val_place", "PLACE", flag::standard, repeated));

constexpr auto tvprovider_response = rows(
    child("mervo_ctx_tvprovider!", "TVPROVIDER", flag::standard, numbered, tvprovider));

// Takes external IDs by a row of its own and not through `attachments`, so an advert never shows
// contents.
constexpr auto video_advert = rows(
    full_result,
    object_ids,
    tui,
    title_official_child,
    child("mervo_ctx_name!brand", "NAME_BRAND", flag::standard, repeated, name),
    child("mervo_ctx_xid!", "EXTERNAL_ID", flag::external_ids, repeated, external_id));

// The work, the advert and the airing are each taken once, and a row whose child is absent adds
// nothing. The channel's number and name are single values here, while a channel itself can list
// several.
constexpr auto acr_match = rows(
    value("mervo_val_channel_num", "CHANNEL_NUM", flag::standard, once),
    value("mervo_val_channel_name", "CHANNEL_NAME", flag::standard, once),
    value("mervo_val_channel_vxid", "CHANNEL_VXID", flag::standard, once),
    value("mervo_val_match_pos_ms", "MATCH_POSITION", flag::standard, once),
    title_official_child,
    child("mervo_ctx_video_work!", "VIDEO_WORK", flag::standard, once, video_work),
    child("mervo_ctx_video_advert!", "VIDEO_ADVERT", flag::standard, once, video_advert),
    child("mervo_ctx_tvairing!", "TVAIRING", flag::standard, once, tvairing));

// Takes the three range rows alone, without a decision or a result count.
constexpr auto acr_response = rows(
    value("mervo_val_rangestart", "RANGE_START", flag::standard, once),
    value("mervo_val_rangeend", "RANGE_END", flag::standard, once),
    value("mervo_val_rangecount", "RANGE_TOTAL", flag::standard, once),
    child("ctx_match_acr!", "ACR_MATCH", flag::standard, numbered, acr_match));

constexpr auto video_season_response = rows(
    result_set,
    video_season_child);

constexpr auto video_series_response = rows(
    result_set,
    video_series_child_video_series);

constexpr auto contributor_response = rows(
    result_set,
    child("mervo_ctx_contributor!", "CONTRIBUTOR", flag::standard, numbered, contributor));

// Results of five kinds in one response. Each row counts its own key, so ordinals start again with
// every kind, and the text groups the results by kind in the order of these rows.
constexpr auto video_object_response = rows(
    result_set,
    video_work_child_video_work,
    child("mervo_ctx_video_product!", "VIDEO_PRODUCT", flag::standard, numbered, video_product),
    video_series_child_video_series,
    video_season_child,
    child("mervo_ctx_contributor!", "CONTRIBUTOR", flag::standard, numbered, contributor));

// Carries what it has to say mainly in its attachments, which need the content or external ID
// bits.
constexpr auto match_info = rows(
    tui,
    value("mervo_val_match_info_type", "MATCH_INFO_TYPE", flag::standard, once),
    attachments);

constexpr auto match_info_response = rows(
    result_set,
    child("mervo_ctx_matchinfo!", "MATCH_INFO", flag::standard, numbered, match_info));

constexpr auto videoclip = rows(
    tui,
    title_official_child,
    attachments);

constexpr auto videoclip_response = rows(
    child("mervo_ctx_videoclip!", "VIDEOCLIP", flag::standard, numbered, videoclip));


// Gives the element and template for an object rendered on its own. Brief forms, track_album,
// credit_contributor and music_credit have no entry and are reached only from a parent's row, so a
// credit rendered alone uses `credit` even if it came from a track. Contexts stand here without
// the `!` of lookup keys. A nested title or name gets its element from the parent; alone it is
// TITLE or NAME.
constexpr sdkmgr_kmo_render_entry entries[] = {
    entry("mervo_ctx_response_album", "ALBUM_RESPONSE", album_response),
    entry("mervo_ctx_response_track", "TRACK_RESPONSE", track_response),
    entry("mervo_ctx_response_lyric", "LYRIC_RESPONSE", lyric_response),
    entry("mervo_ctx_response_match", "MATCH_RESPONSE", match_response),
    entry("mervo_ctx_response_video_product", "VIDEO_RESPONSE", video_response),
    entry("mervo_ctx_response_suggestions", "SUGGESTIONS_RESPONSE", suggestions_response),
    entry("mervo_ctx_response_video_work", "VIDEO_WORK_RESPONSE", video_work_response),
    entry("mervo_ctx_response_tvprogram", "TVPROGRAM_RESPONSE", tvprogram_response),
    entry("mervo_ctx_response_tvairing", "TVAIRING_RESPONSE", tvairing_response),
    entry("mervo_ctx_response_tvchannel", "TVCHANNEL_RESPONSE", tvchannel_response),
    entry("mervo_ctx_response_tvprovider", "TVPROVIDER_RESPONSE", tvprovider_response),
    entry("ctx_response_acr", "ACR_RESPONSE", acr_response),
    entry("ctx_match_acr", "ACR_MATCH", acr_match),
    entry("mervo_ctx_response_video_season", "VIDEO_SEASON_RESPONSE", video_season_response),
    entry("mervo_ctx_response_video_series", "VIDEO_SERIES_RESPONSE", video_series_response),
    entry("mervo_ctx_response_contributor", "CONTRIBUTOR_RESPONSE", contributor_response),
    entry("mervo_ctx_response_video_object", "VIDEO_OBJECT_RESPONSE", video_object_response),
    entry("mervo_ctx_album", "ALBUM", album),
    entry("mervo_ctx_track", "TRACK", track),
    entry("mervo_ctx_xid", "EXTERNAL_ID", external_id),
    entry("mervo_ctx_content", "CONTENT", content),
    entry("mervo_ctx_asset", "ASSET", asset),
    entry("mervo_ctx_lyric", "LYRIC", lyric),
    entry("mervo_ctx_lyricsample", "LYRIC_SAMPLE", lyric),
    entry("mervo_ctx_credit", "CREDIT", credit),
    entry("mervo_ctx_artist", "ARTIST", artist),
    entry("mervo_ctx_video_product", "VIDEO_PRODUCT", video_product),
    entry("mervo_ctx_video_disc", "VIDEO_DISC", video_disc),
    entry("mervo_ctx_video_side", "VIDEO_SIDE", video_side),
    entry("mervo_ctx_video_layer", "VIDEO_LAYER", video_layer),
    entry("mervo_ctx_video_feature", "VIDEO_FEATURE", video_feature),
    entry("mervo_ctx_video_chapter", "VIDEO_CHAPTER", video_chapter),
    entry("mervo_ctx_contributor", "CONTRIBUTOR", contributor),
    entry("mervo_ctx_video_work", "VIDEO_WORK", video_work),
    entry("mervo_ctx_video_advert", "VIDEO_ADVERT", video_advert),
    entry("mervo_ctx_tvprogram", "TVPROGRAM", tvprogram),
    entry("mervo_ctx_tvairing", "TVAIRING", tvairing),
    entry("mervo_ctx_tvchannel", "TVCHANNEL", tvchannel),
    entry("mervo_ctx_tvprovider", "TVPROVIDER", tvprovider),
    entry("mervo_ctx_video_season", "VIDEO_SEASON", video_season),
    entry("mervo_ctx_video_series", "VIDEO_SERIES", video_series),
    entry("mervo_ctx_audio_work", "AUDIO_WORK", audio_work),
    entry("mervo_ctx_name", "NAME", name),
    entry("mervo_ctx_title", "TITLE", title),
    entry("mervo_ctx_matchinfo", "MATCH_INFO", match_info),
    entry("mervo_ctx_response_matchinfo", "MATCH_INFO_RESPONSE", match_info_response),
    entry("mervo_ctx_videoclip", "VIDEOCLIP", videoclip),
    entry("mervo_ctx_response_videoclip", "VIDEOCLIP_RESPONSE", videoclip_response),
};

// clang-format on

}  // namespace

// The span refers to a constant array of static lifetime, so it and the pointers in it stay valid
// for the whole run and need no release.
std::span<const sdkmgr_kmo_render_entry> table() { return entries; }

// Walks the table from the top, so with two entries for one context the first would win. The
// result points into the table: the caller neither frees nor changes it.
const sdkmgr_kmo_render_entry* find_entry(const char* context) {
    for (const sdkmgr_kmo_render_entry& entry : entries) {
        // The last argument asks for a comparison that ignores case, so MERVO_CTX_ALBUM finds the
        // album entry too.
        if (vorn_string_equal(entry.context, context, true)) return &entry;
    }
    // A context without a template gives null, which the caller has to check before it uses the
    // entry.
    return nullptr;
}

}  // namespace sdkmgr::render
