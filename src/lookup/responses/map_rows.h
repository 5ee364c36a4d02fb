// The rows of the response map, one context after another, in the order in which they are looked for.
// Read through map.h.
#pragma once

#include "lookup/responses/map.h"

namespace sdkmgr::lookup::rows {

using vorn::join;

// Rows that recur: the same key answered the same way in every context that lists it without a row of its own.
namespace shared {
// The DATASOURCE filter picks one PHONETIC by its source, so a reading from another source is
// never returned under this key. The name table has a second row of the same form for
// "aim-betsumei".
inline constexpr MapRow sdkmgr_val_aimyomi{"_sdkmgr_val_aimyomi", "$PHONETIC[@DATASOURCE=\"aim-yomi\"]"};
// Neither a path nor a handler is given, so the table offers nothing to evaluate. The row still
// matters: map_row_find returns it, which tells a key the context knows from one it does not, for
// which the answer is NULL.
inline constexpr MapRow sdkmgr_val_contrib_id{"_sdkmgr_val_contrib_id", nullptr};
// Descriptors share one element name and are told apart by the ID of their DESCRIPTOR_TYPE, here
// 7; the value is the ID of the item, not its text. Artists and contributors answer their era
// through Handler::era_id instead.
inline constexpr MapRow sdkmgr_val_desc_era_id{"_sdkmgr_val_desc_era_id",
                                               "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"7\"]/DESCRIPTOR_ITEM/@ID"};
// Same form as the era row, with descriptor type 6. The contributor table lists this key with a
// row of its own that goes through Handler::origin_id, so a change here does not reach
// contributors.
inline constexpr MapRow sdkmgr_val_desc_origin_id{"_sdkmgr_val_desc_origin_id",
                                                  "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"6\"]/DESCRIPTOR_ITEM/@ID"};
// Known to titles and names, but without a source in the table.
inline constexpr MapRow sdkmgr_val_isdefault{"_sdkmgr_val_isdefault", nullptr};
// Left to a handler, with no path to fall back on. The credit table answers the same key with a
// plain path on descriptor type 8.
inline constexpr MapRow sdkmgr_val_list_artist_type_id{"_sdkmgr_val_list_artist_type_id", nullptr,
                                                       Handler::artist_type_id};
// One of the descriptor rows that works, seasons and series share; they differ from each other
// only in the type ID inside the filter.
inline constexpr MapRow sdkmgr_val_list_coloration_type_id{
    "_sdkmgr_val_list_coloration_type_id", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"13\"]/DESCRIPTOR_ITEM/@ID"};
// Not the same as the desc_era_id row: that one reads descriptor type 7 directly, this one leaves
// the choice of source to the handler.
inline constexpr MapRow sdkmgr_val_list_era_id{"_sdkmgr_val_list_era_id", nullptr, Handler::era_id};
// Albums, tracks, artists and contributors use this row. Credits, audio works and video works list
// the key with a path on descriptor type 5, so the same key has two ways of being answered,
// depending on the context.
inline constexpr MapRow sdkmgr_val_list_genre_id{"_sdkmgr_val_list_genre_id", nullptr, Handler::genre_id};
// Reads the LANG attribute as it stands on the title or name itself. Albums and video products
// take this key from PKG_LANG/@ID instead, and the contributor table knows it without a path.
inline constexpr MapRow sdkmgr_val_list_language_id{"_sdkmgr_val_list_language_id", "@LANG"};
// The track table pairs this row with one for $DATA on the same descriptor type 3. Change the type
// in both, or the mood ID and its data will come from different descriptors.
inline constexpr MapRow sdkmgr_val_list_mood_id{"_sdkmgr_val_list_mood_id",
                                                "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"3\"]/DESCRIPTOR_ITEM/@ID"};
// Artists and contributors both use this row; a contributor answers _sdkmgr_val_desc_origin_id
// through the same handler, again without a path.
inline constexpr MapRow sdkmgr_val_list_origin_id{"_sdkmgr_val_list_origin_id", nullptr, Handler::origin_id};
// CERT(%ORD) selects one certificate by ordinal: for ordinal 2 the path means
// CERT(2)/CERT_CODE/@ID. A path with an ordinal cannot count its own matches, so count_paths
// counts the key over CERT.
inline constexpr MapRow sdkmgr_val_list_rating_id{"_sdkmgr_val_list_rating_id", "CERT(%ORD)/CERT_CODE/@ID"};
// Descriptor type 12, read alike for works, seasons and series.
inline constexpr MapRow sdkmgr_val_list_serial_type_id{"_sdkmgr_val_list_serial_type_id",
                                                       "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"12\"]/DESCRIPTOR_ITEM/@ID"};
// The ordinal is matched against the RANK attribute, not against the position in the document, so
// genres come out in rank order even if the elements are stored in another. count_paths drops the
// rank filter and counts the descriptors of type 1; with the filter left in, at most the entries
// of a single rank would match.
inline constexpr MapRow sdkmgr_val_list_video_genre_id{
    "_sdkmgr_val_list_video_genre_id", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"1\"][@RANK=%ORD]/DESCRIPTOR_ITEM/@ID"};
// First of a run of video descriptor rows that have no ordinal in their path. The type ID is the
// only part that separates them, so a mistyped number would return another category's item under a
// valid key.
inline constexpr MapRow sdkmgr_val_list_videoaudience{"_sdkmgr_val_list_videoaudience",
                                                      "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"20\"]/DESCRIPTOR_ITEM/@ID"};
// Type 21 here; the mood row used by tracks and video works reads type 3, so the two keys are not
// interchangeable.
inline constexpr MapRow sdkmgr_val_list_videomood{"_sdkmgr_val_list_videomood",
                                                  "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"21\"]/DESCRIPTOR_ITEM/@ID"};
// Type 24. The IDs do not follow the order of the keys in this run, so take the number from the
// row and never from its position.
inline constexpr MapRow sdkmgr_val_list_videoscenario{"_sdkmgr_val_list_videoscenario",
                                                      "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"24\"]/DESCRIPTOR_ITEM/@ID"};
// Type 26; the matching period key is a separate descriptor, type 27.
inline constexpr MapRow sdkmgr_val_list_videosettingenv{"_sdkmgr_val_list_videosettingenv",
                                                        "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"26\"]/DESCRIPTOR_ITEM/@ID"};
// Type 27, independent of the environment row: an object may carry either descriptor without the
// other.
inline constexpr MapRow sdkmgr_val_list_videosettingperiod{
    "_sdkmgr_val_list_videosettingperiod", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"27\"]/DESCRIPTOR_ITEM/@ID"};
// Type 28, shared by works, seasons and series.
inline constexpr MapRow sdkmgr_val_list_videosource{"_sdkmgr_val_list_videosource",
                                                    "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"28\"]/DESCRIPTOR_ITEM/@ID"};
// Type 23, although the row stands after type 28; the order of the definitions has no meaning for
// a look-up.
inline constexpr MapRow sdkmgr_val_list_videosreputation{"_sdkmgr_val_list_videosreputation",
                                                         "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"23\"]/DESCRIPTOR_ITEM/@ID"};
// Type 22; as in its neighbours, the result is an item ID and not a display text.
inline constexpr MapRow sdkmgr_val_list_videostorytype{"_sdkmgr_val_list_videostorytype",
                                                       "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"22\"]/DESCRIPTOR_ITEM/@ID"};
// Type 29, shared by the same three video contexts.
inline constexpr MapRow sdkmgr_val_list_videostyle{"_sdkmgr_val_list_videostyle",
                                                   "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"29\"]/DESCRIPTOR_ITEM/@ID"};
// Type 30, the highest type ID among the shared rows. The higher ones, 31 to 37, occur only in the
// airing and programme tables.
inline constexpr MapRow sdkmgr_val_list_videotopic{"_sdkmgr_val_list_videotopic",
                                                   "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"30\"]/DESCRIPTOR_ITEM/@ID"};
// Type 16, the last of the descriptor rows that only works, seasons and series use.
inline constexpr MapRow sdkmgr_val_list_work_type_id{"_sdkmgr_val_list_work_type_id",
                                                     "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"16\"]/DESCRIPTOR_ITEM/@ID"};
// Listed by the album, match and video clip responses; a look-up in another response finds no row.
inline constexpr MapRow sdkmgr_val_match_state{"_sdkmgr_val_match_state", "$MATCH_STATE"};
// Reads the IDENT below MATCH_BLOCKS, so an object without that element has no value here.
inline constexpr MapRow sdkmgr_val_media_matchblock{"_sdkmgr_val_media_matchblock", "MATCH_BLOCKS/$IDENT"};
// No filter on units, unlike mervo_val_match_pos_ms, which accepts a POSITION only if its UNITS
// are "ms". Do not take this value for milliseconds.
inline constexpr MapRow sdkmgr_val_media_matchpos{"_sdkmgr_val_media_matchpos", "$POSITION"};
// Known without a source in names, credits and artists alike.
inline constexpr MapRow sdkmgr_val_name_id{"_sdkmgr_val_name_id", nullptr};
// The handler gets no path here. The matched-code row further down gives the same handler a path,
// so the handler has to cope with both forms.
inline constexpr MapRow sdkmgr_val_response_code{"_sdkmgr_val_response_code", nullptr, Handler::response_code};
// The raw sort text is chosen by its handler. No path is stored because none would be read from
// this row.
inline constexpr MapRow sdkmgr_val_sort_raw{"_sdkmgr_val_sort_raw", nullptr, Handler::sort_raw};
// Known only: the scheme that can be answered is mervo_val_name_sortable_scheme, which has both a
// path and a handler.
inline constexpr MapRow sdkmgr_val_sort_scheme_id{"_sdkmgr_val_sort_scheme_id", nullptr};
// The four text match scores appear together in the album, track and contributor tables, and none
// of them has a source. Removing one would turn a known key without a value into an unknown key.
inline constexpr MapRow sdkmgr_val_text_match_album_score{"_sdkmgr_val_text_match_album_score", nullptr};
// Kept beside the album score so that the three contexts know the same set of score keys.
inline constexpr MapRow sdkmgr_val_text_match_contrib_score{"_sdkmgr_val_text_match_contrib_score", nullptr};
// Source-less like the other scores, and listed by the same three contexts.
inline constexpr MapRow sdkmgr_val_text_match_genre_score{"_sdkmgr_val_text_match_genre_score", nullptr};
// Last of the four scores; mervo_val_txtmatchscore is a fifth key, also without a path, in those
// same contexts.
inline constexpr MapRow sdkmgr_val_text_match_track_score{"_sdkmgr_val_text_match_track_score", nullptr};
// Level and tag come from the same REV element. Tracks know both keys without a path, and video
// clips reach REV through VIDEO_CLIP, so each of those tables has rows of its own.
inline constexpr MapRow sdkmgr_val_tui_rev{"_sdkmgr_val_tui_rev", "REV/$LEVEL"};
// Goes with the level row above; a context that replaces one of the two replaces both.
inline constexpr MapRow sdkmgr_val_tui_rev_tag{"_sdkmgr_val_tui_rev_tag", "REV/$TAG"};
// Known without a source in titles and names.
inline constexpr MapRow sdkmgr_val_variant_type{"_sdkmgr_val_variant_type", nullptr};
// The node name is in lower case, unlike the element names in the other paths; keep the spelling
// as it is.
inline constexpr MapRow sdkmgr_val_video_locator{"_sdkmgr_val_video_locator", "$locator_xpath"};
// Used by external IDs and by content elements, which both carry the token directly.
inline constexpr MapRow sdkmgr_val_xid_token{"_sdkmgr_val_xid_token", "$TOKEN"};
// Without a path, finding the album is entirely up to the handler. Tracks and lyrics list the same
// key with the plain path ALBUM, because there the album is a direct child.
inline constexpr MapRow mervo_ctx_album_{"mervo_ctx_album!", nullptr, Handler::album_child};
// Albums, tracks and lyrics reach their artist as a direct child, so the generic evaluation is
// enough.
inline constexpr MapRow mervo_ctx_artist_{"mervo_ctx_artist!", "ARTIST"};
// Goes through the MEDIA_OBJECT of the right type down to the AUDIO_WORK itself. The audio work
// response stops one step earlier and gives the MEDIA_OBJECT to a handler.
inline constexpr MapRow mervo_ctx_audio_work_{"mervo_ctx_audio_work!", "MEDIA_OBJECT[@TYPE=\"AUDIO_WORK\"]/AUDIO_WORK"};
// No DATATYPE filter, so content of any kind matches. The keys with a word after the "!" narrow
// the same element to one kind and keep the same handler.
inline constexpr MapRow mervo_ctx_content_{"mervo_ctx_content!", "CONTENT", Handler::content_child};
// The suffix is only part of the key; the selection is done by the DATATYPE filter, so "bio" in
// the key and "biography" in the data need not agree.
inline constexpr MapRow mervo_ctx_content_bio{"mervo_ctx_content!bio", "CONTENT[@DATATYPE=\"biography\"]",
                                              Handler::content_child};
// The DATATYPE is plain "image". Covers ("cover") and artist pictures ("image-artist") are other
// kinds, with rows of their own in the album and contributor tables.
inline constexpr MapRow mervo_ctx_content_imgvideo{"mervo_ctx_content!imgvideo", "CONTENT[@DATATYPE=\"image\"]",
                                                   Handler::content_child};
// Listed next to the biography row by albums, tracks and contributors.
inline constexpr MapRow mervo_ctx_content_review{"mervo_ctx_content!review", "CONTENT[@DATATYPE=\"review\"]",
                                                 Handler::content_child};
// Only for responses that hold contributors directly. Credits, artists, the link response and
// contributors themselves need a handler for this key and list it themselves.
inline constexpr MapRow mervo_ctx_contributor_{"mervo_ctx_contributor!", "CONTRIBUTOR"};
// Leads from a work, season, series or programme straight to the contributor, skipping the credit
// object in between. The role data, which belongs to the credit, is therefore not reachable from
// the result by this row.
inline constexpr MapRow mervo_ctx_contributor_shortcut{"mervo_ctx_contributor!shortcut", "CREDIT/CONTRIBUTOR"};
// Every credit, whatever its role. Lyrics restrict the key to credits with a PARTICIPATION, and
// credit_roles filters by role ID.
inline constexpr MapRow mervo_ctx_credit_{"mervo_ctx_credit!", "CREDIT"};
// Plain type filter; unlike the two "orv" name rows it needs no special handler.
inline constexpr MapRow mervo_ctx_name_alt{"mervo_ctx_name!alt", "NAME[@TYPE=\"alternate\"]"};
// Both filters must hold: the name is of type "orv" and its LANG equals the requested language.
// The row for !reg is the same without the language.
inline constexpr MapRow mervo_ctx_name_loc{"mervo_ctx_name!loc", "NAME[@LANG=%LANG][@TYPE=\"orv\"]",
                                           Handler::orv_child};
// The alternative accepts a name without a TYPE as well as one marked "official". A filter on
// "official" alone would miss the untyped names, and [!@TYPE] alone would miss the marked ones.
inline constexpr MapRow mervo_ctx_name_off{"mervo_ctx_name!off", "NAME[[!@TYPE]|[@TYPE=\"official\"]]"};
// Takes the "orv" name in whatever language it has; use !loc to bind it to one.
inline constexpr MapRow mervo_ctx_name_reg{"mervo_ctx_name!reg", "NAME[@TYPE=\"orv\"]", Handler::orv_child};
// Alternate titles, listed by albums, tracks and audio works next to the other title kinds.
inline constexpr MapRow mervo_ctx_title_alt{"mervo_ctx_title!alt", "TITLE[@TYPE=\"alternate\"]"};
// The title belongs to the FRANCHISE child, not to the object itself. The parameter is the name of
// a context in the table list below, given to the handler along with the path; it has to stay the
// name of an existing context.
inline constexpr MapRow mervo_ctx_title_franchise{"mervo_ctx_title!franchise",
                                                  "FRANCHISE/TITLE[@LANG=%LANG][@TYPE=%TYPE]", Handler::localized_title,
                                                  "mervo_ctx_title"};
// Title counterpart of mervo_ctx_name!loc, with the same pair of filters and the same handler.
inline constexpr MapRow mervo_ctx_title_loc{"mervo_ctx_title!loc", "TITLE[@LANG=%LANG][@TYPE=\"orv\"]",
                                            Handler::orv_child};
// Official here means a title without a TYPE attribute; there is no "official" alternative as
// there is for names. Video works, seasons and series localise this key instead, and products,
// discs, sides, features and chapters take TITLE without a filter.
inline constexpr MapRow mervo_ctx_title_off{"mervo_ctx_title!off", "TITLE[!@TYPE]"};
// Same type as !loc but in any language, so it can match where the localised row does not.
inline constexpr MapRow mervo_ctx_title_orv{"mervo_ctx_title!orv", "TITLE[@TYPE=\"orv\"]", Handler::orv_child};
// Selects by type alone, with the generic evaluation.
inline constexpr MapRow mervo_ctx_title_tls{"mervo_ctx_title!tls", "TITLE[@TYPE=\"tls\"]"};
// For the track and link responses. An album lists the key with the same path but through
// Handler::track_child.
inline constexpr MapRow mervo_ctx_track_{"mervo_ctx_track!", "TRACK"};
// Used by the channel response and by an airing, which both hold the channel as a direct child.
inline constexpr MapRow mervo_ctx_tvchannel_{"mervo_ctx_tvchannel!", "TVCHANNEL"};
// Used by the programme response and by an airing.
inline constexpr MapRow mervo_ctx_tvprogram_{"mervo_ctx_tvprogram!", "TVPROGRAM"};
// The product element is called DVD_SET in the data. The product response uses the same path
// through Handler::product_child, so it has its own row.
inline constexpr MapRow mervo_ctx_video_product_{"mervo_ctx_video_product!", "DVD_SET"};
// Same path as the shortcut row below; they stay two rows because keys are compared exactly and
// callers may use either.
inline constexpr MapRow mervo_ctx_video_season_{"mervo_ctx_video_season!", "SEASON"};
// Works and series hold the season directly, so their shortcut equals the plain key. A contributor
// has to go through CREDIT and lists its own row.
inline constexpr MapRow mervo_ctx_video_season_shortcut{"mervo_ctx_video_season!shortcut", "SEASON"};
// Direct child in responses, credits, works, seasons and programmes.
inline constexpr MapRow mervo_ctx_video_series_{"mervo_ctx_video_series!", "SERIES"};
// As with seasons, the shortcut has no shorter way to go here; only the contributor table gives
// the key a longer path.
inline constexpr MapRow mervo_ctx_video_series_shortcut{"mervo_ctx_video_series!shortcut", "SERIES"};
// For contexts that hold the work directly. The work and object responses find it below
// MEDIA_OBJECT, and a feature stops at the MEDIA_OBJECT itself, so these have their own rows.
inline constexpr MapRow mervo_ctx_video_work_{"mervo_ctx_video_work!", "AV_WORK"};
// Products and contributors replace this with deep paths: a product descends through disc, side,
// layer, section and feature to reach a work.
inline constexpr MapRow mervo_ctx_video_work_shortcut{"mervo_ctx_video_work!shortcut", "AV_WORK"};
// External IDs share the handler of the CONTENT rows although the element is another one, so a
// change to content_child affects both.
inline constexpr MapRow mervo_ctx_xid_{"mervo_ctx_xid!", "XID", Handler::content_child};
// For products and features. A layer keeps the ratio in its VIDEO_SECTION and lists its own pair
// of rows.
inline constexpr MapRow mervo_val_aspect{"mervo_val_aspect", "$ASPECT_RATIO"};
// The TYPE attribute of the same element as the row above; the pair must keep pointing at one
// element.
inline constexpr MapRow mervo_val_aspect_type{"mervo_val_aspect_type", "$ASPECT_RATIO/@TYPE"};
// In content and asset objects the value is the ID string. In the name context the same path
// answers mervo_val_globalid.
inline constexpr MapRow mervo_val_content{"mervo_val_content", "$IDSTR"};
// For works, seasons and series. Products and features have a row of their own for this key, which
// looks for a date of type "original".
inline constexpr MapRow mervo_val_date_original_release{"mervo_val_date_original_release",
                                                        "$DATE[@type=\"originalrelease\"]"};
// Listed by products and features, which hold several dates told apart by TYPE.
inline constexpr MapRow mervo_val_daterel{"mervo_val_daterel", "$DATE[@TYPE=\"release\"]"};
// Each table with a result count lists this key too. It has no path, so the shared row is the same
// whatever the layout of the response.
inline constexpr MapRow mervo_val_decision{"mervo_val_decision", nullptr};
// The display text of titles and names, taken as it is.
inline constexpr MapRow mervo_val_display{"mervo_val_display", "$DISPLAY"};
// Same path as _sdkmgr_val_list_language_id, but the handler turns it into the answer; the generic
// row gives the attribute itself. Albums read LANGUAGECONTEXT/$LANG for this key.
inline constexpr MapRow mervo_val_displaylang{"mervo_val_displaylang", "@LANG", Handler::display_language};
// Assumes one DURATION on the object. Tracks and service matches may have several and filter by
// TYPE, while an airing leaves the key to Handler::duration.
inline constexpr MapRow mervo_val_duration{"mervo_val_duration", "$DURATION"};
// A duration is meaningless without its unit, so a table that replaces the duration row has to
// replace this one with the same filter, as the track table does.
inline constexpr MapRow mervo_val_duration_units{"mervo_val_duration_units", "$DURATION/@UNITS"};
// COUNT is an attribute of the ordinal element: for "3 of 5" the element holds 3 and the attribute
// 5.
inline constexpr MapRow mervo_val_franchise_count{"mervo_val_franchise_count", "FRANCHISE_ORDINAL/@COUNT"};
// Reads the element's own value; the total is the row above.
inline constexpr MapRow mervo_val_franchise_num{"mervo_val_franchise_num", "$FRANCHISE_ORDINAL"};
// Offered by most object contexts, with the same path in each of them that lists it.
inline constexpr MapRow mervo_val_full_result{"mervo_val_full_result", "$FULL_RESULT"};
// Uses the same CERT(%ORD) step as the rating ID, so one ordinal gives the ID and the reason of
// one certificate. The count runs over CERT, not over REASON: two certificates of which one has a
// reason count as 2, and one of the ordinals then has no reason.
inline constexpr MapRow mervo_val_list_rating_reason{"mervo_val_list_rating_reason", "CERT(%ORD)/$REASON"};
// Descriptor type 2; besides works, seasons and series it serves products and features.
inline constexpr MapRow mervo_val_list_video_prodtype_id{"mervo_val_list_video_prodtype_id",
                                                         "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"2\"]/DESCRIPTOR_ITEM/@ID"};
// The units filter guarantees milliseconds: a POSITION in another unit is not converted, it simply
// does not match.
inline constexpr MapRow mervo_val_match_pos_ms{"mervo_val_match_pos_ms", "$POSITION[@UNITS=\"ms\"]"};
// An attribute in discs, sides, layers and features. In a track the same key reads an element,
// $MATCHED, by a row of its own.
inline constexpr MapRow mervo_val_matched{"mervo_val_matched", "@MATCHED"};
// The path leads to the source of the PHONETIC element, and the handler makes the scheme out of
// it.
inline constexpr MapRow mervo_val_name_sortable_scheme{"mervo_val_name_sortable_scheme", "$PHONETIC/@DATASOURCE",
                                                       Handler::sort_scheme};
// For products and their parts, which hold the notes directly.
inline constexpr MapRow mervo_val_notes{"mervo_val_notes", "$NOTES"};
// The stored ORD of a disc, side, layer, feature or chapter. The "!ord" keys filter on the same
// ORD, so a value read here can be used as the ordinal to find the part again.
inline constexpr MapRow mervo_val_ordinal{"mervo_val_ordinal", "$ORD"};
// Same source as _sdkmgr_val_list_language_id in albums and products: the handler gives the
// language for display, the other key the bare ID.
inline constexpr MapRow mervo_val_pkglang{"mervo_val_pkglang", "PKG_LANG/@ID", Handler::display_language};
// The four plot value rows have one path and one handler; the parameter names the child to read,
// here $QUOTE. Without the parameter the handler could not tell quote, synopsis, tagline and
// trivia apart.
inline constexpr MapRow mervo_val_plot_quote{"mervo_val_plot_quote", "PLOT[@LANG=%LANG][@TYPE=%TYPE]", Handler::plot,
                                             "$QUOTE"};
// Here the child stands in the path as a filter, so only a PLOT that really has a QUOTE may supply
// the language. Without [$QUOTE] the language could come from a plot that holds only a synopsis.
inline constexpr MapRow mervo_val_plot_quote_language{"mervo_val_plot_quote_language",
                                                      "PLOT[@LANG=%LANG][@TYPE=%TYPE][$QUOTE]", Handler::plot_language};
// Works, seasons and series select by language and type; a feature reads PLOT/$SYNOPSIS without
// either.
inline constexpr MapRow mervo_val_plot_synopsis{"mervo_val_plot_synopsis", "PLOT[@LANG=%LANG][@TYPE=%TYPE]",
                                                Handler::plot, "$SYNOPSIS"};
// The filter has to name the same child as the parameter of the synopsis row, or text and language
// could come from different plots.
inline constexpr MapRow mervo_val_plot_synopsis_language{
    "mervo_val_plot_synopsis_language", "PLOT[@LANG=%LANG][@TYPE=%TYPE][$SYNOPSIS]", Handler::plot_language};
// As for the quote, with $TAGLINE as the child; a feature again has a plain path of its own.
inline constexpr MapRow mervo_val_plot_tagline{"mervo_val_plot_tagline", "PLOT[@LANG=%LANG][@TYPE=%TYPE]",
                                               Handler::plot, "$TAGLINE"};
// Language of the plot that has a tagline, matched to the parameter above.
inline constexpr MapRow mervo_val_plot_tagline_language{
    "mervo_val_plot_tagline_language", "PLOT[@LANG=%LANG][@TYPE=%TYPE][$TAGLINE]", Handler::plot_language};
// As for the quote, with $TRIVIA; features have no row for this key.
inline constexpr MapRow mervo_val_plot_trivia{"mervo_val_plot_trivia", "PLOT[@LANG=%LANG][@TYPE=%TYPE]", Handler::plot,
                                              "$TRIVIA"};
// Language of the plot that has trivia; keep it in step with the parameter above.
inline constexpr MapRow mervo_val_plot_trivia_language{
    "mervo_val_plot_trivia_language", "PLOT[@LANG=%LANG][@TYPE=%TYPE][$TRIVIA]", Handler::plot_language};
// The prefix is kept apart from the main title or the family name, so it can be shown or dropped
// by itself.
inline constexpr MapRow mervo_val_prefix{"mervo_val_prefix", "$PREFIX"};
// End and start are separate DATE entries, so one can be present without the other.
inline constexpr MapRow mervo_val_production_end_date{"mervo_val_production_end_date",
                                                      "$DATE[@type=\"productionend\"]"};
// Listed with the end date by works, seasons and series.
inline constexpr MapRow mervo_val_production_start_date{"mervo_val_production_start_date",
                                                        "$DATE[@type=\"productionstart\"]"};
// This is the flat form, with the three range values directly on the response. Album, match,
// track, lyric, airing and suggestion responses keep them below a RANGE element and list their own
// three rows.
inline constexpr MapRow mervo_val_rangecount{"mervo_val_rangecount", "$RANGE_TOTAL"};
// Goes with start and total; a response has to take all three from the same layout.
inline constexpr MapRow mervo_val_rangeend{"mervo_val_rangeend", "$RANGE_END"};
// Example of the two layouts: a contributor response answers this key from $RANGE_START, an album
// response from RANGE/$START.
inline constexpr MapRow mervo_val_rangestart{"mervo_val_rangestart", "$RANGE_START"};
// Known without a source in albums and contributors. Credits, service matches and channels do have
// a rank and list their own paths, @RANK, $ORD and RANKING/$RANK.
inline constexpr MapRow mervo_val_rank{"mervo_val_rank", nullptr};
// For albums, audio works and contributors; the source is worked out by the handler, not read from
// a path.
inline constexpr MapRow mervo_val_result_source{"mervo_val_result_source", nullptr, Handler::result_source};
// The handler gets neither path nor parameter, so one row fits every response layout, while the
// range rows have to differ.
inline constexpr MapRow mervo_val_resultcount{"mervo_val_resultcount", nullptr, Handler::result_count};
// Billing is an attribute of ROLE, which a credit holds directly; the contributor table uses the
// same path.
inline constexpr MapRow mervo_val_role_billing{"mervo_val_role_billing", "ROLE/@BILLING"};
// The number of seasons, not the number of the season, which is mervo_val_season_number.
inline constexpr MapRow mervo_val_season_count{"mervo_val_season_count", "$SEASON_CNT"};
// An episode has one number within its season and another within its series, both in EPISODE_NUM.
// The TYPE filter decides which; without it either could be returned.
inline constexpr MapRow mervo_val_season_episode{"mervo_val_season_episode", "$EPISODE_NUM[@TYPE=\"SEASON\"]"};
// Pairs with the season episode number: same TYPE, so number and count refer to the same set.
inline constexpr MapRow mervo_val_season_episode_count{"mervo_val_season_episode_count",
                                                       "$EPISODE_CNT[@TYPE=\"SEASON\"]"};
// One value without a type filter, unlike the episode numbers around it.
inline constexpr MapRow mervo_val_season_number{"mervo_val_season_number", "$SEASON_NUM"};
// The number counted over the whole series. An episode could be 3 in its season and 27 in its
// series.
inline constexpr MapRow mervo_val_series_episode{"mervo_val_series_episode", "$EPISODE_NUM[@TYPE=\"SERIES\"]"};
// Has to keep the TYPE "SERIES" of the number above, for the same reason as the season pair.
inline constexpr MapRow mervo_val_series_episode_count{"mervo_val_series_episode_count",
                                                       "$EPISODE_CNT[@TYPE=\"SERIES\"]"};
// The handler is given the SORTABLE element and answers with its language. Names use this row too,
// in spite of the key.
inline constexpr MapRow mervo_val_title_sortable_language{"mervo_val_title_sortable_language", "$SORTABLE",
                                                          Handler::text_language};
// Ident, code and rank of matched tracks are three parallel lists joined by the ORD attribute:
// ordinal 2 reads the entry with ORD 2 in each. count_paths counts each list without the filter.
inline constexpr MapRow mervo_val_track_matched_ident{"mervo_val_track_matched_ident",
                                                      "$TRACK_MATCHED_IDENT[@ORD=%ORD]"};
// ID and tag both sit in the TUI element. Clips have their own rows because their TUI is inside
// VIDEO_CLIP.
inline constexpr MapRow mervo_val_tui{"mervo_val_tui", "TUI/$ID"};
// The second half of the identifier; a context that moves the ID has to move the tag to the same
// element.
inline constexpr MapRow mervo_val_tui_tag{"mervo_val_tui_tag", "TUI/$TAG"};
// Listed by albums, tracks and contributors beside the four specific scores, and like them without
// a path.
inline constexpr MapRow mervo_val_txtmatchscore{"mervo_val_txtmatchscore", nullptr};
// Taken from the object directly, even in the clip table, whose TUI rows go one level deeper.
inline constexpr MapRow mervo_val_vxuid{"mervo_val_vxuid", "$VXUID"};
// The year comes from the date of type "album", for tracks as well as for albums.
inline constexpr MapRow mervo_val_year{"mervo_val_year", "$DATE[@TYPE=\"album\"]"};
// Goes through the response code handler, so the stored code is treated like the code of a
// response; the ident and rank rows give their values as stored.
inline constexpr MapRow sdkmgr_val_track_matched_code{"sdkmgr_val_track_matched_code", "$TRACK_MATCHED_CODE[@ORD=%ORD]",
                                                      Handler::response_code};
// Third of the parallel lists; its ORD filter has to stay equal to those of ident and code.
inline constexpr MapRow sdkmgr_val_track_matched_rank{"sdkmgr_val_track_matched_rank",
                                                      "$TRACK_MATCHED_RANK[@ORD=%ORD]"};
}  // namespace shared

// The credits of a video part by their role ids; six roles are named by a word instead of their number.
inline constexpr MapRow credit_roles[] = {
    {"mervo_ctx_credit!15941", "CREDIT[ROLE/@ID=\"15941\"]"},
    {"mervo_ctx_credit!actor", "CREDIT[ROLE/@ID=\"15942\"]"},
    {"mervo_ctx_credit!15943", "CREDIT[ROLE/@ID=\"15943\"]"},
    {"mervo_ctx_credit!15944", "CREDIT[ROLE/@ID=\"15944\"]"},
    {"mervo_ctx_credit!15945", "CREDIT[ROLE/@ID=\"15945\"]"},
    {"mervo_ctx_credit!narrator", "CREDIT[ROLE/@ID=\"15946\"]"},
    {"mervo_ctx_credit!15947", "CREDIT[ROLE/@ID=\"15947\"]"},
    {"mervo_ctx_credit!15948", "CREDIT[ROLE/@ID=\"15948\"]"},
    {"mervo_ctx_credit!15949", "CREDIT[ROLE/@ID=\"15949\"]"},
    {"mervo_ctx_credit!15950", "CREDIT[ROLE/@ID=\"15950\"]"},
    {"mervo_ctx_credit!15951", "CREDIT[ROLE/@ID=\"15951\"]"},
    {"mervo_ctx_credit!15952", "CREDIT[ROLE/@ID=\"15952\"]"},
    {"mervo_ctx_credit!15953", "CREDIT[ROLE/@ID=\"15953\"]"},
    {"mervo_ctx_credit!15954", "CREDIT[ROLE/@ID=\"15954\"]"},
    {"mervo_ctx_credit!15955", "CREDIT[ROLE/@ID=\"15955\"]"},
    {"mervo_ctx_credit!15956", "CREDIT[ROLE/@ID=\"15956\"]"},
    {"mervo_ctx_credit!director", "CREDIT[ROLE/@ID=\"15957\"]"},
    {"mervo_ctx_credit!producer", "CREDIT[ROLE/@ID=\"15958\"]"},
    {"mervo_ctx_credit!15959", "CREDIT[ROLE/@ID=\"15959\"]"},
    {"mervo_ctx_credit!executiveproduder", "CREDIT[ROLE/@ID=\"15960\"]"},
    {"mervo_ctx_credit!15961", "CREDIT[ROLE/@ID=\"15961\"]"},
    {"mervo_ctx_credit!author", "CREDIT[ROLE/@ID=\"15962\"]"},
    {"mervo_ctx_credit!15963", "CREDIT[ROLE/@ID=\"15963\"]"},
    {"mervo_ctx_credit!15964", "CREDIT[ROLE/@ID=\"15964\"]"},
    {"mervo_ctx_credit!15965", "CREDIT[ROLE/@ID=\"15965\"]"},
    {"mervo_ctx_credit!15966", "CREDIT[ROLE/@ID=\"15966\"]"},
    {"mervo_ctx_credit!15967", "CREDIT[ROLE/@ID=\"15967\"]"},
    {"mervo_ctx_credit!15968", "CREDIT[ROLE/@ID=\"15968\"]"},
    {"mervo_ctx_credit!15969", "CREDIT[ROLE/@ID=\"15969\"]"},
    {"mervo_ctx_credit!15970", "CREDIT[ROLE/@ID=\"15970\"]"},
    {"mervo_ctx_credit!15971", "CREDIT[ROLE/@ID=\"15971\"]"},
    {"mervo_ctx_credit!15972", "CREDIT[ROLE/@ID=\"15972\"]"},
};

// The range keys have rows of their own because this response holds a RANGE element:
// mervo_val_rangeend reads RANGE/$END, where the shared row would look for $RANGE_END on the
// response itself and miss it. The album child has no path and is found by its handler.
inline constexpr MapRow mervo_ctx_response_album_rows[] = {
    shared::mervo_ctx_album_,
    shared::sdkmgr_val_response_code,
    shared::sdkmgr_val_match_state,
    shared::mervo_val_resultcount,
    {"mervo_val_rangestart", "RANGE/$START"},
    {"mervo_val_rangeend", "RANGE/$END"},
    {"mervo_val_rangecount", "RANGE/$COUNT"},
    shared::mervo_val_decision,
};

// Same layout as the album response and the same child handler; only the child's key differs. As
// the row passes no path or parameter, the handler learns nothing from it that would set a match
// apart from an album.
inline constexpr MapRow mervo_ctx_response_match_rows[] = {
    {"mervo_ctx_response_match!", nullptr, Handler::album_child},
    shared::sdkmgr_val_response_code,
    shared::sdkmgr_val_match_state,
    shared::mervo_val_resultcount,
    {"mervo_val_rangestart", "RANGE/$START"},
    {"mervo_val_rangeend", "RANGE/$END"},
    {"mervo_val_rangecount", "RANGE/$COUNT"},
    shared::mervo_val_decision,
};

// No count, range or decision here: a look-up of those keys finds no row. The child is an
// ACR_MATCH, whose own keys are in the service match table near the end.
inline constexpr MapRow sdkmgr_ctx_response_acr_service_match_rows[] = {
    shared::sdkmgr_val_response_code,
    {"_sdkmgr_ctx_acr_service_match!", "ACR_MATCH"},
};

// Ranges below RANGE as for albums, but the child is a direct TRACK and needs no handler. The
// match state is not listed here.
inline constexpr MapRow mervo_ctx_response_track_rows[] = {
    shared::mervo_ctx_track_,
    shared::sdkmgr_val_response_code,
    shared::mervo_val_resultcount,
    {"mervo_val_rangestart", "RANGE/$START"},
    {"mervo_val_rangeend", "RANGE/$END"},
    {"mervo_val_rangecount", "RANGE/$COUNT"},
    shared::mervo_val_decision,
};

// The product row repeats the shared path in order to add Handler::product_child; using the shared
// row instead would skip the handler. The ranges are the flat, shared ones.
inline constexpr MapRow mervo_ctx_response_video_product_rows[] = {
    {"mervo_ctx_video_product!", "DVD_SET", Handler::product_child},
    shared::sdkmgr_val_response_code,
    shared::mervo_val_resultcount,
    shared::mervo_val_rangestart,
    shared::mervo_val_rangeend,
    shared::mervo_val_rangecount,
    shared::mervo_val_decision,
};

// Made of shared rows only, so a change to one of them changes this table too; if only this
// response must change, replace the shared row with one of its own.
inline constexpr MapRow mervo_ctx_response_contributor_rows[] = {
    shared::sdkmgr_val_response_code, shared::mervo_val_resultcount, shared::mervo_val_rangestart,
    shared::mervo_val_rangeend,       shared::mervo_val_rangecount,  shared::mervo_val_decision,
    shared::mervo_ctx_contributor_,
};

// The child row ends at the MEDIA_OBJECT and leaves the rest to Handler::media_object_child. The
// shared row of this key would go on to AUDIO_WORK with the generic evaluation.
inline constexpr MapRow mervo_ctx_response_audio_work_rows[] = {
    shared::sdkmgr_val_response_code,
    shared::mervo_val_resultcount,
    shared::mervo_val_rangestart,
    shared::mervo_val_rangeend,
    shared::mervo_val_rangecount,
    shared::mervo_val_decision,
    {"mervo_ctx_audio_work!", "MEDIA_OBJECT[@TYPE=\"AUDIO_WORK\"]", Handler::media_object_child},
};

// A single-object response: it has neither count nor range, so those keys are unknown here rather
// than zero.
inline constexpr MapRow mervo_ctx_response_tvprogram_rows[] = {
    shared::sdkmgr_val_response_code,
    shared::mervo_ctx_tvprogram_,
};

// Everything hangs below TVGRID, the items as well as the RANGE, so each of the four own paths
// starts there. The count needs no such step because its handler has no path.
inline constexpr MapRow mervo_ctx_response_tvairing_rows[] = {
    shared::sdkmgr_val_response_code,
    shared::mervo_val_resultcount,
    {"mervo_val_rangestart", "TVGRID/RANGE/$START"},
    {"mervo_val_rangeend", "TVGRID/RANGE/$END"},
    {"mervo_val_rangecount", "TVGRID/RANGE/$COUNT"},
    shared::mervo_val_decision,
    {"mervo_ctx_tvairing!", "TVGRID/TVGRIDITEM"},
};

// Code and child only, as in the programme response.
inline constexpr MapRow mervo_ctx_response_tvchannel_rows[] = {
    shared::sdkmgr_val_response_code,
    shared::mervo_ctx_tvchannel_,
};

// The child row is written out here because no other context leads to a provider.
inline constexpr MapRow mervo_ctx_response_tvprovider_rows[] = {
    shared::sdkmgr_val_response_code,
    {"mervo_ctx_tvprovider!", "TVPROVIDER"},
};

// The work is one level down, below MEDIA_OBJECT, with no filter on the TYPE of that object: the
// AV_WORK step itself passes over media objects of other kinds.
inline constexpr MapRow mervo_ctx_response_video_work_rows[] = {
    shared::sdkmgr_val_response_code,
    shared::mervo_val_resultcount,
    shared::mervo_val_rangestart,
    shared::mervo_val_rangeend,
    shared::mervo_val_rangecount,
    shared::mervo_val_decision,
    {"mervo_ctx_video_work!", "MEDIA_OBJECT/AV_WORK"},
};

// The response for mixed results. A work is wrapped in a MEDIA_OBJECT while season, series,
// product and contributor are direct children, so the work alone has its own row. Products use the
// generic row here, not the handler of the product response.
inline constexpr MapRow mervo_ctx_response_video_object_rows[] = {
    shared::sdkmgr_val_response_code,
    shared::mervo_val_resultcount,
    shared::mervo_val_rangestart,
    shared::mervo_val_rangeend,
    shared::mervo_val_rangecount,
    shared::mervo_val_decision,
    {"mervo_ctx_video_work!", "MEDIA_OBJECT/AV_WORK"},
    shared::mervo_ctx_video_season_,
    shared::mervo_ctx_video_series_,
    shared::mervo_ctx_video_product_,
    shared::mervo_ctx_contributor_,
};

// Flat ranges and a direct SEASON child, both from shared rows.
inline constexpr MapRow mervo_ctx_response_video_season_rows[] = {
    shared::sdkmgr_val_response_code, shared::mervo_val_resultcount, shared::mervo_val_rangestart,
    shared::mervo_val_rangeend,       shared::mervo_val_rangecount,  shared::mervo_val_decision,
    shared::mervo_ctx_video_season_,
};

// As for seasons, with SERIES as the child.
inline constexpr MapRow mervo_ctx_response_video_series_rows[] = {
    shared::sdkmgr_val_response_code, shared::mervo_val_resultcount, shared::mervo_val_rangestart,
    shared::mervo_val_rangeend,       shared::mervo_val_rangecount,  shared::mervo_val_decision,
    shared::mervo_ctx_video_series_,
};

// Suggestions are values of the response, not child objects. The ordinal is matched to the RANK of
// a MATCH_LOCATOR: ordinal 1 gives the best-ranked entry. The title accepts only a TITLE match,
// the text a match in any element. count_paths counts title and text without the rank. The range
// paths equal those of the album response, but here they go through Handler::range.
inline constexpr MapRow mervo_ctx_response_suggestions_rows[] = {
    shared::sdkmgr_val_response_code,
    shared::mervo_val_resultcount,
    {"mervo_val_rangestart", "RANGE/$START", Handler::range},
    {"mervo_val_rangeend", "RANGE/$END", Handler::range},
    {"mervo_val_rangecount", "RANGE/$COUNT", Handler::range},
    shared::mervo_val_decision,
    {"mervo_val_suggestion_title", "SEARCH_MATCH/MATCH_LOCATOR[@RANK=%ORD]/MATCH_CONTEXT[@ELEMENT=\"TITLE\"]/$TEXT"},
    {"mervo_val_suggestion_type", "SEARCH_MATCH/MATCH_LOCATOR[@RANK=%ORD]/$OBJECT_TYPE"},
    {"mervo_val_suggestion_text", "SEARCH_MATCH/MATCH_LOCATOR[@RANK=%ORD]/MATCH_CONTEXT/$TEXT"},
};

// The lyric has no path and is found by its handler; the other rows follow the album response,
// without the match state.
inline constexpr MapRow mervo_ctx_response_lyric_rows[] = {
    {"mervo_ctx_lyric!", nullptr, Handler::lyric_child},
    shared::sdkmgr_val_response_code,
    shared::mervo_val_resultcount,
    {"mervo_val_rangestart", "RANGE/$START"},
    {"mervo_val_rangeend", "RANGE/$END"},
    {"mervo_val_rangecount", "RANGE/$COUNT"},
    shared::mervo_val_decision,
};

// The one response table without a response code. The clip's own table reads TUI, REV and TITLE
// through a VIDEO_CLIP step, so this row, its handler and that table depend on each other and must
// be changed together.
inline constexpr MapRow mervo_ctx_response_videoclip_rows[] = {
    {"mervo_ctx_videoclip!", "MEDIA_OBJECT/VIDEO_CLIP", Handler::media_object_child},
    shared::sdkmgr_val_match_state,
};

// Only the code can be asked of a submit response; there is no child to go to.
inline constexpr MapRow sdkmgr_ctx_responsesubmit_rows[] = {
    shared::sdkmgr_val_response_code,
};

// The work orders are direct children; their keys are in the work order table further down.
inline constexpr MapRow sdkmgr_ctx_responseworkorder_rows[] = {
    shared::sdkmgr_val_response_code,
    {"_sdkmgr_ctx_workorder!", "WORKORDER"},
};

// A link response may hold objects of many kinds. Product, contributor, series and season have no
// path and depend on their handlers; works and tracks are plain children. The !number row compares
// the ordinal with the track's ORD: ordinal 7 gives track number 7, not the seventh TRACK found.
// Its count runs over TRACK.
inline constexpr MapRow sdkmgr_ctx_responselink_rows[] = {
    shared::sdkmgr_val_response_code,
    {"mervo_ctx_video_product!", nullptr, Handler::product_child},
    {"mervo_ctx_contributor!", nullptr, Handler::contributor_child},
    {"mervo_ctx_video_series!", nullptr, Handler::series_child},
    {"mervo_ctx_video_season!", nullptr, Handler::season_child},
    shared::mervo_ctx_video_work_,
    shared::mervo_ctx_album_,
    shared::mervo_ctx_track_,
    {"mervo_ctx_track!number", "TRACK[$ORD=%ORD]"},
};

// Genre links lead to content and external IDs only; both rows use the content handler.
inline constexpr MapRow sdkmgr_ctx_responselinkgenre_rows[] = {
    shared::sdkmgr_val_response_code,
    shared::mervo_ctx_content_,
    shared::mervo_ctx_xid_,
};

// The list is found by its handler. No table of this map is called mervo_ctx_list, so a list
// object cannot be read through these rows, and map_table_find answers NULL for that name.
inline constexpr MapRow sdkmgr_ctx_responselist_rows[] = {
    shared::sdkmgr_val_response_code,
    {"mervo_ctx_list!", nullptr, Handler::list_child},
};

// Two keys read @LANG: one as a language for display, one as the bare value. Main title, prefix
// and edition are separate elements, not parts cut out of the display text.
inline constexpr MapRow mervo_ctx_title_rows[] = {
    shared::mervo_val_display,
    shared::sdkmgr_val_sort_raw,
    shared::mervo_val_title_sortable_language,
    shared::mervo_val_name_sortable_scheme,
    shared::sdkmgr_val_sort_scheme_id,
    shared::sdkmgr_val_aimyomi,
    shared::mervo_val_prefix,
    {"mervo_val_maintitle", "$MAIN_TITLE"},
    {"mervo_val_edition", "$EDITION"},
    shared::mervo_val_displaylang,
    shared::sdkmgr_val_list_language_id,
    shared::sdkmgr_val_isdefault,
    shared::sdkmgr_val_variant_type,
};

// In !matching the ordinal does not count tracks, it picks an entry of TRACK_MATCHED, whose value
// is then compared with ORD. With the entries 4 and 9, ordinal 2 gives the track whose ORD is 9.
// Its count is therefore the number of TRACK_MATCHED entries. Two keys read descriptor type 19:
// _sdkmgr_album_oar through a handler and _sdkmgr_val_oar_id as the bare ID.
inline constexpr MapRow mervo_ctx_album_rows[] = {
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    shared::sdkmgr_val_tui_rev,
    shared::sdkmgr_val_tui_rev_tag,
    shared::mervo_val_rank,
    shared::mervo_val_result_source,
    {"mervo_val_displaylang", "LANGUAGECONTEXT/$LANG", Handler::display_language},
    {"mervo_val_displayscript", "LANGUAGECONTEXT/$SCRIPT", Handler::display_script},
    {"_sdkmgr_val_list_script_id", "LANGUAGECONTEXT/$SCRIPT"},
    {"mervo_val_globalid", "GLOBALID/$IDSTR"},
    shared::mervo_val_full_result,
    shared::mervo_val_txtmatchscore,
    shared::sdkmgr_val_text_match_album_score,
    shared::sdkmgr_val_text_match_contrib_score,
    shared::sdkmgr_val_text_match_genre_score,
    shared::sdkmgr_val_text_match_track_score,
    {"mervo_ctx_track!", "TRACK", Handler::track_child},
    {"mervo_ctx_track!matching", "TRACK[$ORD=/$TRACK_MATCHED(%ORD)]", Handler::track_child},
    {"mervo_ctx_track!number", "TRACK[$ORD=%ORD]", Handler::track_child},
    shared::mervo_ctx_credit_,
    shared::mervo_ctx_artist_,
    shared::mervo_ctx_content_,
    {"mervo_ctx_content!coverart", "CONTENT[@DATATYPE=\"cover\"]", Handler::content_child},
    shared::mervo_ctx_content_bio,
    shared::mervo_ctx_content_review,
    shared::mervo_ctx_xid_,
    shared::mervo_ctx_audio_work_,
    {"mervo_val_input_toc_alb", "$TOC"},
    {"_sdkmgr_val_toc_album", nullptr},
    {"_sdkmgr_val_match_type", "$MATCH_TYPE"},
    {"_sdkmgr_val_lookup_type", "$LOOKUP_TYPE"},
    {"_sdkmgr_val_lookup_lang", "$LOOKUP_LANG"},
    shared::sdkmgr_val_media_matchblock,
    shared::mervo_ctx_title_off,
    shared::mervo_ctx_title_orv,
    shared::mervo_ctx_title_loc,
    shared::mervo_ctx_title_tls,
    shared::mervo_ctx_title_alt,
    shared::mervo_val_year,
    {"mervo_val_albumlabel", "$LABEL"},
    {"mervo_val_albumtotalset", "$TOTAL_IN_SET"},
    {"mervo_val_albumdiscset", "$DISC_IN_SET"},
    {"mervo_val_albumcompflag", "$FLAG[@NAME=\"COMPILATION\"]"},
    {"_sdkmgr_val_alb_workorders", "$FLAG[@NAME=\"REQUISITION_EXISTS\"]"},
    {"mervo_val_classical_data", "$FLAG[@NAME=\"CMI\"]"},
    {"mervo_val_albumid_match_score", "$ALBUMID_MATCH_SCORE"},
    {"sdkmgr_val_albumid_match_type", "$ALBUMID_MATCH_TYPE"},
    shared::mervo_val_track_matched_ident,
    shared::sdkmgr_val_track_matched_rank,
    shared::sdkmgr_val_track_matched_code,
    {"mervo_val_track_matched", "$TRACK_MATCHED"},
    shared::mervo_val_match_pos_ms,
    {"mervo_val_albumtrackcnt", "$TRACK_CNT"},
    {"_sdkmgr_val_certifier", "CERTIFIER/$DISPLAY"},
    {"_sdkmgr_val_certifierlvl", "CERTIFIER/$LEVEL"},
    {"_sdkmgr_descriptor_typeid", "DESCRIPTOR/DESCRIPTOR_TYPE/@ID"},
    {"_sdkmgr_descriptor_itemid", "DESCRIPTOR/DESCRIPTOR_ITEM/@ID"},
    {"_sdkmgr_album_oar", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"19\"]/DESCRIPTOR_ITEM/@ID", Handler::album_type},
    {"_sdkmgr_val_oar_id", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"19\"]/DESCRIPTOR_ITEM/@ID"},
    shared::sdkmgr_val_list_genre_id,
    {"_sdkmgr_val_list_language_id", "PKG_LANG/@ID"},
    shared::mervo_val_pkglang,
    {"_sdkmgr_val_lookup_cnt", nullptr},
};

// Duration and units are both bound to the "REFERENCE" entry, so they cannot come from different
// DURATION elements. The two revision keys are known without a path, which is why the shared REV
// rows are not used. Mood and tempo each have two rows on one descriptor type, 3 and 4, which must
// keep equal filters. The ident takes an ordinal and is counted over $IDENT.
inline constexpr MapRow mervo_ctx_track_rows[] = {
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    {"_sdkmgr_val_tui_rev", nullptr},
    {"_sdkmgr_val_tui_rev_tag", nullptr},
    shared::mervo_val_full_result,
    shared::mervo_val_txtmatchscore,
    {"mervo_val_track_match_type", nullptr},
    shared::sdkmgr_val_text_match_album_score,
    shared::sdkmgr_val_text_match_contrib_score,
    shared::sdkmgr_val_text_match_genre_score,
    shared::sdkmgr_val_text_match_track_score,
    {"mervo_val_ident", "$IDENT[@ORD=%ORD]"},
    shared::mervo_val_track_matched_ident,
    shared::sdkmgr_val_track_matched_rank,
    shared::sdkmgr_val_track_matched_code,
    {"mervo_val_matched", "$MATCHED"},
    shared::mervo_val_match_pos_ms,
    {"mervo_val_duration", "$DURATION[@TYPE=\"REFERENCE\"]"},
    {"mervo_val_duration_units", "$DURATION[@TYPE=\"REFERENCE\"]/@UNITS"},
    {"mervo_val_current_pos_ms", nullptr},
    {"mervo_ctx_album!", "ALBUM"},
    shared::mervo_ctx_credit_,
    shared::mervo_ctx_artist_,
    shared::mervo_ctx_content_,
    shared::mervo_ctx_content_bio,
    shared::mervo_ctx_content_review,
    shared::mervo_ctx_xid_,
    shared::mervo_ctx_audio_work_,
    {"_sdkmgr_val_work_tui", "MEDIA_OBJECT[@TYPE=\"AUDIO_WORK\"]/AUDIO_WORK/TUI/$ID"},
    shared::mervo_ctx_title_off,
    shared::mervo_ctx_title_orv,
    shared::mervo_ctx_title_loc,
    shared::mervo_ctx_title_tls,
    shared::mervo_ctx_title_alt,
    shared::mervo_val_year,
    {"mervo_val_tracknumber", "$ORD"},
    shared::sdkmgr_val_list_genre_id,
    shared::sdkmgr_val_list_mood_id,
    {"_sdkmgr_val_list_mood_data", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"3\"]/$DATA"},
    shared::sdkmgr_val_desc_origin_id,
    shared::sdkmgr_val_desc_era_id,
    {"_sdkmgr_val_list_tempo_value", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"4\"]/$VALUE"},
    {"_sdkmgr_val_list_tempo_data", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"4\"]/$DATA"},
};

// Shares its sorting rows with titles, so a change to them reaches both contexts. The two PHONETIC
// keys differ in the source they accept, and a name with only one source answers only one of them.
// The global ID is on the name itself, where an album keeps it below GLOBALID.
inline constexpr MapRow mervo_ctx_name_rows[] = {
    shared::sdkmgr_val_name_id,
    shared::mervo_val_display,
    shared::sdkmgr_val_sort_raw,
    shared::mervo_val_name_sortable_scheme,
    shared::sdkmgr_val_sort_scheme_id,
    shared::mervo_val_title_sortable_language,
    shared::sdkmgr_val_aimyomi,
    {"_sdkmgr_val_aimbetsumei", "$PHONETIC[@DATASOURCE=\"aim-betsumei\"]"},
    shared::mervo_val_prefix,
    {"mervo_val_family", "$FAMILY"},
    {"mervo_val_given", "$GIVEN"},
    shared::mervo_val_displaylang,
    shared::sdkmgr_val_list_language_id,
    shared::sdkmgr_val_isdefault,
    shared::sdkmgr_val_variant_type,
    {"mervo_val_globalid", "$IDSTR"},
};

// The role path has two alternatives, PARTICIPATION or ROLE, because music and video credits name
// the role by different elements; the handler makes one answer of them. Genre and artist type come
// from descriptor types 5 and 8 here, not from the handlers artists use. The character name sits
// inside ROLE and exists only where a role has a name.
inline constexpr MapRow mervo_ctx_credit_rows[] = {
    shared::sdkmgr_val_contrib_id,
    shared::sdkmgr_val_name_id,
    {"mervo_ctx_contributor!", "CONTRIBUTOR", Handler::credit_contributor},
    shared::mervo_ctx_name_off,
    {"mervo_val_list_role_id", "PARTICIPATION|ROLE/@ID", Handler::role_id},
    {"_sdkmgr_val_list_genre_id", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"5\"]/DESCRIPTOR_ITEM/@ID"},
    {"_sdkmgr_val_list_artist_type_id", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"8\"]/DESCRIPTOR_ITEM/@ID"},
    shared::sdkmgr_val_desc_origin_id,
    shared::sdkmgr_val_desc_era_id,
    {"mervo_val_character_name", "ROLE/NAME/$DISPLAY"},
    {"mervo_val_rank", "@RANK"},
    shared::mervo_ctx_video_work_,
    shared::mervo_ctx_video_series_,
    shared::mervo_ctx_video_season_,
    shared::mervo_val_role_billing,
};

// The contributor goes through the credit handler, as in a credit. Genre, artist type, origin and
// era are answered by handlers without a path, so there is no descriptor path here to change.
inline constexpr MapRow mervo_ctx_artist_rows[] = {
    shared::sdkmgr_val_contrib_id,
    shared::sdkmgr_val_name_id,
    {"mervo_ctx_contributor!", "CONTRIBUTOR", Handler::credit_contributor},
    shared::mervo_ctx_name_off,
    shared::mervo_ctx_name_reg,
    shared::mervo_ctx_name_loc,
    shared::mervo_ctx_name_alt,
    shared::sdkmgr_val_list_genre_id,
    shared::sdkmgr_val_list_artist_type_id,
    shared::sdkmgr_val_list_origin_id,
    shared::sdkmgr_val_list_era_id,
};

// Offers the full set of title kinds, as albums and tracks do. Genre (type 5), era (7), form (9)
// and origin (6) are direct descriptor paths. The contributor is reached through the credits, as
// there is no shortcut row.
inline constexpr MapRow mervo_ctx_audio_work_rows[] = {
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    shared::sdkmgr_val_tui_rev,
    shared::sdkmgr_val_tui_rev_tag,
    shared::mervo_val_result_source,
    shared::mervo_ctx_title_off,
    shared::mervo_ctx_title_orv,
    shared::mervo_ctx_title_loc,
    shared::mervo_ctx_title_tls,
    shared::mervo_ctx_title_alt,
    shared::mervo_ctx_credit_,
    {"_sdkmgr_val_list_genre_id", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"5\"]/DESCRIPTOR_ITEM/@ID"},
    shared::sdkmgr_val_desc_era_id,
    {"_sdkmgr_val_desc_compform_id", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"9\"]/DESCRIPTOR_ITEM/@ID"},
    shared::sdkmgr_val_desc_origin_id,
};

// The rows of a work without its credit roles, which are joined on below; tables must list the
// joined array, not this one. The twenty typed rating rows differ only in the parameter, a number
// as text: mervo_val_list_rating_typed_eirin passes "13" to the handler. Title rows pass a context
// name the same way. The series title is read from the SERIES child, so it answers without opening
// the series.
inline constexpr MapRow mervo_ctx_video_work_0[] = {
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    {"mervo_val_tui_match_product", "$TUI_MATCH_PRODUCT"},
    shared::sdkmgr_val_tui_rev,
    shared::sdkmgr_val_tui_rev_tag,
    shared::mervo_val_full_result,
    shared::mervo_ctx_content_,
    shared::mervo_ctx_content_imgvideo,
    shared::mervo_ctx_xid_,
    shared::sdkmgr_val_video_locator,
    {"mervo_ctx_title!off", "TITLE[@LANG=%LANG][@TYPE=%TYPE]", Handler::localized_title, "mervo_ctx_title"},
    shared::mervo_val_production_start_date,
    shared::mervo_val_production_end_date,
    shared::mervo_val_date_original_release,
    shared::mervo_val_duration,
    shared::mervo_val_duration_units,
    shared::mervo_ctx_title_franchise,
    shared::mervo_val_franchise_num,
    shared::mervo_val_franchise_count,
    {"mervo_ctx_title!series", "SERIES/TITLE[@LANG=%LANG][@TYPE=%TYPE]", Handler::localized_title, "mervo_ctx_title"},
    shared::mervo_val_series_episode,
    shared::mervo_val_series_episode_count,
    shared::mervo_val_season_episode,
    shared::mervo_val_season_episode_count,
    shared::mervo_val_season_number,
    shared::mervo_val_season_count,
    shared::mervo_val_plot_synopsis,
    shared::mervo_val_plot_synopsis_language,
    shared::mervo_val_plot_tagline,
    shared::mervo_val_plot_tagline_language,
    shared::mervo_val_plot_trivia,
    shared::mervo_val_plot_trivia_language,
    shared::mervo_val_plot_quote,
    shared::mervo_val_plot_quote_language,
    shared::mervo_ctx_credit_,
    shared::mervo_ctx_video_product_,
    shared::mervo_ctx_video_series_,
    shared::mervo_ctx_video_season_,
    shared::sdkmgr_val_list_rating_id,
    shared::mervo_val_list_rating_reason,
    {"mervo_val_list_rating_typed_mpaa", nullptr, Handler::typed_rating, "1"},
    {"mervo_val_list_rating_typed_mpaa_tv", nullptr, Handler::typed_rating, "2"},
    {"mervo_val_list_rating_typed_fab", nullptr, Handler::typed_rating, "3"},
    {"mervo_val_list_rating_typed_chvrs", nullptr, Handler::typed_rating, "4"},
    {"mervo_val_list_rating_typed_canadian_tv", nullptr, Handler::typed_rating, "5"},
    {"mervo_val_list_rating_typed_bbfc", nullptr, Handler::typed_rating, "6"},
    {"mervo_val_list_rating_typed_cbfc", nullptr, Handler::typed_rating, "7"},
    {"mervo_val_list_rating_typed_oflc", nullptr, Handler::typed_rating, "8"},
    {"mervo_val_list_rating_typed_hong_kong", nullptr, Handler::typed_rating, "9"},
    {"mervo_val_list_rating_typed_finnish", nullptr, Handler::typed_rating, "10"},
    {"mervo_val_list_rating_typed_kmrb", nullptr, Handler::typed_rating, "11"},
    {"mervo_val_list_rating_typed_dvd_parental", nullptr, Handler::typed_rating, "12"},
    {"mervo_val_list_rating_typed_eirin", nullptr, Handler::typed_rating, "13"},
    {"mervo_val_list_rating_typed_incaa", nullptr, Handler::typed_rating, "14"},
    {"mervo_val_list_rating_typed_djtcq", nullptr, Handler::typed_rating, "15"},
    {"mervo_val_list_rating_typed_quebec", nullptr, Handler::typed_rating, "16"},
    {"mervo_val_list_rating_typed_france", nullptr, Handler::typed_rating, "17"},
    {"mervo_val_list_rating_typed_fsk", nullptr, Handler::typed_rating, "18"},
    {"mervo_val_list_rating_typed_italy", nullptr, Handler::typed_rating, "19"},
    {"mervo_val_list_rating_typed_spain", nullptr, Handler::typed_rating, "20"},
    {"_sdkmgr_val_list_genre_id", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"5\"]/DESCRIPTOR_ITEM/@ID"},
    shared::sdkmgr_val_list_mood_id,
    shared::sdkmgr_val_list_video_genre_id,
    shared::mervo_val_list_video_prodtype_id,
    shared::sdkmgr_val_desc_origin_id,
    shared::sdkmgr_val_list_serial_type_id,
    shared::sdkmgr_val_list_coloration_type_id,
    shared::sdkmgr_val_list_videoaudience,
    shared::sdkmgr_val_list_videomood,
    shared::sdkmgr_val_list_videostorytype,
    shared::sdkmgr_val_list_videosreputation,
    shared::sdkmgr_val_list_videoscenario,
    shared::sdkmgr_val_list_videosettingenv,
    shared::sdkmgr_val_list_videosettingperiod,
    shared::sdkmgr_val_list_videosource,
    shared::sdkmgr_val_list_videostyle,
    shared::sdkmgr_val_list_videotopic,
    shared::sdkmgr_val_list_work_type_id,
    shared::mervo_ctx_contributor_shortcut,
    {"mervo_ctx_video_product!shortcut", "DVD_SET"},
    shared::mervo_ctx_video_season_shortcut,
    shared::mervo_ctx_video_series_shortcut,
};
// Appends the 32 role rows. The joined array needs a name because the table list only refers to
// the rows and does not own them. Six roles have a word in the key and no number:
// mervo_ctx_credit!actor finds role 15942, while mervo_ctx_credit!15942 has no row.
inline constexpr auto mervo_ctx_video_work_rows = join(mervo_ctx_video_work_0, credit_roles);

// Close to the series table, but without joined credit roles: a season knows mervo_ctx_credit! and
// not, for example, mervo_ctx_credit!actor. It has a season number and count but no episode keys,
// and no typed ratings.
inline constexpr MapRow mervo_ctx_video_season_rows[] = {
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    shared::sdkmgr_val_tui_rev,
    shared::sdkmgr_val_tui_rev_tag,
    shared::mervo_ctx_content_,
    shared::mervo_ctx_content_imgvideo,
    shared::mervo_ctx_xid_,
    shared::mervo_val_full_result,
    shared::sdkmgr_val_video_locator,
    {"mervo_ctx_title!off", "TITLE[@LANG=%LANG][@TYPE=%TYPE]", Handler::localized_title, "mervo_ctx_title"},
    shared::mervo_val_production_start_date,
    shared::mervo_val_production_end_date,
    shared::mervo_val_date_original_release,
    shared::mervo_val_duration,
    shared::mervo_val_duration_units,
    shared::mervo_ctx_title_franchise,
    shared::mervo_val_franchise_num,
    shared::mervo_val_franchise_count,
    shared::mervo_val_season_number,
    shared::mervo_val_season_count,
    shared::mervo_val_plot_synopsis,
    shared::mervo_val_plot_synopsis_language,
    shared::mervo_val_plot_tagline,
    shared::mervo_val_plot_tagline_language,
    shared::mervo_val_plot_trivia,
    shared::mervo_val_plot_trivia_language,
    shared::mervo_val_plot_quote,
    shared::mervo_val_plot_quote_language,
    shared::sdkmgr_val_list_rating_id,
    shared::mervo_val_list_rating_reason,
    shared::sdkmgr_val_list_video_genre_id,
    shared::mervo_val_list_video_prodtype_id,
    shared::sdkmgr_val_desc_origin_id,
    shared::sdkmgr_val_list_serial_type_id,
    shared::sdkmgr_val_list_coloration_type_id,
    shared::sdkmgr_val_list_videoaudience,
    shared::sdkmgr_val_list_videomood,
    shared::sdkmgr_val_list_videostorytype,
    shared::sdkmgr_val_list_videosreputation,
    shared::sdkmgr_val_list_videoscenario,
    shared::sdkmgr_val_list_videosettingenv,
    shared::sdkmgr_val_list_videosettingperiod,
    shared::sdkmgr_val_list_videosource,
    shared::sdkmgr_val_list_videostyle,
    shared::sdkmgr_val_list_videotopic,
    shared::sdkmgr_val_list_work_type_id,
    shared::mervo_ctx_video_work_,
    shared::mervo_ctx_credit_,
    shared::mervo_ctx_video_product_,
    shared::mervo_ctx_video_series_,
    shared::mervo_ctx_video_series_shortcut,
    shared::mervo_ctx_video_work_shortcut,
    shared::mervo_ctx_contributor_shortcut,
};

// Programmes have an official title without TYPE and a subtitle as a second TITLE with its own
// type. The category rows use descriptor types 35 to 37, which no other table reads. Series and
// work can be asked by the plain key or by the shortcut, with the same path.
inline constexpr MapRow mervo_ctx_tvprogram_rows[] = {
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    shared::sdkmgr_val_tui_rev,
    shared::sdkmgr_val_tui_rev_tag,
    shared::mervo_val_full_result,
    shared::mervo_ctx_content_,
    shared::mervo_ctx_content_imgvideo,
    shared::mervo_ctx_xid_,
    shared::mervo_ctx_title_off,
    {"mervo_ctx_title!subtitle", "TITLE[@TYPE=\"SUBTITLE\"]"},
    {"mervo_val_listing", "LISTING"},
    {"_sdkmgr_val_list_epgproductiontype", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"37\"]/DESCRIPTOR_ITEM/@ID"},
    {"_sdkmgr_val_list_epgcatl1", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"35\"]/DESCRIPTOR_ITEM/@ID"},
    {"_sdkmgr_val_list_epgcatl2", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"36\"]/DESCRIPTOR_ITEM/@ID"},
    shared::mervo_ctx_video_work_,
    shared::mervo_ctx_credit_,
    shared::mervo_ctx_video_series_,
    shared::mervo_ctx_video_series_shortcut,
    shared::mervo_ctx_video_work_shortcut,
    shared::mervo_ctx_contributor_shortcut,
    shared::mervo_val_season_episode,
    shared::mervo_val_season_episode_count,
    shared::mervo_val_season_number,
    shared::mervo_val_season_count,
    shared::mervo_val_series_episode,
    shared::mervo_val_series_episode_count,
};

// An airing has a start and an end date, and its duration goes through a handler for both keys.
// The units row passes UNITS as its path and the value row passes none, which is how the handler
// can tell the two questions apart. Descriptor types 31 to 34 occur only here. Title and content
// belong to the programme or the channel, each one step away.
inline constexpr MapRow mervo_ctx_tvairing_rows[] = {
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    shared::sdkmgr_val_tui_rev,
    shared::sdkmgr_val_tui_rev_tag,
    shared::mervo_val_full_result,
    {"mervo_val_date_start", "DATE[@TYPE=\"START\"]"},
    {"mervo_val_date_end", "DATE[@TYPE=\"END\"]"},
    {"mervo_val_duration", nullptr, Handler::duration},
    {"mervo_val_duration_units", "UNITS", Handler::duration},
    shared::sdkmgr_val_list_rating_id,
    shared::mervo_val_list_rating_reason,
    {"_sdkmgr_val_list_epgviewingtype", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"31\"]/DESCRIPTOR_ITEM/@ID"},
    {"_sdkmgr_val_list_epgaudiotype", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"32\"]/DESCRIPTOR_ITEM/@ID"},
    {"_sdkmgr_val_list_epgvideotype", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"33\"]/DESCRIPTOR_ITEM/@ID"},
    {"_sdkmgr_val_list_epgcaptiontype", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"34\"]/DESCRIPTOR_ITEM/@ID"},
    shared::mervo_ctx_tvchannel_,
    shared::mervo_ctx_tvprogram_,
};

// As for works, this is only the first part of the table. The !nonseason row takes the works that
// have no SEASON child, which separates specials and the like from the episodes of a season.
// Season and episode numbers are not listed; they belong to the season and the work.
inline constexpr MapRow mervo_ctx_video_series_0[] = {
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    shared::sdkmgr_val_tui_rev,
    shared::sdkmgr_val_tui_rev_tag,
    shared::mervo_ctx_content_,
    shared::mervo_ctx_content_imgvideo,
    shared::mervo_ctx_xid_,
    shared::mervo_val_full_result,
    shared::sdkmgr_val_video_locator,
    {"mervo_ctx_title!off", "TITLE[@LANG=%LANG][@TYPE=%TYPE]", Handler::localized_title, "mervo_ctx_title"},
    shared::mervo_val_production_start_date,
    shared::mervo_val_production_end_date,
    shared::mervo_val_date_original_release,
    shared::mervo_val_duration,
    shared::mervo_val_duration_units,
    shared::mervo_ctx_title_franchise,
    shared::mervo_val_franchise_num,
    shared::mervo_val_franchise_count,
    shared::mervo_val_plot_synopsis,
    shared::mervo_val_plot_synopsis_language,
    shared::mervo_val_plot_tagline,
    shared::mervo_val_plot_tagline_language,
    shared::mervo_val_plot_trivia,
    shared::mervo_val_plot_trivia_language,
    shared::mervo_val_plot_quote,
    shared::mervo_val_plot_quote_language,
    shared::sdkmgr_val_list_rating_id,
    shared::mervo_val_list_rating_reason,
    shared::sdkmgr_val_list_video_genre_id,
    shared::mervo_val_list_video_prodtype_id,
    shared::sdkmgr_val_desc_origin_id,
    shared::sdkmgr_val_list_serial_type_id,
    shared::sdkmgr_val_list_coloration_type_id,
    shared::sdkmgr_val_list_videoaudience,
    shared::sdkmgr_val_list_videomood,
    shared::sdkmgr_val_list_videostorytype,
    shared::sdkmgr_val_list_videosreputation,
    shared::sdkmgr_val_list_videoscenario,
    shared::sdkmgr_val_list_videosettingenv,
    shared::sdkmgr_val_list_videosettingperiod,
    shared::sdkmgr_val_list_videosource,
    shared::sdkmgr_val_list_videostyle,
    shared::sdkmgr_val_list_videotopic,
    shared::sdkmgr_val_list_work_type_id,
    shared::mervo_ctx_video_work_,
    shared::mervo_ctx_video_season_,
    {"mervo_ctx_video_work!nonseason", "AV_WORK[!SEASON]"},
    shared::mervo_ctx_credit_,
    shared::mervo_ctx_video_product_,
    shared::mervo_ctx_video_season_shortcut,
    shared::mervo_ctx_video_work_shortcut,
    shared::mervo_ctx_contributor_shortcut,
};
// Same 32 role rows as for works, so a role key means the same in both contexts. A new role added
// to credit_roles reaches works, series, features and chapters at once.
inline constexpr auto mervo_ctx_video_series_rows = join(mervo_ctx_video_series_0, credit_roles);

// Lyricist and publisher are read directly from the display name of the credits with PARTICIPATION
// 6 and 7, without opening the credit. The credit key only takes credits that have a PARTICIPATION
// at all. The sample is found by a handler and has a table of its own.
inline constexpr MapRow mervo_ctx_lyric_rows[] = {
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    shared::sdkmgr_val_tui_rev,
    shared::sdkmgr_val_tui_rev_tag,
    {"mervo_ctx_lyricsample!", nullptr, Handler::lyric_sample},
    {"mervo_ctx_album!", "ALBUM"},
    shared::mervo_ctx_title_off,
    shared::mervo_ctx_artist_,
    {"mervo_val_lyricist", "CREDIT[PARTICIPATION/@ID=\"6\"]/NAME/$DISPLAY"},
    {"mervo_val_publisher", "CREDIT[PARTICIPATION/@ID=\"7\"]/NAME/$DISPLAY"},
    {"mervo_ctx_credit!", "CREDIT[PARTICIPATION]"},
    shared::mervo_val_full_result,
};

// The text of the matched lines, which the sample holds in its MATCH_CONTEXT.
inline constexpr MapRow mervo_ctx_lyricsample_rows[] = {
    {"mervo_val_lyricline", "MATCH_CONTEXT/$TEXT"},
};

// The object stands one level above the VIDEO_CLIP element, so identifier, revision and title go
// through it, while content, external IDs, match block and position are read beside it. Using the
// shared TUI or REV rows here would look on the wrong level.
inline constexpr MapRow mervo_ctx_videoclip_rows[] = {
    {"mervo_val_tui", "VIDEO_CLIP/TUI/$ID"},
    {"mervo_val_tui_tag", "VIDEO_CLIP/TUI/$TAG"},
    shared::mervo_val_vxuid,
    {"_sdkmgr_val_tui_rev", "VIDEO_CLIP/REV/$LEVEL"},
    {"_sdkmgr_val_tui_rev_tag", "VIDEO_CLIP/REV/$TAG"},
    shared::mervo_ctx_content_,
    shared::mervo_ctx_content_imgvideo,
    shared::mervo_ctx_xid_,
    {"mervo_ctx_title!off", "VIDEO_CLIP/TITLE"},
    shared::sdkmgr_val_media_matchblock,
    shared::sdkmgr_val_media_matchpos,
};

// Two ways into the parts: by ORD, or by the MATCHED mark. The !matched rows repeat the mark on
// every level, so a matched layer counts only inside a matched side of a matched disc. The !ord
// rows for side and layer filter only their own level: ordinal 2 for a side can match side 2 of
// any disc. The rating is a plain CERT without an ordinal.
inline constexpr MapRow mervo_ctx_video_product_rows[] = {
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    shared::sdkmgr_val_tui_rev,
    shared::sdkmgr_val_tui_rev_tag,
    shared::mervo_val_full_result,
    shared::mervo_ctx_content_,
    shared::mervo_ctx_content_imgvideo,
    shared::mervo_ctx_xid_,
    {"mervo_ctx_video_disc!", "DVD_DISC"},
    {"mervo_ctx_video_disc!ord", "DVD_DISC[$ORD=%ORD]"},
    {"mervo_ctx_video_side!ord", "DVD_DISC/DVD_SIDE[$ORD=%ORD]"},
    {"mervo_ctx_video_layer!ord", "DVD_DISC/DVD_SIDE/LAYER[$ORD=%ORD]"},
    {"mervo_ctx_video_disc!matched", "DVD_DISC[@MATCHED=\"1\"]"},
    {"mervo_ctx_video_side!matched", "DVD_DISC[@MATCHED=\"1\"]/DVD_SIDE[@MATCHED=\"1\"]"},
    {"mervo_ctx_video_layer!matched", "DVD_DISC[@MATCHED=\"1\"]/DVD_SIDE[@MATCHED=\"1\"]/LAYER[@MATCHED=\"1\"]"},
    {"mervo_ctx_title!off", "TITLE"},
    shared::mervo_val_duration,
    shared::mervo_val_duration_units,
    shared::mervo_val_daterel,
    {"mervo_val_date_original_release", "$DATE[@TYPE=\"original\"]"},
    shared::mervo_val_notes,
    shared::mervo_val_aspect,
    shared::mervo_val_aspect_type,
    {"mervo_val_commerce_type", "COMMERCE_TYPE"},
    shared::sdkmgr_val_video_locator,
    {"_sdkmgr_val_list_rating_id", "CERT/CERT_CODE/@ID"},
    {"mervo_val_list_rating_reason", "CERT/$REASON"},
    {"_sdkmgr_val_list_video_region_id", "REGION/@ID"},
    {"_sdkmgr_val_list_language_id", "PKG_LANG/@ID"},
    shared::mervo_val_pkglang,
    shared::sdkmgr_val_list_video_genre_id,
    shared::mervo_val_list_video_prodtype_id,
    {"mervo_ctx_video_work!shortcut", "DVD_DISC/DVD_SIDE/LAYER/VIDEO_SECTION/FEATURE/MEDIA_OBJECT[@TYPE=\"AV_WORK\"]"},
};

// The product's paths, shortened by the DVD_DISC step, because they start at the disc. The mark is
// no longer asked of the disc itself: !matched for a layer checks only side and layer.
inline constexpr MapRow mervo_ctx_video_disc_rows[] = {
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    shared::sdkmgr_val_tui_rev,
    shared::sdkmgr_val_tui_rev_tag,
    {"mervo_ctx_video_side!", "DVD_SIDE"},
    {"mervo_ctx_video_side!matched", "DVD_SIDE[@MATCHED=\"1\"]"},
    {"mervo_ctx_video_layer!matched", "DVD_SIDE[@MATCHED=\"1\"]/LAYER[@MATCHED=\"1\"]"},
    {"mervo_ctx_video_side!ord", "DVD_SIDE[$ORD=%ORD]"},
    {"mervo_ctx_video_layer!ord", "DVD_SIDE/LAYER[$ORD=%ORD]"},
    {"mervo_ctx_title!off", "TITLE"},
    shared::mervo_val_matched,
    shared::mervo_val_ordinal,
    shared::mervo_val_notes,
};

// One level further down: only layers are left as children, and the paths lose the DVD_SIDE step.
inline constexpr MapRow mervo_ctx_video_side_rows[] = {
    {"mervo_ctx_video_layer!", "LAYER"},
    {"mervo_ctx_video_layer!matched", "LAYER[@MATCHED=\"1\"]"},
    {"mervo_ctx_video_layer!ord", "LAYER[$ORD=%ORD]"},
    {"mervo_ctx_title!off", "TITLE"},
    shared::mervo_val_matched,
    shared::mervo_val_ordinal,
    shared::mervo_val_notes,
};

// The plain feature key takes an ordinal by position, FEATURE(%ORD), while !ord compares the
// stored ORD; the two differ if the features are not stored in order or numbers are missing.
// count_paths counts the plain key without the ordinal. TYPE_ID 1 to 4 separate main, episode,
// extra and reserved. Technical data is read from the VIDEO_SECTION, only the media type from the
// layer.
inline constexpr MapRow mervo_ctx_video_layer_rows[] = {
    {"mervo_ctx_video_feature!", "VIDEO_SECTION/FEATURE(%ORD)"},
    {"mervo_ctx_video_feature!main", "VIDEO_SECTION/FEATURE[@TYPE_ID=\"1\"]"},
    {"mervo_ctx_video_feature!episode", "VIDEO_SECTION/FEATURE[@TYPE_ID=\"2\"]"},
    {"mervo_ctx_video_feature!extra", "VIDEO_SECTION/FEATURE[@TYPE_ID=\"3\"]"},
    {"mervo_ctx_video_feature!reserved", "VIDEO_SECTION/FEATURE[@TYPE_ID=\"4\"]"},
    {"mervo_ctx_video_feature!ord", "VIDEO_SECTION/FEATURE[$ORD=%ORD]"},
    shared::mervo_val_matched,
    shared::mervo_val_ordinal,
    {"mervo_val_aspect", "VIDEO_SECTION/$ASPECT_RATIO"},
    {"mervo_val_aspect_type", "VIDEO_SECTION/$ASPECT_RATIO/@TYPE"},
    {"mervo_val_tv_system", "VIDEO_SECTION/$TV_SYSTEM"},
    {"mervo_val_region_code", "VIDEO_SECTION/$REGION_CODE"},
    {"_sdkmgr_val_list_video_region_id", "VIDEO_SECTION/REGION/@ID"},
    {"_sdkmgr_val_list_media_type_id", "MEDIA_TYPE/@ID"},
};

// Biography text and language have the same path and different handlers, so both speak of the same
// entry. Birth and death are typed pairs of DATE and PLACE. Credits can be narrowed to those with
// a SERIES, those with a SEASON, or those whose work belongs to no series. The shortcuts pass
// through CREDIT, unlike those of works and series. Several keys are known without a path, among
// them the language, which the shared row would read from @LANG.
inline constexpr MapRow mervo_ctx_contributor_rows[] = {
    shared::sdkmgr_val_contrib_id,
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    shared::sdkmgr_val_tui_rev,
    shared::sdkmgr_val_tui_rev_tag,
    shared::mervo_val_rank,
    shared::mervo_val_result_source,
    shared::mervo_ctx_name_off,
    shared::mervo_ctx_name_reg,
    shared::mervo_ctx_name_loc,
    shared::mervo_ctx_name_alt,
    shared::mervo_val_full_result,
    shared::mervo_ctx_content_,
    {"mervo_ctx_content!imgartist", "CONTENT[@DATATYPE=\"image-artist\"]", Handler::content_child},
    shared::mervo_ctx_content_bio,
    shared::mervo_ctx_content_review,
    shared::mervo_ctx_xid_,
    shared::sdkmgr_val_video_locator,
    {"mervo_val_biography", "$BIOGRAPHY[@LANG=%LANG][@TYPE=%TYPE]", Handler::biography},
    {"mervo_val_biography_language", "$BIOGRAPHY[@LANG=%LANG][@TYPE=%TYPE]", Handler::text_language},
    {"mervo_val_birth_date", "$DATE[@TYPE=\"birth\"]"},
    {"mervo_val_birth_place", "$PLACE[@TYPE=\"birth\"]"},
    {"mervo_val_death_date", "$DATE[@TYPE=\"death\"]"},
    {"mervo_val_death_place", "$PLACE[@TYPE=\"death\"]"},
    {"_sdkmgr_val_desc_origin_id", nullptr, Handler::origin_id},
    shared::sdkmgr_val_list_video_genre_id,
    shared::sdkmgr_val_list_origin_id,
    shared::sdkmgr_val_list_genre_id,
    {"_sdkmgr_val_list_language_id", nullptr},
    shared::sdkmgr_val_list_artist_type_id,
    shared::sdkmgr_val_list_era_id,
    {"_sdkmgr_val_is_art", nullptr},
    {"mervo_ctx_contributor!", "CONTRIBUTOR", Handler::contributor_child},
    {"_sdkmgr_val_collab_id", nullptr},
    {"_sdkmgr_val_collab_prim", nullptr},
    {"mervo_val_collab_result", nullptr},
    shared::mervo_val_txtmatchscore,
    {"_sdkmgr_val_id", nullptr},
    shared::sdkmgr_val_text_match_album_score,
    shared::sdkmgr_val_text_match_contrib_score,
    shared::sdkmgr_val_text_match_genre_score,
    shared::sdkmgr_val_text_match_track_score,
    {"_sdkmgr_val_list_media_space_id", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"18\"]/DESCRIPTOR_ITEM/@ID"},
    shared::mervo_ctx_credit_,
    {"mervo_ctx_credit!series", "CREDIT[SERIES]"},
    {"mervo_ctx_credit!season", "CREDIT[SEASON]"},
    {"mervo_ctx_credit!worknonseries", "CREDIT[AV_WORK/!SERIES]"},
    {"mervo_val_list_role_id", "ROLE/@ID"},
    shared::mervo_val_role_billing,
    {"mervo_ctx_video_work!shortcut", "CREDIT/AV_WORK"},
    {"mervo_ctx_video_season!shortcut", "CREDIT/SEASON"},
    {"mervo_ctx_video_series!shortcut", "CREDIT/SERIES"},
};

// First part of the feature table. Plot keys are plain paths without language or type, so the
// shared plot rows and their handler are not used, and there are no language keys for them. The
// work row ends at the MEDIA_OBJECT of type "AV_WORK". The feature type is the bare TYPE_ID, the
// same number that the layer table filters on.
inline constexpr MapRow mervo_ctx_video_feature_0[] = {
    {"mervo_ctx_video_chapter!", "CHAPTER"},
    shared::mervo_ctx_credit_,
    {"mervo_ctx_title!off", "TITLE"},
    shared::mervo_val_daterel,
    {"mervo_val_date_original_release", "$DATE[@TYPE=\"original\"]"},
    shared::mervo_val_matched,
    shared::mervo_val_ordinal,
    shared::mervo_val_notes,
    {"mervo_val_plot_summary", "PLOT/$SUMMARY"},
    {"mervo_val_plot_synopsis", "PLOT/$SYNOPSIS"},
    {"mervo_val_plot_tagline", "PLOT/$TAGLINE"},
    shared::mervo_val_duration,
    shared::mervo_val_duration_units,
    shared::mervo_val_aspect,
    shared::mervo_val_aspect_type,
    {"mervo_ctx_video_work!", "MEDIA_OBJECT[@TYPE=\"AV_WORK\"]"},
    {"_sdkmgr_val_list_rating_id", "CERT/CERT_CODE/@ID"},
    {"mervo_val_list_rating_reason", "CERT/$REASON"},
    shared::sdkmgr_val_list_video_genre_id,
    shared::mervo_val_list_video_prodtype_id,
    {"_sdkmgr_val_list_feature_type", "@TYPE_ID"},
};
// 21 rows of the feature and 32 of the roles make 53 in all. Features can thus be asked for one
// role directly, for example mervo_ctx_credit!director for role 15957.
inline constexpr auto mervo_ctx_video_feature_rows = join(mervo_ctx_video_feature_0, credit_roles);

// Chapters have the shortest table of the video parts: no identifier, no mark of a match and no
// children but title and credits.
inline constexpr MapRow mervo_ctx_video_chapter_0[] = {
    shared::mervo_ctx_credit_,        {"mervo_ctx_title!off", "TITLE"}, shared::mervo_val_duration,
    shared::mervo_val_duration_units, shared::mervo_val_ordinal,        shared::mervo_val_notes,
};
// Six rows and the 32 roles, 38 together; most of what a chapter knows are therefore role keys.
inline constexpr auto mervo_ctx_video_chapter_rows = join(mervo_ctx_video_chapter_0, credit_roles);

// The child is taken by position, MATCH_INFO(%ORD), so its own path cannot count it; count_paths
// counts MATCH_INFO without the ordinal. Ranges are in the flat layout.
inline constexpr MapRow mervo_ctx_response_matchinfo_rows[] = {
    shared::sdkmgr_val_response_code,
    shared::mervo_val_resultcount,
    shared::mervo_val_rangestart,
    shared::mervo_val_rangeend,
    shared::mervo_val_rangecount,
    shared::mervo_val_decision,
    {"mervo_ctx_matchinfo!", "MATCH_INFO(%ORD)"},
};

// The type is made by a handler from the CODE attribute. The identifier rows are the shared ones,
// so a match is identified like any other object.
inline constexpr MapRow mervo_ctx_matchinfo_rows[] = {
    {"mervo_val_match_info_type", "@CODE", Handler::match_info_type},
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    shared::mervo_ctx_content_,
    shared::mervo_ctx_xid_,
};

// Plain values only. Feature type and version are the name and version of the algorithm in
// FINGERPRINT, so both are missing together if that element is.
inline constexpr MapRow sdkmgr_ctx_workorder_rows[] = {
    {"_sdkmgr_val_id", "@ID"},
    {"_sdkmgr_val_feature_type", "FINGERPRINT/$ALGORITHM_NAME"},
    {"_sdkmgr_val_feature_version", "FINGERPRINT/$ALGORITHM_VERSION"},
    {"mervo_val_tracknumber", "$TRACK_NUM"},
    {"_sdkmgr_val_feature_params", "$CONFIG_PARAMS"},
    {"_sdkmgr_val_feature_priority", "$PRIORITY"},
};

// The rank is the stored ORD, unlike a credit's @RANK. Durations come in two kinds, told apart by
// TYPE: the plain keys take the entry without a TYPE, the _ref keys the one marked "REFERENCE",
// each with its own units row. In a track, by contrast, mervo_val_duration is the reference
// duration. An airing is a direct TVGRIDITEM here, without the TVGRID step.
inline constexpr MapRow sdkmgr_ctx_acr_service_match_rows[] = {
    {"mervo_val_rank", "$ORD"},
    {"sdkmgr_acr_match_type", "@TYPE"},
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    {"sdkmgr_acr_match_date", "$DATE"},
    shared::mervo_ctx_video_work_,
    {"mervo_ctx_video_advert!", "AV_ADVERT"},
    {"mervo_ctx_tvairing!", "TVGRIDITEM"},
    shared::sdkmgr_val_media_matchpos,
    {"mervo_val_duration", "$DURATION[!@TYPE]"},
    {"mervo_val_duration_units", "$DURATION[!@TYPE]/@UNITS"},
    {"_sdkmgr_val_dur_ref", "$DURATION[@TYPE=\"REFERENCE\"]"},
    {"_sdkmgr_val_dur_refu", "$DURATION[@TYPE=\"REFERENCE\"]/@UNITS"},
    {"_sdkmgr_val_q_offset", "$QUERYOFFSET"},
    {"_sdkmgr_val_q_offsetu", "$QUERYOFFSET/@UNITS"},
};

// The title is localised by language only; there is no TYPE filter as there is for works. The
// brand is a name found through the BRAND child.
inline constexpr MapRow mervo_ctx_video_advert_rows[] = {
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    shared::sdkmgr_val_tui_rev,
    shared::sdkmgr_val_tui_rev_tag,
    shared::mervo_val_full_result,
    {"mervo_ctx_title!off", "TITLE[@LANG=%LANG]", Handler::localized_title, "mervo_ctx_title"},
    {"mervo_ctx_name!brand", "BRAND/NAME"},
    shared::mervo_ctx_xid_,
};

// Name and call sign are both NAME elements: the name is the one without a TYPE, the call sign the
// one marked "CALLSIGN". The three broadcast IDs share the DVBIDS(%ORD) step, so one ordinal gives
// a matching set of ONID, TSID and SID. The ident is a plain IDENT without an ordinal, but is
// counted over $IDENT, since count paths go by key and not by context.
inline constexpr MapRow mervo_ctx_tvchannel_rows[] = {
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    shared::sdkmgr_val_tui_rev,
    shared::sdkmgr_val_tui_rev_tag,
    shared::mervo_val_full_result,
    shared::mervo_ctx_content_,
    shared::mervo_ctx_content_imgvideo,
    shared::mervo_ctx_xid_,
    {"mervo_val_channel_name", "NAME[!@TYPE]/$DISPLAY"},
    {"mervo_val_channel_callsign", "NAME[@TYPE=\"CALLSIGN\"]/$DISPLAY"},
    {"mervo_val_channel_num", "CHANNEL_NUM"},
    {"mervo_val_ident", "IDENT"},
    {"mervo_val_rank", "RANKING/$RANK"},
    {"mervo_val_onid", "DVBIDS(%ORD)/$ONID"},
    {"mervo_val_tsid", "DVBIDS(%ORD)/$TSID"},
    {"mervo_val_sid", "DVBIDS(%ORD)/$SID"},
};

// The official name is only the one without a TYPE; the shared row would also accept a name marked
// "official".
inline constexpr MapRow mervo_ctx_tvprovider_rows[] = {
    shared::mervo_val_tui,        shared::mervo_val_tui_tag,      shared::mervo_val_vxuid,
    shared::sdkmgr_val_tui_rev,   shared::sdkmgr_val_tui_rev_tag, {"mervo_ctx_name!off", "NAME[!@TYPE]"},
    {"mervo_val_place", "PLACE"},
};

// An external ID is its value together with its source, type and vendor. The value is the
// element's ID string and the other three are attributes; the value alone does not say who issued
// it.
inline constexpr MapRow mervo_ctx_xid_rows[] = {
    {"mervo_val_xid_val", "$IDSTR"},     {"mervo_val_xid_source", "@DATASOURCE"},
    {"mervo_val_xid_type", "@DATATYPE"}, {"mervo_val_xid_vendor", "@VENDOR"},
    shared::sdkmgr_val_xid_token,        {"mervo_val_xid_data", "$EXTERNALDATA"},
};

// The size keys compare the SIZE property nested in the asset, and the word in the key is not
// always the stored one: !thumb looks for "thumbnail" and !300 for "300x300". The plain asset key
// has no size filter. The content type goes through a handler with the DATATYPE; content_types
// below pairs such words with content keys, for example "cover" with mervo_content_image_cover.
// Here the asset's size is a filter only; its value is read in the asset table.
inline constexpr MapRow mervo_ctx_content_rows[] = {
    shared::mervo_val_content,
    {"mervo_val_content_type", "@DATATYPE", Handler::content_type},
    {"mervo_val_content_mimetype", "URL[@TYPE=\"CDS_FETCH\"]/CDS_MANIFEST/PROPERTY[@NAME=\"MIME_TYPE\"]"},
    shared::sdkmgr_val_xid_token,
    {"mervo_ctx_asset!", "CDS_MANIFEST/CDS_ASSET", Handler::asset_child},
    {"mervo_ctx_asset!thumb", "CDS_MANIFEST/CDS_ASSET[PROPERTY[@NAME=\"SIZE\"]=\"thumbnail\"]", Handler::asset_child},
    {"mervo_ctx_asset!small", "CDS_MANIFEST/CDS_ASSET[PROPERTY[@NAME=\"SIZE\"]=\"small\"]", Handler::asset_child},
    {"mervo_ctx_asset!300", "CDS_MANIFEST/CDS_ASSET[PROPERTY[@NAME=\"SIZE\"]=\"300x300\"]", Handler::asset_child},
    {"mervo_ctx_asset!medium", "CDS_MANIFEST/CDS_ASSET[PROPERTY[@NAME=\"SIZE\"]=\"medium\"]", Handler::asset_child},
    {"mervo_ctx_asset!large", "CDS_MANIFEST/CDS_ASSET[PROPERTY[@NAME=\"SIZE\"]=\"large\"]", Handler::asset_child},
    {"mervo_ctx_asset!xlarge", "CDS_MANIFEST/CDS_ASSET[PROPERTY[@NAME=\"SIZE\"]=\"xlarge\"]", Handler::asset_child},
    shared::mervo_val_tui,
    shared::mervo_val_tui_tag,
    shared::mervo_val_vxuid,
    {"_sdkmgr_val_tui_ctx", "TUI/@CTX"},
};

// The URL goes through a handler; size, bytes and dimensions are properties of the asset, told
// apart by NAME. The size read here is the stored word, such as "300x300", that the size keys of
// the content table compare with.
inline constexpr MapRow mervo_ctx_asset_rows[] = {
    shared::mervo_val_content,
    {"mervo_val_asset_url", "URL[@TYPE=\"CDS_FETCH\"]", Handler::asset_url},
    {"mervo_val_asset_size", "$PROPERTY[@NAME=\"SIZE\"]"},
    {"mervo_val_asset_bytes", "$PROPERTY[@NAME=\"BYTES\"]"},
    {"mervo_val_asset_dimension", "$PROPERTY[@NAME=\"DIMENSIONS\"]"},
};

// Joins each context name to its rows; a table not entered here cannot be found by map_table_find.
// The string is what counts, not the array's name: several contexts start with an underscore that
// their arrays lack. Contexts with joined roles have to name the joined array, since listing the
// "_0" part would compile and silently lose the role keys. The entries refer to the arrays without
// copying them, which is sound because these last as long as the program.
inline constexpr MapTable tables[] = {
    {"mervo_ctx_response_album", mervo_ctx_response_album_rows},
    {"mervo_ctx_response_match", mervo_ctx_response_match_rows},
    {"_sdkmgr_ctx_response_acr_service_match", sdkmgr_ctx_response_acr_service_match_rows},
    {"mervo_ctx_response_track", mervo_ctx_response_track_rows},
    {"mervo_ctx_response_video_product", mervo_ctx_response_video_product_rows},
    {"mervo_ctx_response_contributor", mervo_ctx_response_contributor_rows},
    {"mervo_ctx_response_audio_work", mervo_ctx_response_audio_work_rows},
    {"mervo_ctx_response_tvprogram", mervo_ctx_response_tvprogram_rows},
    {"mervo_ctx_response_tvairing", mervo_ctx_response_tvairing_rows},
    {"mervo_ctx_response_tvchannel", mervo_ctx_response_tvchannel_rows},
    {"mervo_ctx_response_tvprovider", mervo_ctx_response_tvprovider_rows},
    {"mervo_ctx_response_video_work", mervo_ctx_response_video_work_rows},
    {"mervo_ctx_response_video_object", mervo_ctx_response_video_object_rows},
    {"mervo_ctx_response_video_season", mervo_ctx_response_video_season_rows},
    {"mervo_ctx_response_video_series", mervo_ctx_response_video_series_rows},
    {"mervo_ctx_response_suggestions", mervo_ctx_response_suggestions_rows},
    {"mervo_ctx_response_lyric", mervo_ctx_response_lyric_rows},
    {"mervo_ctx_response_videoclip", mervo_ctx_response_videoclip_rows},
    {"_sdkmgr_ctx_responsesubmit", sdkmgr_ctx_responsesubmit_rows},
    {"_sdkmgr_ctx_responseworkorder", sdkmgr_ctx_responseworkorder_rows},
    {"_sdkmgr_ctx_responselink", sdkmgr_ctx_responselink_rows},
    {"_sdkmgr_ctx_responselinkgenre", sdkmgr_ctx_responselinkgenre_rows},
    {"_sdkmgr_ctx_responselist", sdkmgr_ctx_responselist_rows},
    {"mervo_ctx_title", mervo_ctx_title_rows},
    {"mervo_ctx_album", mervo_ctx_album_rows},
    {"mervo_ctx_track", mervo_ctx_track_rows},
    {"mervo_ctx_name", mervo_ctx_name_rows},
    {"mervo_ctx_credit", mervo_ctx_credit_rows},
    {"mervo_ctx_artist", mervo_ctx_artist_rows},
    {"mervo_ctx_audio_work", mervo_ctx_audio_work_rows},
    {"mervo_ctx_video_work", mervo_ctx_video_work_rows},
    {"mervo_ctx_video_season", mervo_ctx_video_season_rows},
    {"mervo_ctx_tvprogram", mervo_ctx_tvprogram_rows},
    {"mervo_ctx_tvairing", mervo_ctx_tvairing_rows},
    {"mervo_ctx_video_series", mervo_ctx_video_series_rows},
    {"mervo_ctx_lyric", mervo_ctx_lyric_rows},
    {"mervo_ctx_lyricsample", mervo_ctx_lyricsample_rows},
    {"mervo_ctx_videoclip", mervo_ctx_videoclip_rows},
    {"mervo_ctx_video_product", mervo_ctx_video_product_rows},
    {"mervo_ctx_video_disc", mervo_ctx_video_disc_rows},
    {"mervo_ctx_video_side", mervo_ctx_video_side_rows},
    {"mervo_ctx_video_layer", mervo_ctx_video_layer_rows},
    {"mervo_ctx_contributor", mervo_ctx_contributor_rows},
    {"mervo_ctx_video_feature", mervo_ctx_video_feature_rows},
    {"mervo_ctx_video_chapter", mervo_ctx_video_chapter_rows},
    {"mervo_ctx_response_matchinfo", mervo_ctx_response_matchinfo_rows},
    {"mervo_ctx_matchinfo", mervo_ctx_matchinfo_rows},
    {"_sdkmgr_ctx_workorder", sdkmgr_ctx_workorder_rows},
    {"_sdkmgr_ctx_acr_service_match", sdkmgr_ctx_acr_service_match_rows},
    {"mervo_ctx_video_advert", mervo_ctx_video_advert_rows},
    {"mervo_ctx_tvchannel", mervo_ctx_tvchannel_rows},
    {"mervo_ctx_tvprovider", mervo_ctx_tvprovider_rows},
    {"mervo_ctx_xid", mervo_ctx_xid_rows},
    {"mervo_ctx_content", mervo_ctx_content_rows},
    {"mervo_ctx_asset", mervo_ctx_asset_rows},
};

// Keys counted over a path of their own, whose rows cannot be counted (a "%ORD" path) or count something else.
inline constexpr MapName count_paths[] = {
    {"mervo_ctx_track!matching", "$TRACK_MATCHED"},
    {"mervo_ctx_track!number", "TRACK"},
    {"mervo_ctx_video_feature!", "VIDEO_SECTION/FEATURE"},
    {"mervo_val_suggestion_title", "SEARCH_MATCH/MATCH_LOCATOR/MATCH_CONTEXT[@ELEMENT=\"TITLE\"]/$TEXT"},
    {"mervo_val_suggestion_text", "SEARCH_MATCH/MATCH_LOCATOR/MATCH_CONTEXT/$TEXT"},
    {"_sdkmgr_val_list_video_genre_id", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"1\"]"},
    {"_sdkmgr_val_list_media_space_id", "DESCRIPTOR[DESCRIPTOR_TYPE/@ID=\"18\"]"},
    {"mervo_val_list_rating_reason", "CERT"},
    {"_sdkmgr_val_list_rating_id", "CERT"},
    {"mervo_ctx_matchinfo!", "MATCH_INFO"},
    {"mervo_val_ident", "$IDENT"},
    {"mervo_val_track_matched", "$TRACK_MATCHED"},
    {"mervo_val_track_matched_ident", "$TRACK_MATCHED_IDENT"},
    {"sdkmgr_val_track_matched_rank", "$TRACK_MATCHED_RANK"},
    {"sdkmgr_val_track_matched_code", "$TRACK_MATCHED_CODE"},
};

// The DATATYPE of a CONTENT element and the content key that names it.
inline constexpr MapName content_types[] = {
    {"cover", "mervo_content_image_cover"},
    {"image", "mervo_content_image_video"},
    {"image-artist", "mervo_content_image_artist"},
    {"review", "mervo_content_text_review"},
    {"biography", "mervo_content_text_bio"},
    {"artist-news", "mervo_content_text_artnews"},
    {"lyrics", "mervo_content_text_lyrics"},
    {"listener-comments", "mervo_content_text_liscomm"},
    {"new-release-comments", "mervo_content_text_relcomm"},
    {"news", "mervo_content_text_news"},
    {"12tonesmfmf", "mervo_content_dsp_12t"},
};

}  // namespace sdkmgr::lookup::rows
