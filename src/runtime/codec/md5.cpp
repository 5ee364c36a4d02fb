#include "runtime/codec/md5.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "runtime/codec/hex.h"
#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "runtime/io/stream.h"
#include "runtime/text/string.h"

VORN_SOURCE(md5, "vorn_md5");

namespace {

constexpr vorn::Step steps[] = {vorn::steps::memory, vorn::steps::string};
constinit vorn::CountedStart package{steps, vorn_source.name};

using State = decltype(vorn_md5_context::state);

constexpr State start_state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
constexpr size_t block_size = sizeof(vorn_md5_context::block);
constexpr size_t hex_digits = sizeof(vorn_md5_context::hex) - 1;
constexpr std::endian word_order = std::endian::little;

// The whole part of 2^32 * |sin(step + 1)|.
// clang-format off
constexpr uint32_t sines[] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};
// clang-format on

// The 16 steps of a round take the block's words from `first_word` on, `stride` apart, and the rotations in turn.
struct Round {
    size_t first_word;
    size_t stride;
    int rotations[4];
};

constexpr Round rounds[] = {
    {0, 1, {7, 12, 17, 22}},
    {1, 5, {5, 9, 14, 20}},
    {5, 3, {4, 11, 16, 23}},
    {0, 7, {6, 10, 15, 21}},
};

// F, G, H and I of the RFC. The first two are in forms that need `b`, the word that was changed last, later.
constexpr uint32_t mix(size_t round, uint32_t b, uint32_t c, uint32_t d) {
    switch (round) {
        case 0: return d ^ (b & (c ^ d));
        case 1: return (c & ~d) + (b & d);
        case 2: return b ^ c ^ d;
        default: return c ^ (b | ~d);
    }
}

template <size_t step>
void run_step(State& state, const uint8_t* block) {
    constexpr Round round = rounds[step / 16];
    constexpr size_t word_offset = (round.first_word + round.stride * step) % 16 * sizeof(uint32_t);

    const auto [a, b, c, d] = state;
    const uint32_t sum =
        a + sines[step] + vorn::load<uint32_t>(block + word_offset, word_order) + mix(step / 16, b, c, d);
    state = {d, b + std::rotl(sum, round.rotations[step % 4]), b, c};
}

// The steps are spelled out at compile time, which makes every table entry a constant.
template <size_t... step>
State run_steps(State state, const uint8_t* block, std::index_sequence<step...>) {
    (run_step<step>(state, block), ...);
    return state;
}

void digest_block(State& state, const uint8_t* block) {
    const State mixed = run_steps(state, block, std::make_index_sequence<std::size(sines)>());
    for (size_t index = 0; index < state.size(); ++index) state[index] += mixed[index];
}

void feed(vorn_md5_context& context, vorn::Bytes bytes) {
    while (!bytes.empty()) {
        const size_t held = context.bytes_fed % block_size;
        const vorn::Bytes piece = bytes.first(std::min(bytes.size(), block_size - held));
        if (piece.size() == block_size) {
            digest_block(context.state, piece.data());
        } else {
            std::ranges::copy(piece, context.block.begin() + held);
            if (held + piece.size() == block_size) digest_block(context.state, context.block.data());
        }
        context.bytes_fed += piece.size();
        bytes = bytes.subspan(piece.size());
    }
}

// The context of a digesting stream.
struct Tap {
    vorn_md5_context* digest = nullptr;
    vorn::Ref<vorn_stream_record> source;
};

vorn_result read_through(void* context, void* buffer, uint64_t capacity, uint64_t* read) {
    const Tap& tap = *static_cast<Tap*>(context);
    VORN_TRY(vorn_stream_read(tap.source.get(), buffer, capacity, read));
    return vorn_md5_update(tap.digest, buffer, *read);
}

vorn_result write_through(void* context, const void* data, uint64_t n, uint64_t* written) {
    const Tap& tap = *static_cast<Tap*>(context);
    VORN_TRY(vorn_stream_write(tap.source.get(), data, n, written));
    return vorn_md5_update(tap.digest, data, std::min(n, *written));
}

constexpr vorn_stream_callbacks tap_callbacks{
    .read = read_through,
    .write = write_through,
    .reset = [](void* tap) { return vorn_md5_init(static_cast<Tap*>(tap)->digest); },
    .close = [](void* tap) { vorn::destroy(static_cast<Tap*>(tap)); },
};

constexpr uint64_t tap_buffer_size = 128;

}  // namespace

vorn_result vorn_md5_initialize() { return package.initialize(); }
vorn_result vorn_md5_shutdown() { return package.shutdown(); }

vorn_result vorn_md5_init(vorn_md5_context* context) {
    if (!context) return VORN_FAIL(invalid_argument);
    *context = {.state = start_state};
    return vorn::ok;
}

vorn_result vorn_md5_update(vorn_md5_context* context, const void* data, uint64_t n) {
    if (!context || (!data && n != 0)) return VORN_FAIL(invalid_argument);
    feed(*context, vorn::bytes_of(data, n));
    return vorn::ok;
}

vorn_result vorn_md5_final(vorn_md5_context* context) {
    if (!context) return VORN_FAIL(invalid_argument);

    static constexpr uint8_t padding[block_size] = {0x80};
    uint8_t bit_count[sizeof(uint64_t)];
    vorn::store<uint64_t>(bit_count, context->bytes_fed * 8, word_order);
    feed(*context, {padding, block_size - (context->bytes_fed + sizeof bit_count) % block_size});
    feed(*context, bit_count);

    for (size_t word = 0; word < context->state.size(); ++word) {
        vorn::store<uint32_t>(&context->digest[word * sizeof(uint32_t)], context->state[word], word_order);
    }
    for (size_t byte = 0; byte < context->digest.size(); ++byte) {
        vorn::write_hex({&context->hex[2 * byte], 2}, context->digest[byte], vorn::lower_hex_digits);
    }
    context->hex[hex_digits] = '\0';
    return vorn::ok;
}

vorn_md5_context vorn::md5_of(std::initializer_list<Bytes> runs) {
    vorn_md5_context context{.state = start_state};
    for (const Bytes run : runs) feed(context, run);
    vorn_md5_final(&context);
    return context;
}

vorn_result vorn_md5_stream_create(vorn_stream_record* source, vorn_stream_record** stream, vorn_md5_context* context) {
    if (!source || !stream) return VORN_FAIL(invalid_argument);
    VORN_TRY(vorn_md5_init(context));

    auto tap = vorn::create<Tap>(context);
    if (!tap) return VORN_FAIL(out_of_memory);
    VORN_TRY(vorn_stream_addref(source));
    tap->source.reset(source);

    const vorn_result created = vorn_stream_create(stream, tap_buffer_size, &tap_callbacks, tap.get());
    if (vorn::message_of(created) == vorn::Message::out_of_memory) return VORN_FAIL(out_of_memory);
    VORN_TRY(created);
    static_cast<void>(tap.take());
    return vorn::ok;
}

bool vorn_md5_is_hex_digest(const char* text) {
    std::string_view digits = vorn::view_of(text);
    while (!digits.empty() && vorn::is_blank_or_control(digits.front())) digits.remove_prefix(1);
    while (!digits.empty() && vorn::is_blank_or_control(digits.back())) digits.remove_suffix(1);
    return !digits.empty() && digits.size() <= hex_digits && std::ranges::all_of(digits, vorn_string_is_xdigit);
}
