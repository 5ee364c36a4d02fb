// Serialized locales: a header line of the locale's names, then its lists as list XML, the whole encoded as the
// serialized texts of the library are. Stored texts rely on this layout:
//
//   MERVO_LOCALE|1.0|MUSIC|DEFAULT|DEFAULT|eng\n<LIST_SET><LIST ...>...</LIST>...</LIST_SET><CORR_SET></CORR_SET>
#include <algorithm>
#include <string_view>

#include "listmgr/api/frame.h"
#include "listmgr/correlates/correlates.h"
#include "listmgr/listmgr.h"
#include "listmgr/locales/locale.h"
#include "lists/lists.h"
#include "manager/interfaces/serialization.h"
#include "runtime/text/ascii.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_locales_text");

namespace {

constexpr std::string_view prefix = "MERVO_LOCALE|1.0|";
constexpr std::string_view default_field = "DEFAULT";
constexpr std::string_view list_set = "<LIST_SET>";
constexpr std::string_view list_set_end = "</LIST_SET>";
constexpr std::string_view corr_set = "<CORR_SET>";
constexpr std::string_view corr_set_end = "</CORR_SET>";
// The header line ends within this many bytes.
constexpr size_t header_limit = 75;

constexpr vorn_result invalid_format = vorn::failure(vorn::Package::manager, vorn::Message::invalid_format);

// The service name of a key that the locale has; "DEFAULT" for none.
vorn_result field_of(const char* key, const char** field) {
    if (!key) {
        *field = default_field.data();
        return vorn::ok;
    }
    return _sdkmgr_locale_name_get(key, field);
}

// The list as list XML with its related lists at every level, appended.
vorn_result append_list(vorn::TextBuilder<>& text, void* list) {
    vorn::Block<char> rendered;
    VORN_TRY(sdkmgr::list_api::lists().list_render(list, 0, sdkmgr::lists::render_related, rendered.out()));
    if (rendered) text.append(rendered.get());
    return vorn::ok;
}

// The fields of the header line, in their order.
enum HeaderField : uint32_t { group_field, region_field, descriptor_field, language_field, field_count };

struct Header {
    std::string_view fields[field_count];
    uint32_t count = 0;
};

// The fields after the prefix, split at "|"; empty fields do not count.
Header split(std::string_view line) {
    Header header;
    while (!line.empty() && header.count < field_count) {
        const size_t bar = line.find('|');
        const std::string_view field = line.substr(0, bar);
        if (!field.empty()) header.fields[header.count++] = field;
        if (bar == std::string_view::npos) break;
        line.remove_prefix(bar + 1);
    }
    return header;
}

// The key that a field names, as a constant of the name table; NULL for a name it does not hold.
const char* key_of(std::string_view field) {
    char name[header_limit + 1] = {};
    field.copy(name, std::min(field.size(), header_limit));
    const char* partner = nullptr;
    return _sdkmgr_locale_name_get(name, &partner) == vorn::ok ? partner : nullptr;
}

void warn(const char* format, const Header& header) {
    char parts[field_count][header_limit + 1] = {};
    for (uint32_t at = 0; at < header.count; ++at) {
        header.fields[at].copy(parts[at], std::min(header.fields[at].size(), header_limit));
    }
    VORN_LOG(warning, format, parts[group_field], parts[region_field], parts[descriptor_field], parts[language_field]);
}

// What a text loads into the engine, whose registry then answers the locale's load; the handles are released when the
// locale holds its own.
struct LoadedLists {
    vorn::Vector<vorn_list_handle> handles;
    vorn::Vector<vorn_correlates_handle> correlates;
    ~LoadedLists() {
        while (!handles.empty()) vorn_lists_handle_release(handles.take_at(0));
        while (!correlates.empty()) _sdkmgr_lists_correlates_handle_free(correlates.take_at(0));
    }
};

// The part between a set's tags, as a text of its own.
vorn_result part_of(std::string_view body, std::string_view open, std::string_view close, vorn::Block<char>& part) {
    if (body.starts_with(open)) body.remove_prefix(open.size());
    if (const size_t end = body.rfind(close); end != std::string_view::npos) body = body.substr(0, end);
    if (body.empty()) return vorn::ok;
    part.reset(static_cast<char*>(vorn_memory_alloc(body.size() + 1)));
    if (!part) return VORN_FAIL(out_of_memory);
    body.copy(part.get(), body.size());
    part.get()[body.size()] = '\0';
    return vorn::ok;
}

vorn_result load_sets(std::string_view lists, std::string_view correlates, LoadedLists& loaded) {
    vorn::Block<char> text;
    VORN_TRY(part_of(lists, list_set, list_set_end, text));
    if (text) {
        const vorn_result result = _sdkmgr_lists_text_load(text.get(), &loaded.handles);
        if (result != vorn::ok && !vorn_not_found(result)) return result;
    }
    text.reset();
    VORN_TRY(part_of(correlates, corr_set, corr_set_end, text));
    if (text) {
        const vorn_result result = _sdkmgr_lists_correlates_text_load(text.get(), &loaded.correlates);
        if (result != vorn::ok && !vorn_not_found(result)) return result;
    }
    return vorn::ok;
}

}  // namespace

