#include "listmgr/query.h"

#include <cstring>
#include <string_view>

#include "listmgr/list.h"
#include "lists/catalog/front.h"
#include "lists/lists.h"
#include "manager/errors/errors.h"
#include "manager/interfaces/iostream.h"
#include "manager/registry/registry.h"
#include "mervo/lookup.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"
#include "service/query/query.h"

VORN_SOURCE(manager, "sdkmgr_impl_lists_storage");

namespace {

constexpr uint32_t lookup_capabilities = 5;
constexpr const char* list_type = "mervo_lookup_type_list";
constexpr const char* opening = "<RESPONSES>";

// ---- The composite stream ----

// One part of the answer: bytes read ahead (the opening, or the head of a RESPONSE whose CODE was read), then the
// rest of its I/O stream.
struct Part {
    vorn::Block<char> head;
    uint64_t head_size = 0;
    uint64_t head_at = 0;
    mervo_iostream_handle stream = nullptr;

    ~Part() { _sdkmgr_iostream_release(stream); }
};

struct ResponseStream {
    vorn::Vector<vorn::Owned<Part>> parts;
    uint32_t current = 0;
};

mervo_result composite_read(void* data, void* buffer, uint64_t size, uint64_t* count) {
    auto& whole = *static_cast<ResponseStream*>(data);
    auto* into = static_cast<char*>(buffer);
    uint64_t done = 0;
    while (done < size && whole.current < whole.parts.size()) {
        Part& part = *whole.parts.at(whole.current);
        if (part.head_at < part.head_size) {
            const uint64_t take = std::min(size - done, part.head_size - part.head_at);
            std::memcpy(into + done, part.head.get() + part.head_at, take);
            part.head_at += take;
            done += take;
            continue;
        }
        uint64_t read = 0;
        const vorn_result result =
            part.stream ? _sdkmgr_iostream_read(part.stream, into + done, size - done, &read) : vorn::ok;
        done += read;
        // A part ends with its data; a short read of data goes on with the same part.
        if (vorn_end_of_data(result) || (result == vorn::ok && read == 0)) {
            ++whole.current;
            continue;
        }
        if (result != vorn::ok) {
            *count = done;
            return result;
        }
    }
    *count = done;
    return vorn::ok;
}

mervo_result composite_reset(void* data) {
    auto& whole = *static_cast<ResponseStream*>(data);
    for (Part* part : whole.parts) {
        part->head_at = 0;
        if (part->stream) VORN_TRY(_sdkmgr_iostream_reset(part->stream));
    }
    whole.current = 0;
    return vorn::ok;
}

mervo_result composite_release(void* data) {
    vorn::destroy(static_cast<ResponseStream*>(data));
    return vorn::ok;
}

constexpr sdkmgr_iostream_callbacks composite_callbacks{
    .reserved = nullptr,
    .read = composite_read,
    .write = nullptr,
    .reset = composite_reset,
    .release = composite_release,
};

// ---- A RESPONSE's own code ----

// How far into a RESPONSE its start tag is looked for.
constexpr uint64_t head_limit = 1024;

// Reads the head of a response up to the end of its RESPONSE start tag and takes its CODE; 0 when it has none.
vorn_result read_code(Part& part, uint32_t* code) {
    *code = 0;
    part.head = vorn::allocate<char>(head_limit + 1);
    if (!part.head) return VORN_FAIL(out_of_memory);
    char* head = part.head.get();
    while (part.head_size < head_limit) {
        uint64_t read = 0;
        const vorn_result result = _sdkmgr_iostream_read(part.stream, head + part.head_size, 1, &read);
        if (vorn_end_of_data(result) || (result == vorn::ok && read == 0)) break;
        VORN_TRY(result);
        part.head_size += read;
        head[part.head_size] = 0;
        const char* tag = std::strstr(head, "<RESPONSE");
        if (tag && std::strchr(tag, '>')) break;
    }
    head[part.head_size] = 0;
    const char* tag = std::strstr(head, "<RESPONSE");
    const char* end = tag ? std::strchr(tag, '>') : nullptr;
    if (!tag || !end) return vorn::ok;
    const std::string_view start(tag, static_cast<size_t>(end - tag));
    const size_t at = start.find("CODE=\"");
    if (at == std::string_view::npos) return vorn::ok;
    uint32_t value = 0;
    for (size_t digit = at + 6; digit < start.size() && start[digit] >= '0' && start[digit] <= '9'; ++digit) {
        value = value * 10 + static_cast<uint32_t>(start[digit] - '0');
    }
    *code = value;
    return vorn::ok;
}

// ---- The look-up ----

struct LookupGuard {
    mervo_lookup_interface* lookups = nullptr;
    mervo_lookup_handle lookup = nullptr;

