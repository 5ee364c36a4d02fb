/*
 * Builds the quoted string in a local builder, copying stretches that need no change in one piece,
 * and hands it to the caller's buffer in a single append, reached only when the building
 * succeeded.
 */
#include "kmo/render/json_text.h"

#include "runtime/text/format.h"
#include "runtime/text/string.h"
#include "runtime/text/well_formed.h"

VORN_SOURCE(manager, "sdkmgr_kmo_render");

vorn_result _sdkmgr_kmo_render_json_string(vorn_string_buffer* buffer, const char* text) {
    if (!buffer) return VORN_FAIL(invalid_argument);

    vorn::TextBuilder<256> out;
    out.append('"');
    const std::string_view whole = vorn::view_of(text);
    // `run` is the start of the stretch not yet copied, `at` the byte in hand. For `a/b` the slash
    // at 1 flushes `a`, adds `\/` and moves both to 2; the `b` follows after the loop.
    uint64_t run = 0, at = 0;
    while (at < whole.size()) {
        const auto byte = static_cast<uint8_t>(whole[at]);
        uint64_t length = 1;
        if (byte >= 0x80) {
            const vorn::utf8::Sequence sequence = vorn::utf8::first_sequence(whole.substr(at));
            length = sequence.length;
            if (sequence.well_formed && !vorn::utf8::is_noncharacter_of_xml(sequence.code_point)) {
                at += length;
                continue;
            }
        } else if (byte >= 0x20 && byte != '"' && byte != '/' && byte != '\\') {
            ++at;
            continue;
        }

        out.append(whole.substr(run, at - run));
        if (byte >= 0x80) {
            out.append(vorn::utf8::replacement_character);
        } else if (const char* escape = byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : byte == '\t' ? "\\t" : nullptr) {
            out.append(escape);
        } else if (byte >= 0x20) {
            out.append('\\');
            out.append(static_cast<char>(byte));
        } else {
            out.printf("\\u%04X", static_cast<uint32_t>(byte));
        }
        at += length;
        run = at;
    }
    out.append(whole.substr(run));
    out.append('"');
    VORN_TRY(out.result());
    return vorn_strbuf_append_n(buffer, out.view().data(), out.view().size(), nullptr);
}
