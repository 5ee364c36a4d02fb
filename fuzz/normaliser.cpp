// The input as a UTF-16 text, after two bytes of options, and as UTF-8. A normal form is not empty, and has no run of
// equal units when the options collapse them, unless nothing was left of the text and it came back as it was.
#include <cstring>
#include <string>

#include "lists/normaliser/list_text.h"
#include "lists/normaliser/textcorr.h"
#include "runtime/text/string.h"
#include "support/target.h"

namespace {

namespace normaliser = vorn::lists::normaliser;

void check_normal_form(const std::u16string& text, const char16_t* normal, uint32_t mask) {
    const std::u16string_view form(normal);
    if (form == text) return;
    FUZZ_CHECK(!form.empty());
    if (mask & normaliser::option::collapse_repeats) {
        for (size_t i = 1; i < form.size(); ++i) FUZZ_CHECK(form[i] != form[i - 1]);
    }
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::memory, vorn::steps::string) {
    if (input.size() < 2) return;
    const auto mask =
        static_cast<uint32_t>(static_cast<uint8_t>(input[0]) == 0xFF
                                  ? normaliser::option::all
                                  : static_cast<uint8_t>(input[0]) << 1 | static_cast<uint8_t>(input[1]) << 9);
    const uint64_t mode = static_cast<uint8_t>(input[1]) & 1;
    const std::string_view body = input.substr(2);

    std::u16string text(body.size() / 2, u'\0');
    std::memcpy(text.data(), body.data(), text.size() * 2);
    text.resize(std::u16string_view(text.c_str()).size());
    char16_t* normal = nullptr;
    FUZZ_CHECK(vorn_textcorr_normalize(text.c_str(), &normal, nullptr, mask, mode) == 0);
    check_normal_form(text, normal, mask);
    vorn_memory_free(normal);

    const std::string utf8(body.substr(0, body.find('\0')));
    char* normal_utf8 = nullptr;
    const vorn_result result = vorn_lists_text_normalize(utf8.c_str(), &normal_utf8);
    FUZZ_CHECK(result == 0 || vorn_failed(result));
    FUZZ_CHECK((result == 0) == (normal_utf8 != nullptr));
    vorn_memory_free(normal_utf8);
}
