// The input as list XML, read as a text and as a stream. Whatever a read keeps, written with its identities, reads
// back as one list.
#include <string>

#include "lists/model/full.h"
#include "lists/package.h"
#include "lists/xml/reader.h"
#include "lists/xml/writer.h"
#include "runtime/io/stream.h"
#include "support/target.h"

namespace {

const vorn_lists_load_context context{"FUZZ", nullptr, vorn_lists_full_model(), vorn::lists::load_flags::fuzzy};

void written_reads_back(vorn_list* list) {
    char* text = nullptr;
    FUZZ_CHECK(vorn_lists_xml_write(list, nullptr, 0, 0x100, &text) == 0);
    vorn::lists::Lists again;
    // The length is passed as 0 though the text is not empty, and the read must still find exactly
    // one list in it.
    FUZZ_CHECK(vorn_lists_parser_xml_read_text(nullptr, text, 0, &again, &context) == 0);
    FUZZ_CHECK(again.size() == 1);
    vorn_memory_free(text);
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::lists, vorn::steps::stream) {
    // Cut at the first NUL, so that c_str() and size() agree: "ab\0cd" gives "ab" and 2. Without a
    // NUL the whole input stays.
    const std::string text(input.substr(0, input.find('\0')));
    vorn::lists::Lists lists;
    const vorn_result result = vorn_lists_parser_xml_read_text(nullptr, text.c_str(), text.size(), &lists, &context);
    FUZZ_CHECK(result == 0 || vorn_failed(result));
    FUZZ_CHECK(result == 0 || lists.empty());
    for (vorn_list* list : lists) written_reads_back(list);
    // The stream read fills the same container and must leave it empty when it fails, so lists
    // left from the text would trip that check.
    lists.clear();

    if (input.empty()) return;
    vorn_stream_record* stream = nullptr;
    // Unlike the text, the stream carries the whole input, including what follows a NUL.
    FUZZ_CHECK(vorn_stream_create_memory(&stream, input.data(), input.size(), nullptr, nullptr) == 0);
    const vorn_result streamed = vorn_lists_parser_xml_read_stream(nullptr, stream, &lists, &context);
    FUZZ_CHECK(streamed == 0 || lists.empty());
    vorn_stream_release(stream);
}
