// A data object made from any XML text renders to XML that expat reads, wherever its text allows, and always to JSON
// that an independent parser reads.
#include <expat.h>
#include <nlohmann/json.hpp>

#include <string>

#include "kmo/core/kmo.h"
#include "support/kmo.h"
#include "support/target.h"

namespace {

// What XML 1.0 can carry: well-formed UTF-8 without control bytes other than tab and line breaks.
bool xml_can_carry(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
        const size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        if (length == 0 || at + length > text.size()) return false;
        for (size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
        }
        at += length;
    }
    return true;
}

bool expat_reads(const std::string& text) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    const bool read = XML_Parse(parser, text.data(), static_cast<int>(text.size()), true) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return read;
}

void render(mervo_kmo_handle kmo, uint32_t flags) {
    const char* text = nullptr;
    if (mervo_manager_kmo_render(kmo, flags, &text) != 0) return;
    const std::string rendered = text;
    mervo_manager_string_free(text);
    if (flags & 0x10000) {
        FUZZ_CHECK(!nlohmann::json::parse(rendered, nullptr, false).is_discarded());
    } else if (xml_can_carry(rendered)) {
        FUZZ_CHECK(expat_reads(rendered));
    }
}

}  // namespace

FUZZ_TARGET(input, fuzz::library) {
    const std::string xml(input);
    mervo_kmo_handle kmo = nullptr;
    if (mervo_manager_kmo_create_from_xml(xml.c_str(), &kmo) != 0) return;
    for (const uint32_t flags : {0x1u, 0xEFFFFu, 0x10001u, 0x1EFFFu | 0x10000u}) render(kmo, flags);

    // The compact form, as the interface renders it.
    const char* text = nullptr;
    if (_sdkmgr_kmo_render(kmo, 0xA0000000u, nullptr, &text) == 0) _sdkmgr_kmo_render_free(text);
    FUZZ_CHECK(mervo_manager_kmo_release(kmo) == 0);
}
