// The request types that the service takes, and the command and attributes of the REQUEST element for each.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "service/query/query.h"

namespace vorn::yelt {

// Every member defaults to null, so a row may stop early: {"SEARCH"} sets cmd alone, and the link,
// submit and work order rows leave output null. Code that reads a Command must expect null in
// type, input and output.
struct Command {
    const char* cmd = nullptr;
    const char* type = nullptr;
    const char* input = nullptr;
    // Where the input is VXUID, the lookup rows end this with /TUIDS, as in 0x108 with
    // MEDIA_OBJECT and 0x1008 with MEDIA_OBJECT/TUIDS.
    const char* output = nullptr;
};

// A type whose code must match in full. With `long_output`, the code with bit 31 is taken too and gives that OUTPUT.
struct TypeRow {
    // Rows with input TUI_ID, CHAINED and VXUID have 0x1, 0x5 and 0x10 above the low byte: 0x10B,
    // 0x50B and 0x100B all look up MEDIA. The code is still matched whole, so 0x30A and 0x2000030A
    // need a row each, and a combination without a row is not taken.
    uint32_t code;
    Command command;
    // For 0x103 the long form is 0x80000103: cmd, type and input stay the same and OUTPUT becomes
    // ALBUM/LONG instead of ALBUM/CMI. Null, the default, means that bit 31 is refused: 0x850 is
    // taken, 0x80000850 is not.
    const char* long_output = nullptr;
};

// Pairs with album_long: a row that has this as its output has album_long as its long_output.
inline constexpr char album_cmi[] = "ALBUM/CMI";
inline constexpr char album_long[] = "ALBUM/LONG";
// This and album_long_tuids are the same pair for the VXUID rows 0x1003 and 0x1004; mixing the
// pairs would make bit 31 change more than the length of the answer.
inline constexpr char album_cmi_tuids[] = "ALBUM/CMI/TUIDS";
inline constexpr char album_long_tuids[] = "ALBUM/LONG/TUIDS";

// clang-format off
inline constexpr TypeRow type_rows[] = {
    {0x103, {"LOOKUP", "ALBUM", "TUI_ID", album_cmi}, album_long},
    {0x104, {"LOOKUP", "ALBUM", "TUI_ID", album_cmi}, album_long},
    {0x203, {"LOOKUP", "ALBUM", "TOC", album_cmi}, album_long},
    {0x903, {"LOOKUP", "ALBUM", "TOC", album_cmi}, album_long},
    {0x603, {"LOOKUP", "ALBUM", "MUI_ID", album_cmi}, album_long},
    {0x703, {"LOOKUP", "ALBUM", "FINGERPRINT", album_cmi}, album_long},
    {0x704, {"LOOKUP", "ALBUM", "FINGERPRINT", album_cmi}, album_long},
    {0x803, {"LOOKUP", "ALBUM", "FINGERPRINT", album_cmi}, album_long},
    {0x804, {"LOOKUP", "ALBUM", "FINGERPRINT", album_cmi}, album_long},
    {0x1003, {"LOOKUP", "ALBUM", "VXUID", album_cmi_tuids}, album_long_tuids},
    {0x1004, {"LOOKUP", "ALBUM", "VXUID", album_cmi_tuids}, album_long_tuids},
    {0x850, {"LOOKUP", "ALBUM", "FINGERPRINT", "MATCH_INFO"}},
    {0x713, {"LOOKUP", "ACR", "FINGERPRINT", "ACR_MATCH"}},
    {0x714, {"LOOKUP", "ACR", "FINGERPRINT", "ACR_MATCH"}},
    {0x70F, {"LOOKUP", "MEDIA", "FINGERPRINT", "MEDIA_OBJECT"}},
    {0x720, {"LOOKUP", "MEDIA", "FINGERPRINT", "MEDIA_OBJECT"}},
    {0x108, {"LOOKUP", "MEDIA", "TUI_ID", "MEDIA_OBJECT"}},
    {0x10B, {"LOOKUP", "MEDIA", "TUI_ID", "MEDIA_OBJECT"}},
    {0x50B, {"LOOKUP", "MEDIA", "CHAINED", "MEDIA_OBJECT"}},
    {0x1008, {"LOOKUP", "MEDIA", "VXUID", "MEDIA_OBJECT/TUIDS"}},
    {0x100B, {"LOOKUP", "MEDIA", "VXUID", "MEDIA_OBJECT/TUIDS"}},
    {0x10A, {"LOOKUP", "DVD", "TUI_ID", "DVD_SET"}},
    {0x50A, {"LOOKUP", "DVD", "CHAINED", "DVD_SET"}},
    {0x100A, {"LOOKUP", "DVD", "VXUID", "DVD_SET/TUIDS"}},
    {0x20A, {"LOOKUP", "DVD", "TOC", "DVD_SET"}},
    {0x1000020A, {"LOOKUP", "DVD", "TOC", "DVD_SET"}},
    {0x10000D0A, {"LOOKUP", "DVD", "TOC", "DVD_SET"}},
    {0x10C, {"LOOKUP", "SERIES", "TUI_ID", "SERIES"}},
    {0x50C, {"LOOKUP", "SERIES", "CHAINED", "SERIES"}},
    {0x100C, {"LOOKUP", "SERIES", "VXUID", "SERIES/TUIDS"}},
    {0x10D, {"LOOKUP", "SEASON", "TUI_ID", "SEASON"}},
    {0x50D, {"LOOKUP", "SEASON", "CHAINED", "SEASON"}},
    {0x100D, {"LOOKUP", "SEASON", "VXUID", "SEASON/TUIDS"}},
    {0x10E, {"LOOKUP", "CONTRIBUTOR", "TUI_ID", "CONTRIBUTOR"}},
    {0x50E, {"LOOKUP", "CONTRIBUTOR", "CHAINED", "CONTRIBUTOR"}},
    {0x100E, {"LOOKUP", "CONTRIBUTOR", "VXUID", "CONTRIBUTOR/TUIDS"}},
    {0x111, {"LOOKUP", "TVPROGRAM", "TUI_ID", "TVPROGRAM"}},
    {0x1011, {"LOOKUP", "TVPROGRAM", "VXUID", "TVPROGRAM/TUIDS"}},
    {0x160, {"LOOKUP", "TVCHANNEL", "TUI_ID", "TVCHANNEL"}},
    {0x1060, {"LOOKUP", "TVCHANNEL", "VXUID", "TVCHANNEL/TUIDS"}},
    {0x162, {"LOOKUP", "TVCHANNEL", "TVPROVIDER", "TVCHANNEL"}},
    {0x1062, {"LOOKUP", "TVCHANNEL", "TVPROVIDER", "TVCHANNEL/TUIDS"}},
    {0x63, {"LOOKUP", "TVCHANNEL", "DVBIDS", "TVCHANNEL"}},
    {0x64, {"LOOKUP", "TVPROVIDER", "POSTAL_CODE", "TVPROVIDER"}},
    {0x65, {"LOOKUP", "TVGRID", "TVCHANNEL", "TVGRID"}},
    {0x165, {"LOOKUP", "TVGRID", "TUI_ID", "TVGRID"}},
    {0x365, {"LOOKUP", "TVGRID", "TEXT", "TVGRID"}},
    {0x1065, {"LOOKUP", "TVGRID", "VXUID", "TVGRID/TUIDS"}},
    {0x303, {"SEARCH", nullptr, nullptr, album_cmi}, album_long},
    {0x304, {"SEARCH", nullptr, nullptr, album_cmi}, album_long},
    {0x8000303, {"SEARCH", nullptr, nullptr, album_cmi}, album_long},
    {0x8000304, {"SEARCH", nullptr, nullptr, album_cmi}, album_long},
    {0x305, {"SEARCH"}},
    {0x8000305, {"SEARCH"}},
    {0x30A, {"SEARCH"}},
    {0x2000030A, {"SEARCH"}},
    {0x30B, {"SEARCH"}},
    {0x30C, {"SEARCH"}},
    {0x30E, {"SEARCH"}},
    {0x100340, {"SEARCH"}},
    {0x200340, {"SEARCH"}},
    {0x400340, {"SEARCH"}},
    {0x800340, {"SEARCH"}},
    {0xE50, {"COMPARE", "ALBUM", "FINGERPRINT", "MATCH_INFO"}},
    {0xF50, {"COMPARE", "ALBUM", "FINGERPRINT", "MATCH_INFO"}},
    {0x106, {"WORKORDER", "FINGERPRINT", "TUI_ID"}},
    {0x1006, {"WORKORDER", "FINGERPRINT", "VXUID"}},
    {0x407, {"SUBMIT", "ALBUM", "ALBUM"}},
    {0xA07, {"SUBMIT", "OPAQUE", "DATA"}},
    {0xC0A, {"LINK", "IDRELATION", "XID"}},
    {0xC0B, {"LINK", "IDRELATION", "XID"}},
    {0xC0C, {"LINK", "IDRELATION", "XID"}},
    {0xC0D, {"LINK", "IDRELATION", "XID"}},
    {0xC0E, {"LINK", "IDRELATION", "XID"}},
    {0xC10, {"LINK", "IDRELATION", "XID"}},
    {0x1000B30, {"LINK", "GENRECONTENT", "GENRE_ID"}},
};
// clang-format on
static_assert(std::size(type_rows) == 76);

// Link requests: TYPE by kind, with the classes that each takes (all of tui, chained, vxuid unless `chained_only`).
struct LinkRow {
    // Uses the same numbers as the low byte of the codes in type_rows: 0x0B is MEDIA there, in
    // 0x10B, and MEDIA_OBJECTCONTENT here.
    uint32_t kind;
    const char* type;
    // Set for 0x13 and 0x14 alone. With both flags left false, a row takes all three classes.
    bool chained_only = false;
    // Set for 0x05 alone. Rows are filled by position, so that row has to spell out false for
    // chained_only first. No row sets both flags.
    bool tui_only = false;
};

// Kinds may share a TYPE, as 0x60, 0x62 and 0x63 do, but each kind stands only once. The
// IDRELATION and GENRECONTENT links are not here; type_rows lists them by full code.
inline constexpr LinkRow link_rows[] = {
    {0x03, "ALBUMCONTENT"},
    {0x04, "ALBUMCONTENT"},
    {0x05, "LYRICCONTENT", false, true},
    {0x08, "MEDIA_OBJECTCONTENT"},
    {0x0B, "MEDIA_OBJECTCONTENT"},
    {0x13, "MEDIA_OBJECTCONTENT", true},
    {0x14, "MEDIA_OBJECTCONTENT", true},
    {0x0A, "DVDCASECONTENT"},
    {0x0C, "SERIESCONTENT"},
    {0x0D, "SEASONCONTENT"},
    {0x0E, "CONTRIBUTORCONTENT"},
    {0x11, "TVPROGRAMCONTENT"},
    {0x60, "TVCHANNELCONTENT"},
    {0x62, "TVCHANNELCONTENT"},
    {0x63, "TVCHANNELCONTENT"},
};

// Extra-data requests, for the classes tui, chained and vxuid.
struct ExtraRow {
    uint32_t kind;
    const char* type;
    // The output for the classes tui and chained; vxuid has its own in the next member.
    const char* output;
    // In each row this is output with /TUIDS added. It is stored as a literal, so a change to
    // output has to be made here as well.
    const char* vxuid_output;
    // Kept per row because it is not the same for all: kinds 0x03 and 0x04 carry TUI_ID, the
    // others VXUID.
    const char* vxuid_input;
};

// Covers fewer kinds than link_rows: 0x11 and 0x60, for example, have link content but no extra
// data. Kinds 0x03 and 0x04 differ in nothing but the number.
inline constexpr ExtraRow extra_rows[] = {
    {0x03, "ALBUM", "ALBUM", "ALBUM/TUIDS", "TUI_ID"},
    {0x04, "ALBUM", "ALBUM", "ALBUM/TUIDS", "TUI_ID"},
    {0x08, "MEDIA", "MEDIA_OBJECT", "MEDIA_OBJECT/TUIDS", "VXUID"},
    {0x0B, "MEDIA", "MEDIA_OBJECT", "MEDIA_OBJECT/TUIDS", "VXUID"},
    {0x0A, "DVD", "DVD_SET", "DVD_SET/TUIDS", "VXUID"},
    {0x0C, "SERIES", "SERIES", "SERIES/TUIDS", "VXUID"},
    {0x0D, "SEASON", "SEASON", "SEASON/TUIDS", "VXUID"},
    {0x0E, "CONTRIBUTOR", "CONTRIBUTOR", "CONTRIBUTOR/TUIDS", "VXUID"},
};

// The command of a type; none when the service does not take it.
std::optional<Command> command_of(yelt_lookup_type type);

}  // namespace vorn::yelt
