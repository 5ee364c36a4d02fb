// The rows of the key map, one context after another. Read through key_map.h.
#pragma once

#include "kmo/xml/key_map.h"
#include "runtime/core/tables.h"

namespace sdkmgr::kmo_xml::rows {

using vorn::join;

// Two groups of rows that recur.
inline constexpr KeyRow identity_rows[] = {
    {"mervo_val_tui", "$TUI"},
    {"mervo_val_tui_tag", "$TUI/@TAG"},
    {"mervo_val_vxuid", "$VXUID"},
};

// Joined into the three response tables, ctx_response_acr among them. A key added here must not
// occur in the groups it is joined with, or keys_unique in key_map.cpp stops the build.
inline constexpr KeyRow result_set_rows[] = {
    {"mervo_val_decision", "$NEEDS_DECISION"}, {"mervo_val_resultcount", "$RESULT_COUNT"},
    {"mervo_val_rangestart", "$RANGE_START"},  {"mervo_val_rangeend", "$RANGE_END"},
    {"mervo_val_rangecount", "$RANGE_TOTAL"},
};

inline constexpr KeyRow response_album_keys[] = {
    {"mervo_ctx_album!", "ALBUM"},
};
inline constexpr auto response_album_rows = join(result_set_rows, response_album_keys);

// This response offers TRACK children alone: asking it for "mervo_ctx_album!" finds no row, just
// as the album response has none for "mervo_ctx_track!".
inline constexpr KeyRow response_track_keys[] = {
    {"mervo_ctx_track!", "TRACK"},
};
inline constexpr auto response_track_rows = join(result_set_rows, response_track_keys);

// A leading "$" asks for a value, "@" for an attribute, and "/" goes one step down, so
// "$SORTABLE/@LANG" is the LANG attribute of the SORTABLE value. The "_sdkmgr_val_aimyomi" row has
// a condition in brackets that picks the sortable whose SCHEME is the quoted text; the escaped
// quotes belong to the path. The last row has no path: the key is known here but gets no answer.
inline constexpr KeyRow title_keys[] = {
    {"mervo_val_displaylang", "$LANG"},
    {"mervo_val_display", "$DISPLAY"},
    {"_sdkmgr_val_sort_raw", "$SORTABLE_RAW"},
    {"mervo_val_name_sortable", "$SORTABLE"},
    {"mervo_val_title_sortable_language", "$SORTABLE/@LANG"},
    {"mervo_val_name_sortable_scheme", "$SORTABLE/@SCHEME"},
    {"_sdkmgr_val_aimyomi", "$SORTABLE/[@SCHEME=\"mervo_sortscheme_yomi\"]"},
    {"mervo_val_prefix", "$PREFIX"},
    {"mervo_val_maintitle", "$MAIN_TITLE"},
    {"mervo_val_edition", "$EDITION"},
    {"_sdkmgr_val_list_language_id", "@LANG_ID"},
    {"_sdkmgr_val_variant_type", "$VARIANT_TYPE"},
    {"_sdkmgr_val_isdefault"},
};
inline constexpr auto title_rows = join(title_keys);

// The two TRACK rows with a condition differ in what %ORD picks. With TRACK_MATCHED values "3" and
// "7" and ordinal 2, "!matching" reads the second matched number, "7", and gives a track numbered
// 7, while "!number" gives a track numbered 2. The slash before $TRACK_MATCHED takes that value
// from the album, whereas $TRACK_NUM inside the brackets belongs to each TRACK.
// MatchedTracks::find in matched_tracks.cpp spells out the same three names, so a change to the
// "!matching" path must be made there too.
inline constexpr KeyRow album_keys[] = {
    {"_sdkmgr_val_tui_rev", "$TUI/@REV"},
    {"_sdkmgr_val_tui_rev_tag", "$REV/@TAG"},
    {"_sdkmgr_val_mui", "$MUI"},
    {"_sdkmgr_val_muitag", "$MUI/@TAG"},
    {"mervo_val_rank", "$RANK"},
    {"mervo_val_displaylang", "@LANG"},
    {"mervo_val_displayscript", "@SCRIPT"},
    {"mervo_val_globalid", "$GLOBALID"},
    {"mervo_val_full_result", "FULL_RESULT"},
    {"mervo_val_txtmatchscore", "TEXT_MATCH_SCORE"},
    {"mervo_ctx_track!", "TRACK"},
    {"mervo_ctx_track!matching", "TRACK[$TRACK_NUM=/$TRACK_MATCHED(%ORD)]", Handler::matched_tracks},
    {"mervo_ctx_track!number", "TRACK[$TRACK_NUM=%ORD]"},
    {"mervo_ctx_credit!", "CREDIT"},
    {"mervo_ctx_artist!", "ARTIST"},
    {"mervo_ctx_content!", "CONTENT"},
    {"mervo_ctx_xid!", "EXTERNAL_ID"},
    {"mervo_ctx_audio_work!", "AUDIO_WORK"},
    {"mervo_val_input_toc_alb", "$TOC"},
    {"_sdkmgr_val_match_type", "$MATCH_TYPE"},
    {"_sdkmgr_val_lookup_type", "$LOOKUP_TYPE"},
    {"_sdkmgr_val_lookup_lang", "$LOOKUP_LANG"},
    {"_sdkmgr_val_toc_album", "$DB_TOC"},
    {"mervo_val_tracknumber", "$TRACK_NUM"},
    {"mervo_ctx_title!off", "TITLE_OFFICIAL"},
    {"mervo_ctx_title!orv", "TITLE_REGIONAL"},
    {"mervo_ctx_title!tls", "TITLE_TLS"},
    {"mervo_ctx_title!alt", "TITLE_ALTERNATE"},
    {"mervo_val_year", "YEAR"},
    {"mervo_val_albumlabel", "$LABEL"},
    {"mervo_val_albumtotalset", "$TOTAL_IN_SET"},
    {"mervo_val_albumdiscset", "$DISC_IN_SET"},
    {"mervo_val_albumcompflag", "$COMPILATION"},
    {"_sdkmgr_val_alb_workorders", "$WO_EXISTS"},
    {"mervo_val_classical_data", "$CLASSICAL_DATA"},
    {"mervo_val_track_matched_ident", "TRACK_MATCHED/@IDENT"},
    {"mervo_val_track_matched", "$TRACK_MATCHED"},
    {"mervo_val_match_pos_ms", "$TRACK_MATCHED_POSTION"},
    {"mervo_val_albumtrackcnt", "$TRACK_COUNT"},
    {"_sdkmgr_val_list_artist_type_id", "QX/$AT"},
    {"_sdkmgr_val_list_origin_id", "QX/$OR"},
    {"_sdkmgr_val_list_era_id", "QX/$ER"},
    {"_sdkmgr_val_oar_id", "$OAR_ID"},
    {"_sdkmgr_val_list_genre_id", "QX/$GE"},
    {"_sdkmgr_val_list_language_id", "$PACKAGE_LANG/@ID"},
    {"mervo_val_pkglang", "$PACKAGE_LANG/@LANG"},
    {"mervo_val_pkglang_display", "$PACKAGE_LANG"},
    {"_sdkmgr_val_text_match_album_score"},
    {"_sdkmgr_val_text_match_contrib_score"},
    {"_sdkmgr_val_text_match_genre_score"},
    {"_sdkmgr_val_text_match_track_score"},
    {"mervo_ctx_content!coverart"},
    {"mervo_ctx_content!bio"},
    {"mervo_ctx_content!review"},
    {"_sdkmgr_val_genre_art_id"},
    {"_sdkmgr_val_genre_art_tok"},
    {"_sdkmgr_val_media_matchblock"},
    {"mervo_ctx_title!loc"},
    {"mervo_val_albumid_match_score"},
    {"sdkmgr_val_albumid_match_type"},
    {"sdkmgr_val_track_matched_rank"},
    {"sdkmgr_val_track_matched_code"},
    {"_sdkmgr_val_certifier"},
    {"_sdkmgr_val_certifierlvl"},
    {"_sdkmgr_descriptor_typeid"},
    {"_sdkmgr_descriptor_itemid"},
    {"_sdkmgr_album_oar"},
    {"_sdkmgr_val_genremeta_id"},
    {"_sdkmgr_val_lookup_cnt"},
};
// From "_sdkmgr_val_text_match_album_score" on, the album's own rows have no path. Dropping one
// would still change behaviour: key_row_find would return NULL instead of a row, turning a known
// key into an unknown one.
inline constexpr auto album_rows = join(identity_rows, album_keys);

// The QX paths go deeper here than for an album: genre, origin, era and artist type sit directly
// below QX, mood one level down in DSP, and tempo two levels down in DSP/TP.
// "_sdkmgr_val_tui_rev_tag" has a path for albums and audio works but none for tracks, so rows
// cannot be copied between these tables unchecked.
inline constexpr KeyRow track_keys[] = {
    {"_sdkmgr_val_tui_rev", "$TUI/@REV"},
    {"mervo_val_full_result", "FULL_RESULT"},
    {"mervo_val_txtmatchscore", "TEXT_MATCH_SCORE"},
    {"mervo_val_track_match_type", "MATCH_TYPE"},
    {"mervo_val_matched", "$MATCHED"},
    {"mervo_val_match_pos_ms", "MATCH_POSITION"},
    {"mervo_val_duration", "DURATION"},
    {"mervo_ctx_album!", "ALBUM"},
    {"mervo_ctx_credit!", "CREDIT"},
    {"mervo_ctx_artist!", "ARTIST"},
    {"mervo_ctx_content!", "CONTENT"},
    {"mervo_ctx_xid!", "EXTERNAL_ID"},
    {"mervo_ctx_audio_work!", "AUDIO_WORK"},
    {"_sdkmgr_val_work_tui", "$AUDIO_WORK_TUI"},
    {"mervo_ctx_title!off", "TITLE_OFFICIAL"},
    {"mervo_ctx_title!orv", "TITLE_REGIONAL"},
    {"mervo_ctx_title!tls", "TITLE_TLS"},
    {"mervo_ctx_title!alt", "TITLE_ALTERNATE"},
    {"mervo_val_year", "$YEAR"},
    {"mervo_val_tracknumber", "$TRACK_NUM"},
    {"_sdkmgr_val_list_genre_id", "QX/$GE"},
    {"_sdkmgr_val_list_mood_id", "QX/DSP/$MI"},
    {"_sdkmgr_val_list_mood_data", "QX/DSP/$MD"},
    {"_sdkmgr_val_list_origin_id", "QX/$OR"},
    {"_sdkmgr_val_list_era_id", "QX/$ER"},
    {"_sdkmgr_val_list_tempo_value", "QX/DSP/TP/$BPM"},
    {"_sdkmgr_val_list_tempo_data", "QX/DSP/TP/$BP"},
    {"_sdkmgr_val_list_artist_type_id", "QX/$AT"},
    {"mervo_val_input_toc_alb", "$TOC"},
    {"_sdkmgr_val_alb_workorders", "$WO_EXISTS"},
    {"_sdkmgr_val_match_type", "$MATCH_TYPE"},
    {"_sdkmgr_val_lookup_type", "$LOOKUP_TYPE"},
    {"_sdkmgr_val_lookup_lang", "$LOOKUP_LANG"},
    {"_sdkmgr_val_tui_rev_tag"},
    {"_sdkmgr_val_text_match_album_score"},
    {"_sdkmgr_val_text_match_contrib_score"},
    {"_sdkmgr_val_text_match_genre_score"},
    {"_sdkmgr_val_text_match_track_score"},
    {"mervo_val_ident"},
    {"mervo_val_track_matched_ident"},
    {"sdkmgr_val_track_matched_rank"},
    {"sdkmgr_val_track_matched_code"},
    {"mervo_val_duration_units"},
    {"mervo_val_current_pos_ms"},
    {"mervo_ctx_title!loc"},
    {"_sdkmgr_val_genre_art_id"},
    {"_sdkmgr_val_genre_art_tok"},
    {"_sdkmgr_val_genremeta_id"},
};
inline constexpr auto track_rows = join(identity_rows, track_keys);

// Shares many keys with titles, but not always their paths: "mervo_val_displaylang" is "@LANG"
// here and "$LANG" on a title, and "_sdkmgr_val_list_language_id" is "$LANG_ID" here and
// "@LANG_ID" there. One common group for both would misread one of them.
inline constexpr KeyRow name_keys[] = {
    {"_sdkmgr_val_name_id", "@ID"},
    {"mervo_val_displaylang", "@LANG"},
    {"mervo_val_display", "$DISPLAY"},
    {"mervo_val_name_sortable", "$SORTABLE"},
    {"_sdkmgr_val_sort_raw", "$SORTABLE_RAW"},
    {"mervo_val_name_sortable_scheme", "$SORTABLE/@SCHEME"},
    {"mervo_val_title_sortable_language", "$SORTABLE/@LANG"},
    {"_sdkmgr_val_aimyomi", "$SORTABLE/[@SCHEME=\"mervo_sortscheme_yomi\"]"},
    {"_sdkmgr_val_aimbetsumei", "$AIM_BETSUMEI"},
    {"mervo_val_prefix", "$PREFIX"},
    {"mervo_val_family", "$FAMILY"},
    {"mervo_val_given", "$GIVEN"},
    {"_sdkmgr_val_list_language_id", "$LANG_ID"},
    {"_sdkmgr_val_variant_type", "$VARIANT_TYPE"},
    {"mervo_val_globalid", "$GLOBALID"},
    {"_sdkmgr_val_isdefault"},
};
inline constexpr auto name_rows = join(name_keys);

// Both ids are attributes of the credit itself, so reading them does not go through the
// CONTRIBUTOR child. From "_sdkmgr_val_list_genre_id" on, the rows have no path.
inline constexpr KeyRow credit_keys[] = {
    {"_sdkmgr_val_contrib_id", "@CONTRIBUTOR_ID"},
    {"_sdkmgr_val_name_id", "@NAME_ID"},
    {"mervo_ctx_contributor!", "CONTRIBUTOR"},
    {"mervo_ctx_name!off", "NAME_OFFICIAL"},
    {"mervo_val_list_role_id", "$ROLE/@ID"},
    {"mervo_val_role", "$ROLE"},
    {"_sdkmgr_val_list_genre_id"},
    {"_sdkmgr_val_list_artist_type_id"},
    {"_sdkmgr_val_desc_origin_id"},
    {"_sdkmgr_val_desc_era_id"},
    {"mervo_val_character_name"},
    {"mervo_val_rank"},
    {"mervo_ctx_video_work!"},
    {"mervo_ctx_video_series!"},
    {"mervo_ctx_video_season!"},
    {"mervo_val_role_billing"},
};
inline constexpr auto credit_rows = join(credit_keys);

// "mervo_ctx_name!reg" shows the three states a key can have: a path on a contributor, a row
// without path here, and no row at all on a credit, where key_row_find returns NULL.
inline constexpr KeyRow artist_keys[] = {
    {"_sdkmgr_val_contrib_id", "@CONTRIBUTOR_ID"},
    {"_sdkmgr_val_name_id", "@NAME_ID"},
    {"mervo_ctx_contributor!", "CONTRIBUTOR"},
    {"mervo_ctx_name!off", "NAME_OFFICIAL"},
    {"mervo_ctx_name!reg"},
    {"mervo_ctx_name!loc"},
    {"mervo_ctx_name!alt"},
    {"_sdkmgr_val_list_genre_id"},
    {"_sdkmgr_val_list_artist_type_id"},
    {"_sdkmgr_val_list_origin_id"},
    {"_sdkmgr_val_list_era_id"},
};
inline constexpr auto artist_rows = join(artist_keys);

// "_sdkmgr_val_tui_rev" reads the REV attribute of $TUI, but its tag comes from a separate REV
// value, as for an album.
inline constexpr KeyRow audio_work_keys[] = {
    {"_sdkmgr_val_tui_rev", "$TUI/@REV"},
    {"_sdkmgr_val_tui_rev_tag", "$REV/@TAG"},
    {"mervo_ctx_title!off", "TITLE_OFFICIAL"},
    {"mervo_ctx_title!orv", "TITLE_REGIONAL"},
    {"mervo_ctx_title!alt", "TITLE_ALTERNATE"},
    {"mervo_ctx_title!tls", "TITLE_TLS"},
    {"mervo_ctx_credit!", "CREDIT"},
    {"mervo_val_desc_compform", "$COMPOSITION_FORM"},
    {"_sdkmgr_val_desc_compform_id", "$COMPOSITION_FORM/@ID"},
    {"mervo_ctx_title!loc"},
    {"_sdkmgr_val_list_genre_id"},
    {"_sdkmgr_val_desc_era_id"},
    {"_sdkmgr_val_desc_origin_id"},
};
inline constexpr auto audio_work_rows = join(identity_rows, audio_work_keys);

// The first row keeps a path, but Handler::zero decides the answer: the reader gets "0" even if
// the tree holds "1". Albums, tracks, contributors, adverts and ACR matches take the same key from
// the tree instead. The units are an attribute of the $DURATION value; on a track that key has no
// path.
inline constexpr KeyRow video_work_keys[] = {
    {"mervo_val_full_result", "FULL_RESULT", Handler::zero},
    {"mervo_ctx_xid!", "EXTERNAL_ID"},
    {"mervo_ctx_title!off", "TITLE_OFFICIAL"},
    {"mervo_val_date_original_release", "$DATE_ORIGINAL"},
    {"mervo_val_duration", "$DURATION"},
    {"mervo_val_duration_units", "$DURATION/@UNITS"},
    {"mervo_val_plot_synopsis", "$PLOT_SYNOPSIS"},
    {"mervo_ctx_credit!", "CREDIT"},
    {"mervo_ctx_video_product!", "VIDEO_PRODUCT"},
    {"_sdkmgr_val_video_locator"},
};
inline constexpr auto video_work_rows = join(identity_rows, video_work_keys);

// Identity keys alone: a video season answers its $TUI, the TAG of that and its $VXUID, and every
// other key finds no row. A new key for this context needs a group of its own, since one put in
// identity_rows would reach all 19 tables that join it.
inline constexpr auto video_season_rows = join(identity_rows);

inline constexpr auto tvprogram_rows = join(identity_rows);

inline constexpr auto tvairing_rows = join(identity_rows);

inline constexpr auto video_series_rows = join(identity_rows);

inline constexpr auto lyric_rows = join(identity_rows);

// The key is known without a path, so key_row_find gives a row but there is nothing to follow in
// the tree.
inline constexpr KeyRow lyricsample_keys[] = {
    {"mervo_val_lyricline"},
};
inline constexpr auto lyricsample_rows = join(lyricsample_keys);

inline constexpr auto videoclip_rows = join(identity_rows);

// "QX/$GE" answers a different key here than on albums, tracks and contributors: their
// "_sdkmgr_val_list_genre_id" finds no row on a video product.
inline constexpr KeyRow video_product_keys[] = {
    {"_sdkmgr_val_list_video_genre_id", "QX/$GE"},
    {"_sdkmgr_val_video_locator"},
};
inline constexpr auto video_product_rows = join(identity_rows, video_product_keys);

inline constexpr auto video_disc_rows = join(identity_rows);

// Side, layer and feature each name the next level down, but their rows for
// "mervo_ctx_video_layer!", "mervo_ctx_video_feature!" and "mervo_ctx_video_chapter!" have no path
// to it.
inline constexpr KeyRow video_side_keys[] = {
    {"mervo_ctx_video_layer!"},
};
inline constexpr auto video_side_rows = join(video_side_keys);

inline constexpr KeyRow video_layer_keys[] = {
    {"mervo_ctx_video_feature!"},
};
inline constexpr auto video_layer_rows = join(video_layer_keys);

// The id is at CONTRIB_ID here, while credits and artists hold it in "@CONTRIBUTOR_ID" under the
// same key. "mervo_ctx_contributor!" lets one contributor hold others, so a walk down the tree can
// meet this table more than once. From "_sdkmgr_val_tui_rev" on, no row has a path.
inline constexpr KeyRow contributor_keys[] = {
    {"_sdkmgr_val_contrib_id", "CONTRIB_ID"},
    {"mervo_ctx_name!off", "NAME_OFFICIAL"},
    {"mervo_ctx_name!reg", "NAME_REGIONAL"},
    {"mervo_ctx_name!loc", "NAME_REGIONAL_LOCALE"},
    {"mervo_ctx_name!alt", "NAME_ALTERNATE"},
    {"mervo_val_full_result", "FULL_RESULT"},
    {"mervo_ctx_content!", "CONTENT"},
    {"mervo_ctx_xid!", "EXTERNAL_ID"},
    {"mervo_val_biography", "$BIOGRAPHY"},
    {"mervo_val_biography_language", "$BIOGRAPHY/@LANG"},
    {"mervo_val_birth_date", "$BIRTH_DATE"},
    {"mervo_val_birth_place", "$BIRTH_PLACE"},
    {"mervo_val_death_date", "$DEATH_DATE"},
    {"mervo_val_death_place", "$DEATH_PLACE"},
    {"_sdkmgr_val_list_origin_id", "QX/$OR"},
    {"_sdkmgr_val_list_genre_id", "QX/$GE"},
    {"_sdkmgr_val_list_artist_type_id", "QX/$AT"},
    {"_sdkmgr_val_list_era_id", "QX/$ER"},
    {"_sdkmgr_val_is_art", "@IS_ARTIST"},
    {"mervo_ctx_contributor!", "CONTRIBUTOR"},
    {"_sdkmgr_val_collab_id", "@COLLAB_ID"},
    {"_sdkmgr_val_collab_prim", "@COLLAB_PRIM"},
    {"mervo_val_txtmatchscore", "TEXT_MATCH_SCORE"},
    {"mervo_val_list_media_space", "$MEDIA_SPACE"},
    {"_sdkmgr_val_list_media_space_id", "$MEDIA_SPACE/@ID"},
    {"mervo_ctx_credit!", "CREDIT"},
    {"_sdkmgr_val_tui_rev"},
    {"_sdkmgr_val_tui_rev_tag"},
    {"mervo_val_rank"},
    {"_sdkmgr_val_video_locator"},
    {"_sdkmgr_val_desc_origin_id"},
    {"_sdkmgr_val_list_video_genre_id"},
    {"URL_GENRE_IMAGE"},
    {"mervo_val_collab_result"},
    {"_sdkmgr_val_id"},
    {"_sdkmgr_val_text_match_album_score"},
    {"_sdkmgr_val_text_match_contrib_score"},
    {"_sdkmgr_val_text_match_genre_score"},
    {"_sdkmgr_val_text_match_track_score"},
    {"mervo_ctx_credit!series"},
    {"mervo_ctx_credit!season"},
    {"mervo_ctx_credit!worknonseries"},
    {"mervo_val_list_role_id"},
    {"mervo_val_role_billing"},
    {"mervo_ctx_video_work!shortcut"},
    {"mervo_ctx_video_season!shortcut"},
    {"mervo_ctx_video_series!shortcut"},
};
// Keys with a suffix are separate rows: "mervo_ctx_credit!" reads CREDIT, while
// "mervo_ctx_credit!series" has no path, and key_row_find does not fall back from one to the
// other.
inline constexpr auto contributor_rows = join(identity_rows, contributor_keys);

// "mervo_val_matched" alone has a path. The credit keys are compared as text, digits included, so
// "mervo_ctx_credit!15941" and "mervo_ctx_credit!actor" are unrelated rows, and a suffix that is
// not listed, say "mervo_ctx_credit!1", finds none.
inline constexpr KeyRow video_feature_keys[] = {
    {"mervo_val_matched", "$MATCHED"},
    {"mervo_ctx_video_chapter!"},
    {"mervo_ctx_credit!"},
    {"mervo_ctx_credit!15941"},
    {"mervo_ctx_credit!actor"},
    {"mervo_ctx_credit!15943"},
    {"mervo_ctx_credit!15944"},
    {"mervo_ctx_credit!15945"},
    {"mervo_ctx_credit!narrator"},
    {"mervo_ctx_credit!15947"},
    {"mervo_ctx_credit!15948"},
    {"mervo_ctx_credit!15949"},
    {"mervo_ctx_credit!15950"},
    {"mervo_ctx_credit!15951"},
    {"mervo_ctx_credit!15952"},
    {"mervo_ctx_credit!15953"},
    {"mervo_ctx_credit!15954"},
    {"mervo_ctx_credit!15955"},
    {"mervo_ctx_credit!15956"},
    {"mervo_ctx_credit!director"},
    {"mervo_ctx_credit!producer"},
    {"mervo_ctx_credit!15959"},
    {"mervo_ctx_credit!executiveproduder"},
    {"mervo_ctx_credit!15961"},
    {"mervo_ctx_credit!author"},
    {"mervo_ctx_credit!15963"},
    {"mervo_ctx_credit!15964"},
    {"mervo_ctx_credit!15965"},
    {"mervo_ctx_credit!15966"},
    {"mervo_ctx_credit!15967"},
    {"mervo_ctx_credit!15968"},
    {"mervo_ctx_credit!15969"},
    {"mervo_ctx_credit!15970"},
    {"mervo_ctx_credit!15971"},
    {"mervo_ctx_credit!15972"},
    {"mervo_ctx_title!off"},
    {"mervo_val_daterel"},
    {"mervo_val_date_original_release"},
    {"mervo_val_ordinal"},
    {"mervo_val_notes"},
    {"mervo_val_plot_summary"},
    {"mervo_val_plot_synopsis"},
    {"mervo_val_plot_tagline"},
    {"mervo_val_duration"},
    {"mervo_val_duration_units"},
    {"mervo_val_aspect"},
    {"mervo_val_aspect_type"},
    {"mervo_ctx_video_work!"},
    {"_sdkmgr_val_list_rating_id"},
    {"mervo_val_list_rating_reason"},
    {"_sdkmgr_val_list_video_genre_id"},
    {"mervo_val_list_video_prodtype_id"},
    {"_sdkmgr_val_list_feature_type"},
};
inline constexpr auto video_feature_rows = join(video_feature_keys);

inline constexpr KeyRow video_chapter_keys[] = {
    {"mervo_ctx_credit!"},
};
inline constexpr auto video_chapter_rows = join(video_chapter_keys);

inline constexpr auto matchinfo_rows = join(identity_rows);

// "mervo_ctx_name!brand" occurs in this table alone, and the two revision keys are known without a
// path, as on a contributor.
inline constexpr KeyRow video_advert_keys[] = {
    {"mervo_val_full_result", "FULL_RESULT"},
    {"mervo_ctx_title!off", "TITLE_OFFICIAL"},
    {"mervo_ctx_name!brand", "NAME_BRAND"},
    {"mervo_ctx_xid!", "EXTERNAL_ID"},
    {"_sdkmgr_val_tui_rev"},
    {"_sdkmgr_val_tui_rev_tag"},
};
inline constexpr auto video_advert_rows = join(identity_rows, video_advert_keys);

// The rank key has a path here and on an album; credits and contributors know it without one.
inline constexpr KeyRow tvchannel_keys[] = {
    {"mervo_val_rank", "$RANK"},
};
inline constexpr auto tvchannel_rows = join(identity_rows, tvchannel_keys);

inline constexpr auto tvprovider_rows = join(identity_rows);

inline constexpr KeyRow xid_keys[] = {
    {"mervo_val_xid_val", "$IDSTR"},     {"mervo_val_xid_source", "@DATASOURCE"},
    {"mervo_val_xid_type", "@DATATYPE"}, {"mervo_val_xid_vendor", "@VENDOR"},
    {"_sdkmgr_val_xid_token", "$TOKEN"}, {"mervo_val_xid_data", "$EXTERNALDATA"},
};
inline constexpr auto xid_rows = join(identity_rows, xid_keys);

// "_sdkmgr_val_tui_ctx" reads one more attribute, CTX, of the $TUI value that the identity rows
// already read. The URL and the bytes are not keys of the content but of its ASSET child, one step
// down.
inline constexpr KeyRow content_keys[] = {
    {"mervo_val_content", "$ID"},
    {"mervo_val_content_type", "$TYPE"},
    {"mervo_val_content_mimetype", "$MIME_TYPE"},
    {"_sdkmgr_val_xid_token", "$TOKEN"},
    {"_sdkmgr_val_tui_ctx", "$TUI/@CTX"},
    {"mervo_ctx_asset!", "ASSET"},
};
inline constexpr auto content_rows = join(identity_rows, content_keys);

inline constexpr KeyRow asset_keys[] = {
    {"mervo_val_asset_url", "$URL"},
    {"mervo_val_asset_size", "$SIZE"},
    {"mervo_val_asset_dimension", "$DIMENSION"},
    {"mervo_val_asset_bytes", "$BYTES"},
};
inline constexpr auto asset_rows = join(asset_keys);

// This key and the contexts ctx_response_acr and ctx_match_acr have no "mervo_" prefix. Lookup
// forgives letter case in a context and nothing in a key, so adding the prefix would make them
// unknown.
inline constexpr KeyRow response_acr_keys[] = {
    {"ctx_match_acr!", "ACR_MATCH"},
};
inline constexpr auto response_acr_rows = join(result_set_rows, response_acr_keys);

// ACR_MATCH children of the response are read with these rows, which lead on to a video work, an
// advert or an airing. Without the identity rows, "mervo_val_tui" finds nothing on the match
// itself.
inline constexpr KeyRow match_acr_keys[] = {
    {"mervo_val_full_result", "FULL_RESULT"},      {"mervo_val_channel_num", "$CHANNEL_NUM"},
    {"mervo_val_channel_name", "$CHANNEL_NAME"},   {"mervo_val_channel_vxid", "$CHANNEL_VXID"},
    {"mervo_val_match_pos_ms", "$MATCH_POSITION"}, {"mervo_ctx_title!off", "TITLE_OFFICIAL"},
    {"mervo_ctx_video_work!", "VIDEO_WORK"},       {"mervo_ctx_video_advert!", "VIDEO_ADVERT"},
    {"mervo_ctx_tvairing!", "TVAIRING"},
};
inline constexpr auto match_acr_rows = join(match_acr_keys);

// Ties each context name to its rows. Names may not repeat, so the order of the entries does not
// affect what key_table_find returns. The rows must be named constants as above: a KeyTable holds
// a span that borrows them, and a join written in place would leave it pointing at a temporary. A
// new table changes both the count of 33 and the row total asserted in key_map.cpp.
inline constexpr KeyTable key_tables[] = {
    {"mervo_ctx_response_album", response_album_rows},
    {"mervo_ctx_response_track", response_track_rows},
    {"mervo_ctx_title", title_rows},
    {"mervo_ctx_album", album_rows},
    {"mervo_ctx_track", track_rows},
    {"mervo_ctx_name", name_rows},
    {"mervo_ctx_credit", credit_rows},
    {"mervo_ctx_artist", artist_rows},
    {"mervo_ctx_audio_work", audio_work_rows},
    {"mervo_ctx_video_work", video_work_rows},
    {"mervo_ctx_video_season", video_season_rows},
    {"mervo_ctx_tvprogram", tvprogram_rows},
    {"mervo_ctx_tvairing", tvairing_rows},
    {"mervo_ctx_video_series", video_series_rows},
    {"mervo_ctx_lyric", lyric_rows},
    {"mervo_ctx_lyricsample", lyricsample_rows},
    {"mervo_ctx_videoclip", videoclip_rows},
    {"mervo_ctx_video_product", video_product_rows},
    {"mervo_ctx_video_disc", video_disc_rows},
    {"mervo_ctx_video_side", video_side_rows},
    {"mervo_ctx_video_layer", video_layer_rows},
    {"mervo_ctx_contributor", contributor_rows},
    {"mervo_ctx_video_feature", video_feature_rows},
    {"mervo_ctx_video_chapter", video_chapter_rows},
    {"mervo_ctx_matchinfo", matchinfo_rows},
    {"mervo_ctx_video_advert", video_advert_rows},
    {"mervo_ctx_tvchannel", tvchannel_rows},
    {"mervo_ctx_tvprovider", tvprovider_rows},
    {"mervo_ctx_xid", xid_rows},
    {"mervo_ctx_content", content_rows},
    {"mervo_ctx_asset", asset_rows},
    {"ctx_response_acr", response_acr_rows},
    {"ctx_match_acr", match_acr_rows},
};

}  // namespace sdkmgr::kmo_xml::rows
