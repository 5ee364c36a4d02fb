#include "manager/users/fields.h"

#include <cstring>

#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_api_user");

namespace sdkmgr::user_fields {

bool name_fits(const char* name) { return !vorn_string_is_empty(name) && !std::strpbrk(name, ",="); }

bool value_fits(const char* value) { return !value || !std::strchr(value, ','); }

void render(const vorn::StringMap& fields, vorn::TextBuilder<>& text) {
    bool first = true;
    for (const auto [name, value] : fields) {
        if (!first) text.append(',');
        first = false;
        text.append(vorn::view_of(name));
        if (value) {
            text.append('=');
            text.append(vorn::view_of(value));
        }
    }
}

vorn_result parse(char* text, vorn::StringMap& fields) {
    char* cursor = nullptr;
    for (char* piece = vorn_string_tokenize(text, ",", &cursor, nullptr); piece;
         piece = vorn_string_tokenize(nullptr, ",", &cursor, nullptr)) {
        char* value = std::strchr(piece, '=');
        if (value) *value++ = '\0';
        if (*piece) VORN_TRY(fields.insert(piece, value));
    }
    return vorn::ok;
}

}  // namespace sdkmgr::user_fields