    ~LookupGuard() {
        if (lookup && lookups) lookups->release_lookup(lookup);
        if (lookups) lookups->release(lookups);
    }
};

// The next blank-separated word of `rest`, or an empty view.
std::string_view next_word(std::string_view& rest) {
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
    const std::string_view word = rest.substr(0, rest.find(' '));
    rest.remove_prefix(word.size());
    return word;
}

vorn_result copy_of(std::string_view word, vorn::Block<char>& copy) {
    copy.reset(vorn_string_dup_n(word.data(), word.size()));
    return copy ? vorn::ok : VORN_FAIL(out_of_memory);
}

vorn_result add_requests(const mervo_lookup_interface& lookups, mervo_lookup_handle lookup, const char* names,
                         const char* revisions, const char* language, uint8_t check, uint32_t* count) {
    std::string_view name_rest(names), revision_rest(revisions ? revisions : "");
    char identifier[10] = {};
    for (std::string_view name = next_word(name_rest); !name.empty(); name = next_word(name_rest)) {
        vorn_string_snprintf(identifier, sizeof identifier, "LIST_%u", ++*count);
        vorn::Block<char> name_copy, revision_copy;
        VORN_TRY(copy_of(name, name_copy));
        const std::string_view revision = next_word(revision_rest);
        VORN_TRY(copy_of(revision.empty() ? std::string_view("0") : revision, revision_copy));
        VORN_TRY(lookups.request_add(lookup, list_type, identifier, "mgr", 0));
        if (!vorn_string_is_empty(language)) {
            VORN_TRY(lookups.request_option_set(lookup, identifier, "mervo_lookup_option_language", language));
        }
        VORN_TRY(lookups.request_data_set(lookup, identifier, "mervo_lookup_data_list_name", name_copy.get(), 1));
        VORN_TRY(lookups.request_data_set(lookup, identifier, "mervo_lookup_data_list_rev", revision_copy.get(), 1));
        if (check) VORN_TRY(lookups.request_data_set(lookup, identifier, "mervo_lookup_data_list_item_id", "0", 1));
    }
    if (*count == 0) return VORN_FAIL(invalid_argument);
    // Cache usage applies to the whole look-up: no answer comes from the query cache, and none is stored.
    return lookups.request_option_set(lookup, identifier, "mervo_lookup_option_cache_usage",
                                      "mervo_lookup_option_value_nocache");
}

// A response's CODE of class 3 or 4 (server and client errors) fails the query.
vorn_result code_result(uint32_t code) {
    const uint32_t code_class = code / 10000;
    if (code_class != 3 && code_class != 4) return vorn::ok;
    uint32_t result = 0;
    vorn_yelt_response_code_to_error(code, &result);
    return VORN_REPORT(result);
}

vorn_result run_query(const char* names, const char* revisions, const char* language, uint8_t check,
                      sdkmgr_list_status_record* status, mervo_iostream_handle* out, uint8_t* newer) {
    if (!out || !status || vorn_string_is_empty(names)) return VORN_FAIL(invalid_argument);
    LookupGuard guard;
    void* found = nullptr;
    VORN_TRY(_sdkmgr_interfaces_query(MERVO_LOOKUP_INTERFACE, lookup_capabilities, 0, &found));
    guard.lookups = static_cast<mervo_lookup_interface*>(found);
    const mervo_lookup_interface& lookups = *guard.lookups;
    VORN_TRY(lookups.create(guard.lookups, _sdkmgr_lists_query_status, status, &guard.lookup));
    uint32_t count = 0;
    VORN_TRY(add_requests(lookups, guard.lookup, names, revisions, language, check, &count));
    VORN_TRY(lookups.execute(guard.lookup, status->user, nullptr));

    vorn::Owned<ResponseStream> whole = vorn::create<ResponseStream>();
    if (!whole) return VORN_FAIL(out_of_memory);
    vorn::Owned<Part> first = vorn::create<Part>();
    if (!first || !(first->head = vorn::Block<char>(vorn_string_dup(opening)))) return VORN_FAIL(out_of_memory);
    first->head_size = std::strlen(opening);
    VORN_TRY(whole->parts.add(std::move(first)));
    vorn_result failed = vorn::ok;
    for (uint32_t n = 1; n <= count; ++n) {
        char identifier[10];
        vorn_string_snprintf(identifier, sizeof identifier, "LIST_%u", n);
        vorn::Owned<Part> part = vorn::create<Part>();
        if (!part) return VORN_FAIL(out_of_memory);
        VORN_TRY(lookups.result_stream_get(guard.lookup, identifier, &part->stream));
        uint32_t code = 0;
        VORN_TRY(read_code(*part, &code));
        if (code == 10000 && newer) *newer = 1;
        if (failed == vorn::ok) failed = code_result(code);
        VORN_TRY(whole->parts.add(std::move(part)));
    }
    VORN_TRY(failed);
    mervo_iostream_handle stream = nullptr;
    VORN_TRY(_sdkmgr_iostream_create(sdkmgr_no_owner(), whole.get(), &composite_callbacks, &stream));
    static_cast<void>(whole.take());
    *out = stream;
    return vorn::ok;
}

}  // namespace

vorn_result _sdkmgr_lists_query(const char* names, const char* revisions, const char* language, uint8_t check,
                                sdkmgr_list_status_record* status, mervo_iostream_handle* stream) {
    return run_query(names, revisions, language, check, status, stream, nullptr);
}

