// Reading an answer: the body is inflated once, and one pass of the event parser notes where each RESPONSE begins with
// its IDENT and CODE, and where it ends. A stream for an ident then reads the plain body of that RESPONSE alone.
#include "runtime/io/stream.h"

#include <algorithm>

#include "runtime/codec/compression.h"
#include "runtime/core/memory.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "runtime/xml/escape.h"
#include "runtime/xml/parser.h"
#include "service/query/connection.h"

VORN_SOURCE(yelt, "yelt_stream");

namespace {

constexpr vorn::Source query_log{vorn::Package::yelt_traffic, VORN_SOURCE_NAME("yelt_stream")};
constexpr uint32_t longest_code = 31;

// The RESPONSE whose start tag is being read.
struct Scan {
    yelt_response_record& record;
    const char* plain;
    bool capturing = false;
    bool has_ident = false;
    bool has_code = false;
    uint32_t depth = 0;          // elements open, the one whose start tag is being read included
    uint32_t capture_depth = 0;  // that of the RESPONSE whose start tag is being read
    uint32_t open_depth = 0;     // that of the noted RESPONSE still open, or 0
    uint64_t open_found = 0;     // its place among the noted ones
    vorn::yelt::Found current{};
    uint64_t ident_capacity = 0;
    uint64_t ident_used = 0;
    uint64_t found_capacity = 0;
};

vorn_result keep_ident(Scan& scan, std::string_view escaped) {
    yelt_response_record& record = scan.record;
    if (scan.ident_used + escaped.size() + 1 > scan.ident_capacity) {
        const uint64_t wanted = std::max<uint64_t>(2 * scan.ident_capacity, scan.ident_used + escaped.size() + 64);
        if (!vorn::resize(record.idents, wanted)) return VORN_FAIL(out_of_memory);
        scan.ident_capacity = wanted;
    }
    char* out = record.idents.get() + scan.ident_used;
    scan.current.ident_offset = scan.ident_used;
    scan.current.ident_length = vorn::xml::unescape(escaped, out);
    scan.ident_used += scan.current.ident_length;
    return vorn::ok;
}

// Ends the start tag: a RESPONSE with both attributes of its own is noted, one without either is skipped.
vorn_result end_capture(Scan& scan) {
    if (!scan.capturing) return vorn::ok;
    scan.capturing = false;
    if (!scan.has_ident || !scan.has_code) return vorn::ok;
    yelt_response_record& record = scan.record;
    if (record.found_count == scan.found_capacity) {
        const uint64_t wanted = std::max<uint64_t>(16, 2 * scan.found_capacity);
        if (!vorn::resize(record.found, wanted)) return VORN_FAIL(out_of_memory);
        scan.found_capacity = wanted;
    }
    scan.open_depth = scan.capture_depth;
    scan.open_found = record.found_count;
    record.found.get()[record.found_count++] = scan.current;
    return vorn::ok;
}

vorn_result on_event(vorn::xml::Event event, void* context, const char* first, uint64_t first_length,
                     const char* second, uint64_t second_length) {
    Scan& scan = *static_cast<Scan*>(context);
    const std::string_view name(first, first_length);
    switch (event) {
        case vorn::xml::Event::start:
            VORN_TRY(end_capture(scan));
            ++scan.depth;
            if (std::string_view(second, second_length) != "RESPONSE") return vorn::ok;
            scan.capturing = true;
            scan.capture_depth = scan.depth;
            scan.has_ident = scan.has_code = false;
            scan.current = {.offset = static_cast<uint64_t>(first - scan.plain)};
            return vorn::ok;
        case vorn::xml::Event::attribute:
            if (!scan.capturing) return vorn::ok;
            if (name == "IDENT" && !scan.has_ident) {
                scan.has_ident = true;
                return keep_ident(scan, {second, second_length});
            }
            if (name == "CODE" && !scan.has_code) {
                char digits[longest_code + 1];
                vorn::copy_terminated(digits, {second, std::min<uint64_t>(second_length, longest_code)});
                scan.current.code = vorn_string_to_uint(digits);
                scan.has_code = true;
            }
            return vorn::ok;
        case vorn::xml::Event::end:
            VORN_TRY(end_capture(scan));
            if (scan.open_depth != 0 && scan.open_depth == scan.depth) {
                // The text behind the end event is the ">" or "/>" that closes the element, in the body itself.
                scan.record.found.get()[scan.open_found].end =
                    static_cast<uint64_t>(second - scan.plain) + second_length;
                scan.open_depth = 0;
            }
            --scan.depth;
            return vorn::ok;
        default: return end_capture(scan);
    }
}

vorn_result inflate(yelt_response_record& record) {
    if (!record.compression) {
        record.plain_length = record.length;
        return vorn::ok;
    }
    void* plain = nullptr;
    uint64_t size = 0;
    VORN_TRY(vorn_compression_decompress(vorn::vx_zip_method, record.body.get(), record.length, &plain, &size));
    record.inflated.reset(static_cast<char*>(plain));
    record.plain_length = size;
    return vorn::ok;
}

// Each ident's first RESPONSE, so that a read finds its RESPONSE without a pass over the others.
vorn_result idents_index(yelt_response_record& record) {
    for (uint64_t at = 0; at < record.found_count; ++at) {
        const vorn::yelt::Found& entry = record.found.get()[at];
        const std::string_view ident(record.idents.get() + entry.ident_offset, entry.ident_length);
        // A text key cannot hold a NUL: such an ident is found by nobody.
        if (ident.empty() || ident.find('\0') != std::string_view::npos) continue;
        vorn::Block<char> key = vorn::allocate<char>(entry.ident_length + 1);
        if (!key) return VORN_FAIL(out_of_memory);
        vorn_memory_copy(key.get(), ident.data(), ident.size());
        key.get()[entry.ident_length] = '\0';
        if (!record.by_ident.find(key.get())) VORN_TRY(record.by_ident.insert_copy(key.get(), at));
    }
    return vorn::ok;
}

// Once per record: inflates, logs the plain answer and notes the RESPONSE elements up to the first damage.
vorn_result index(yelt_response_record& record) {
    const vorn::Lock held(record.lock);
    if (record.indexed) return vorn::ok;
    if (!record.body) return VORN_STATUS(not_found);
    VORN_TRY(inflate(record));
    if (record.plain_length != 0) {
        query_log.log(__LINE__, vorn::log_level::debug, "%*s", static_cast<int32_t>(record.plain_length),
                      record.plain());
    }

    Scan scan{.record = record, .plain = record.plain()};
    vorn_result parsed = vorn_xml_parse_buffer(record.plain(), record.plain_length, on_event, &scan);
    if (parsed == vorn::ok) parsed = end_capture(scan);
    const vorn_result indexed = idents_index(record);
    record.index_result = parsed != vorn::ok ? parsed : indexed;
    record.indexed = true;
    return vorn::ok;
}

// A terminated copy of a text, in `buffer` when it fits and else in `block`; NULL when memory runs out.
const char* terminated(std::string_view text, char (&buffer)[128], vorn::Block<char>& block) {
    char* out = buffer;
    if (text.size() >= sizeof buffer) {
        block = vorn::allocate<char>(text.size() + 1);
        if (!block) return nullptr;
        out = block.get();
    }
    vorn_memory_copy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return out;
}

// A stream over the plain body from an offset to an end.
struct Reader {
    yelt_response_record* record;
    uint64_t position;
    uint64_t end;
};

vorn_result read(void* context, void* buffer, uint64_t capacity, uint64_t* read) {
    Reader& reader = *static_cast<Reader*>(context);
    const uint64_t left = reader.end - reader.position;
    if (left == 0) return VORN_STATUS(end_of_file);
    *read = std::min(left, capacity);
    vorn_memory_copy(buffer, reader.record->plain() + reader.position, *read);
    reader.position += *read;
    return vorn::ok;
}

void close(void* context) {
    const vorn::Block<Reader> reader(static_cast<Reader*>(context));
    yelt_response_record_release(reader->record);
}

constexpr vorn_stream_callbacks reader_callbacks{
    .read = read, .write = nullptr, .flush = nullptr, .reset = nullptr, .close = close};

vorn_result open_at(yelt_response_record* record, uint64_t offset, uint64_t end, vorn_stream_record** stream) {
    vorn::Block<Reader> reader = vorn::allocate<Reader>(1);
    if (!reader) return VORN_FAIL(out_of_memory);
    *reader = {record, offset, end};
    VORN_TRY(vorn_stream_create(stream, 1024, &reader_callbacks, reader.get()));
    static_cast<void>(reader.take());
    record->references.add();
    return vorn::ok;
}

}  // namespace

