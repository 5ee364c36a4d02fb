#include "runtime/codec/base64.h"

#include <array>
#include <string_view>

#include "runtime/core/bytes.h"
#include "runtime/core/guards.h"
#include "runtime/text/ascii.h"

VORN_SOURCE(utility, "vorn_base64");

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char padding = '=';

constexpr uint32_t bits_per_symbol = 6;
constexpr uint32_t bytes_per_group = 3;
constexpr uint32_t symbols_per_group = 4;

constexpr uint8_t no_symbol = 0xFF;

constexpr auto symbol_of = [] {
    std::array<uint8_t, 256> table{};
    table.fill(no_symbol);
    for (size_t symbol = 0; symbol < alphabet.size(); ++symbol) {
        table[static_cast<uint8_t>(alphabet[symbol])] = static_cast<uint8_t>(symbol);
    }
    table['-'] = table['+'];
    table['_'] = table['/'];
    return table;
}();

// Writes the four characters of one to three bytes, and answers the place behind them.
char* write_symbols(vorn::Bytes group, char* out) {
    uint32_t bits = 0;
    for (uint32_t byte = 0; byte < bytes_per_group; ++byte) bits = bits << 8 | (byte < group.size() ? group[byte] : 0U);
    for (uint32_t symbol = 0; symbol < symbols_per_group; ++symbol) {
        const uint32_t shift = bits_per_symbol * (symbols_per_group - 1 - symbol);
        *out++ = symbol <= group.size() ? alphabet[(bits >> shift) % alphabet.size()] : padding;
    }
    return out;
}

// Writes the whole bytes that the last `symbols` symbols in `bits` make, and answers the place behind them.
uint8_t* write_bytes(uint32_t bits, uint32_t symbols, uint8_t* out) {
    for (uint32_t left = symbols * bits_per_symbol; left >= 8; left -= 8)
        *out++ = static_cast<uint8_t>(bits >> (left - 8));
    return out;
}

}  // namespace

vorn_result vorn_base64_encode(const void* data, uint64_t size, char** text, uint64_t* text_size, bool terminate) {
    if (!data || size == 0 || !text || !text_size) return VORN_FAIL(invalid_argument);

    uint64_t room = 0;
    VORN_TRY(vorn_base64_encoded_size(size, &room, terminate));
    auto encoded = vorn::allocate<char>(room);
    if (!encoded) return VORN_FAIL(out_of_memory);

    char* out = encoded.get();
    vorn::Bytes rest = vorn::bytes_of(data, size);
    for (; rest.size() >= bytes_per_group; rest = rest.subspan(bytes_per_group)) {
        out = write_symbols(rest.first(bytes_per_group), out);
    }
    if (!rest.empty()) out = write_symbols(rest, out);
    if (terminate) *out++ = '\0';

    *text_size = static_cast<uint64_t>(out - encoded.get());
    *text = encoded.take();
    return vorn::ok;
}

vorn_result vorn_base64_decode(const char* text, uint64_t length, void** data, uint64_t* size, bool terminate) {
    if (!text || length == 0 || !data || !size) return VORN_FAIL(invalid_argument);

    // One group more holds the at most two bytes of an unfinished one, and the NUL.
    auto decoded = vorn::allocate<uint8_t>((length / symbols_per_group + 1) * bytes_per_group);
    if (!decoded) return VORN_FAIL(out_of_memory);

    uint8_t* out = decoded.get();
    uint32_t bits = 0;
    uint32_t symbols = 0;
    for (const char character : std::string_view(text, length)) {
        const uint8_t symbol = symbol_of[static_cast<uint8_t>(character)];
        if (symbol == no_symbol) {
            if (vorn::is_blank_or_control(character)) continue;
            if (character == padding && symbols >= 2) break;
            return VORN_FAIL(invalid_format);
        }
        bits = bits << bits_per_symbol | symbol;
        if (++symbols == symbols_per_group) {
            out = write_bytes(bits, symbols_per_group, out);
            symbols = 0;
        }
    }
    out = write_bytes(bits, symbols, out);
    if (terminate) *out++ = 0;

    *size = static_cast<uint64_t>(out - decoded.get());
    *data = decoded.take();
    return vorn::ok;
}

vorn_result vorn_base64_encoded_size(uint64_t n, uint64_t* size, bool terminate) {
    // The last group lacks at most this many bytes.
    constexpr uint64_t filled_up = bytes_per_group - 1;
    if (!size || n > UINT64_MAX / symbols_per_group - filled_up) return VORN_FAIL(invalid_argument);
    *size = (n + filled_up) * symbols_per_group / bytes_per_group + (terminate ? 1 : 0);
    return vorn::ok;
}

vorn_result vorn_base64_free(void* block) { return vorn_memory_free(block); }