vorn_result _sdkmgr_lists_fetch(const char* names, const char* revision, const char* language,
                                sdkmgr_list_status_record* status, mervo_iostream_handle* stream) {
    return run_query(names, revision, language, 0, status, stream, nullptr);
}

vorn_result _sdkmgr_lists_query_check(const char* names, const char* revisions, const char* language,
                                      sdkmgr_list_status_record* status, uint8_t* newer) {
    if (!newer) return VORN_FAIL(invalid_argument);
    uint8_t found = 0;
    mervo_iostream_handle stream = nullptr;
    VORN_TRY(run_query(names, revisions, language, 1, status, &stream, &found));
    _sdkmgr_iostream_release(stream);
    *newer = found;
    return vorn::ok;
}

vorn_result _sdkmgr_lists_update_check(const sdkmgr_list* list, mervo_user_handle user,
                                       mervo_list_status_callback callback, void* data, uint8_t* newer) {
    if (!list || !newer) return VORN_FAIL(invalid_argument);
    uint32_t mode = 0;
    VORN_TRY(_sdkmgr_lists_lookup_mode_get(user, &mode));
    uint32_t revision = 0;
    const char* name = nullptr;
    const char* code = nullptr;
    const char* legacy = nullptr;
    VORN_TRY(vorn_lists_get_revision(list->handle, &revision));
    VORN_TRY(vorn_lists_get_name(list->handle, &name));
    VORN_TRY(vorn_lists_get_language(list->handle, &code));
    VORN_TRY(vorn_lists_legacy_language_get(code, &legacy));
    char revision_text[11];
    vorn_string_snprintf(revision_text, sizeof revision_text, "%u", revision);
    sdkmgr_list_status_record status{.callback = callback, .data = data, .user = user};
    return _sdkmgr_lists_query_check(name, revision_text, legacy, &status, newer);
}

vorn_result _sdkmgr_lists_query_status(void* data, const void* lookup_status, uint8_t* abort) {
    auto* record = static_cast<sdkmgr_list_status_record*>(data);
    if (!record || !lookup_status || !abort) return vorn::ok;
    const auto& event = *static_cast<const mervo_lookup_status*>(lookup_status);
    uint32_t mapped = 0;
    switch (event.status) {
        case MERVO_LOOKUP_STATUS_CONNECTING: mapped = MERVO_LIST_STATUS_CONNECTING; break;
        case MERVO_LOOKUP_STATUS_SENDING:
            if (event.size < sizeof(mervo_lookup_status_progress)) return vorn::ok;
            record->bytes_sent += static_cast<const mervo_lookup_status_progress*>(lookup_status)->step_bytes;
            mapped = MERVO_LIST_STATUS_SENDING;
            break;
        case MERVO_LOOKUP_STATUS_RECEIVING:
            if (event.size < sizeof(mervo_lookup_status_progress)) return vorn::ok;
            record->bytes_received += static_cast<const mervo_lookup_status_progress*>(lookup_status)->step_bytes;
            mapped = MERVO_LIST_STATUS_RECEIVING;
            break;
        case MERVO_LOOKUP_STATUS_DISCONNECTED: mapped = MERVO_LIST_STATUS_DISCONNECTED; break;
        case MERVO_LOOKUP_STATUS_ERROR: {
            if (event.size < sizeof(mervo_lookup_status_error)) return vorn::ok;
            const auto& error = *static_cast<const mervo_lookup_status_error*>(lookup_status);
            _sdkmgr_errorinfo_set(error.code, error.code, nullptr, error.message);
            mapped = MERVO_LIST_STATUS_ERROR;
            break;
        }
        default: return vorn::ok;
    }
    if (record->callback) {
        record->callback(record->data, mapped, record->percent, record->bytes_sent, record->bytes_received, abort);
    }
    if (*abort == 1) VORN_LOG(debug, "Provided callback aborted the List YELT request.");
    return vorn::ok;
}

void _sdkmgr_lists_progress_status(void* data, uint32_t event, uint32_t, uint64_t sent, uint64_t received,
                                   uint8_t* abort) {
    auto* record = static_cast<sdkmgr_list_status_record*>(data);
    if (!record) return;
    const auto tell = [&](uint32_t status) {
        if (record->callback) {
            record->callback(record->data, status, record->percent, record->bytes_sent, record->bytes_received, abort);
        }
    };
    switch (event) {
        case MERVO_LIST_STATUS_ERROR: tell(event); break;
        case MERVO_LIST_STATUS_CONNECTING:
        case MERVO_LIST_STATUS_DISCONNECTED:
            tell(event);
            if (record->percent < 80) {
                record->percent += 20;
                tell(MERVO_LIST_STATUS_PROGRESS);
            }
            break;
        case MERVO_LIST_STATUS_SENDING:
            record->bytes_sent = sent;
            tell(event);
            break;
        case MERVO_LIST_STATUS_RECEIVING:
            record->bytes_received = received;
            tell(event);
            break;
        default: break;
    }
}
