#include "kmo/render/json_text.h"

#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_kmo_render");

namespace sdkmgr::render {

namespace {

constexpr bool continues(char byte, uint8_t low = 0x80, uint8_t high = 0xBF) {
    const auto value = static_cast<uint8_t>(byte);
    return value >= low && value <= high;
}

}  // namespace

uint64_t well_formed_length(std::string_view bytes) {
    if (bytes.empty()) return 0;
    const auto lead = static_cast<uint8_t>(bytes[0]);
    if (lead < 0x80) return 1;

    // The second byte's range depends on the lead; those after it are plain continuation bytes.
    uint64_t length = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() < length || !continues(bytes[1], low, high)) return 0;
    for (uint64_t i = 2; i < length; ++i) {
        if (!continues(bytes[i])) return 0;
    }
    return length;
}

}  // namespace sdkmgr::render

vorn_result _sdkmgr_kmo_render_json_string(vorn_string_buffer* buffer, const char* text) {
    if (!buffer) return VORN_FAIL(invalid_argument);

    vorn::TextBuilder<256> out;
    out.append('"');
    const std::string_view whole = vorn::view_of(text);
    uint64_t run = 0, at = 0;
    for (uint64_t length = 0; (length = sdkmgr::render::well_formed_length(whole.substr(at))) != 0; at += length) {
        const char byte = whole[at];
        const char* escape = byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : byte == '\t' ? "\\t" : nullptr;
        const bool marked = byte == '"' || byte == '/' || byte == '\\';
        if (!escape && !marked && static_cast<uint8_t>(byte) >= 0x20) continue;

        out.append(whole.substr(run, at - run));
        run = at + 1;
        if (escape) {
            out.append(escape);
        } else if (marked) {
            out.append('\\');
            out.append(byte);
        } else {
            out.printf("\\u%04X", static_cast<uint32_t>(byte));
        }
    }
    out.append(whole.substr(run, at - run));
    out.append('"');
    VORN_TRY(out.result());
    return vorn_strbuf_append_n(buffer, out.view().data(), out.view().size(), nullptr);
}