void yelt_response_record_release(yelt_response_record* record) {
    if (record && record->references.drop()) vorn::destroy(record);
}

vorn_result yelt_stream_open(yelt_response_record* record, vorn_stream_record** stream) {
    if (!record || !stream) return VORN_FAIL(invalid_argument);
    VORN_TRY(index(*record));
    return open_at(record, 0, record->plain_length, stream);
}

vorn_result yelt_stream_find_response(yelt_response_record* record, std::string_view ident, vorn_stream_record** stream,
                                      uint32_t* code) {
    if (!record || !stream) return VORN_FAIL(invalid_argument);
    VORN_TRY(index(*record));

    char buffer[128];
    vorn::Block<char> long_ident;
    const char* key = terminated(ident, buffer, long_ident);
    if (!key) return VORN_FAIL(out_of_memory);
    const uint64_t* place =
        ident.empty() || ident.find('\0') != std::string_view::npos ? nullptr : record->by_ident.find(key);
    if (!place) {
        return record->index_result != vorn::ok ? vorn_source.pass_on(__LINE__, record->index_result)
                                                : VORN_STATUS(not_found);
    }
    const vorn::yelt::Found* match = record->found.get() + *place;
    // A RESPONSE that the body cuts short runs to the body's end.
    VORN_TRY(open_at(record, match->offset, match->end != 0 ? match->end : record->plain_length, stream));
    vorn::set_if_wanted(code, match->code);
    return vorn::ok;
}