vorn_result _sdkmgr_locale_to_text(const sdkmgr_locale* locale, char** out) {
    if (!locale || !out) return VORN_FAIL(invalid_argument);
    const char* group = nullptr;
    const char* region = nullptr;
    const char* descriptor = nullptr;
    VORN_TRY(field_of(locale->group.get(), &group));
    VORN_TRY(field_of(locale->region.get(), &region));
    VORN_TRY(field_of(locale->descriptor.get(), &descriptor));

    vorn::TextBuilder<> text;
    text.append(prefix);
    text.printf("%s|%s|%s|%s\n", group, region, descriptor, locale->language ? locale->language.get() : "eng");
    text.append(list_set);
    for (uint32_t at = 0; at < locale->count; ++at) {
        if (_sdkmgr_locale_member_is_list(locale->members[at])) {
            VORN_TRY(append_list(text, locale->members[at]));
        }
    }
    text.append(list_set_end);
    text.append(corr_set);
    for (uint32_t at = 0; at < locale->count; ++at) {
        if (_sdkmgr_locale_member_is_list(locale->members[at])) continue;
        vorn::Block<char> rendered;
        VORN_TRY(_sdkmgr_lists_correlates_render_text(locale->members[at], 0, rendered.out()));
        if (rendered) text.append(rendered.get());
    }
    text.append(corr_set_end);
    VORN_TRY(text.result());
    return _sdkmgr_serialization_encode_string(text.c_str(), out);
}

vorn_result _sdkmgr_locale_from_text(const char* serialized, sdkmgr_locale** out) {
    if (vorn_string_is_empty(serialized) || !out) return VORN_FAIL(invalid_argument);
    vorn::Block<char> decoded;
    VORN_TRY(_sdkmgr_serialization_decode_string(serialized, decoded.out()));
    const std::string_view plain(decoded.get());

    const size_t newline = plain.find('\n');
    if (!plain.starts_with(prefix) || newline == std::string_view::npos || newline == 0 || newline > header_limit) {
        VORN_LOG(warning, "Serialized locale has invalid or unsupported format");
        return VORN_REPORT(invalid_format);
    }
    const Header header = split(plain.substr(prefix.size(), newline - prefix.size()));
    if (header.count < field_count) {
        warn("Serialized locale is missing info. %s|%s|%s|%s", header);
        return VORN_REPORT(invalid_format);
    }
    const auto optional_key = [](std::string_view field, const char** key) {
        *key = nullptr;
        if (vorn::equal_ignoring_ascii_case(field, default_field)) {
            return true;
        }
        *key = key_of(field);
        return *key != nullptr;
    };
    const char* group = key_of(header.fields[group_field]);
    const char* region = nullptr;
    const char* descriptor = nullptr;
    const char* language = key_of(header.fields[language_field]);
    if (!group || !optional_key(header.fields[region_field], &region) ||
        !optional_key(header.fields[descriptor_field], &descriptor) || !language) {
        warn("Serialized locale has invalid info. %s|%s|%s|%s", header);
        return VORN_REPORT(invalid_format);
    }
    if (!_sdkmgr_locale_group_get(group)) {
        warn("Serialized locale has unknown group. %s|%s|%s|%s", header);
        return VORN_REPORT(invalid_format);
    }

    std::string_view body = plain.substr(newline + 1);
    std::string_view correlates;
    if (const size_t at = body.find(corr_set); at != std::string_view::npos) {
        correlates = body.substr(at);
        body = body.substr(0, at);
    }
    LoadedLists loaded;
    VORN_TRY(load_sets(body, correlates, loaded));
    return _sdkmgr_locale_lists_load(group, language, region, descriptor, nullptr, nullptr, nullptr, out);
}
