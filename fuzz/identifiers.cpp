// The input as every kind of identifier text and as Base64. What a reader accepts must survive being written again.
#include "runtime/codec/identifiers.h"

#include <cstring>
#include <string>

#include "runtime/codec/base64.h"
#include "runtime/codec/md5.h"
#include "runtime/core/small_packages.h"
#include "runtime/text/string.h"
#include "support/output.h"
#include "support/target.h"

namespace {

using Text = vorn::Block<char>;

void check_vxuid(const char* text) {
    uint32_t value = 0;
    uint32_t type = 0;
    if (vorn_vxuid_parse(text, &value, &type) != vorn::ok) return;

    char again[vorn::vxuid_size];
    FUZZ_CHECK(vorn_vxuid_render(value, text + 2, type, again, sizeof again) == vorn::ok);
    // The first digit loses its two high bits.
    FUZZ_CHECK(vorn_string_equal(again + 1, std::string(text + 1, 15).c_str(), true));
}

void check_lettered(const char* tui, const char* tag) {
    Text text;
    if (vorn_tagid_encode(tui, tag, text.out()) != vorn::ok) return;

    Text first;
    Text second;
    const bool decoded = vorn_tagid_decode(text.get(), first.out(), second.out()) == vorn::ok;
    FUZZ_CHECK(decoded == (std::strspn(tag, "0123456789abcdefABCDEF") == std::strlen(tag)));
    if (decoded) FUZZ_CHECK(std::strcmp(first.get(), tui) == 0 && std::strcmp(second.get(), tag) == 0);
}

void check_tag_ids(const char* text) {
    Text tui;
    Text tag;
    if (vorn_tagid_decode(text, tui.out(), tag.out()) == vorn::ok) check_lettered(tui.get(), tag.get());
    if (vorn_tagid_split(text, nullptr, tui.out(), tag.out()) == vorn::ok) {
        FUZZ_CHECK(std::strchr(text, '+') + 1 == std::string(tag.get()) + "+" + tui.get());
        check_lettered(tui.get(), tag.get());
    }
}

support::Output from_base64(std::string_view text, bool terminate) {
    return support::output_of([&](void** data, uint64_t* size) {
        return vorn_base64_decode(text.data(), text.size(), data, size, terminate);
    });
}

void check_base64(std::string_view input) {
    // Blanks change nothing but the length.
    const std::string text(input);
    FUZZ_CHECK(from_base64(input, true) == from_base64(text + " ", true));

    Text encoded;
    uint64_t size = 0;
    FUZZ_CHECK(vorn_base64_encode(input.data(), input.size(), encoded.out(), &size, false) == vorn::ok);
    FUZZ_CHECK(from_base64({encoded.get(), size}, false) == support::Output{.bytes = text});
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::utils) {
    // A block of exactly the text's size, so that the address sanitizer sees a read behind the NUL.
    const Text text(vorn_string_dup(std::string(input).c_str()));
    check_vxuid(text.get());
    check_tag_ids(text.get());
    vorn_md5_is_hex_digest(text.get());
    if (!input.empty()) check_base64(input);
}
