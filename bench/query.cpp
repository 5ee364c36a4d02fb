#include "service/query/query.h"

#include <string>
#include <vector>

#include "comparison.h"
#include "datatree/hdo/hdo.h"
#include "runtime/codec/compression.h"
#include "runtime/core/memory.h"
#include "service.h"
#include "service/http/http.h"
#include "service/query/connection.h"
#include "support/folder.h"

namespace {

using Transaction = vorn::Ref<vorn_yelt_transaction>;

// A transaction to the stand-in whose REQUESTS document is about 1 KB.
Transaction kilobyte_transaction(const std::string& url) {
    Transaction transaction;
    bench::require(vorn_yelt_transaction_create(transaction.out(), "1234", nullptr, nullptr) == 0, "a transaction");
    vorn_yelt_transaction_set_option(transaction.get(), yelt_option_override_url, url.c_str());
    vorn::Ref<vorn_hdo_node> request;
    bench::require(vorn_yelt_request_create(0x02, request.out()) == 0, "a HELLO");
    // At 900 bytes this value makes up most of the document, which brings it near the 1,024 bytes
    // that bare_post sends.
    const std::string user(900, 'u');
    vorn_yelt_request_set_data(request.get(), "yelt_request_data_userid", user.c_str(), 0);
    vorn_yelt_transaction_add_request(transaction.get(), request.get(), "h", "svc", 0);
    return transaction;
}

void enciphered_exchange(benchmark::State& state) {
    const bench::Running running{vorn::steps::yelt};
    const support::TemporaryFolder folder;
    mervo::standin::Service service(folder.path());
    bench::require(service.start(), "the stand-in starts");
    {
        // Made once and sent again in each pass, so the loop times the exchange without the
        // building of the request. The inner block releases the transaction before the service
        // stops.
        const Transaction transaction = kilobyte_transaction(service.url() + "/yelt/2.0");
        for (auto _ : state) bench::require(vorn_yelt_transaction_send(transaction.get()) == 0, "the exchange");
    }
    service.stop();
}

void bare_post(benchmark::State& state) {
    const bench::Running running{vorn::steps::http};
    const support::TemporaryFolder folder;
    mervo::standin::Service service(folder.path());
    bench::require(service.start(), "the stand-in starts");
    {
        vorn::Ref<vorn_http_handle> http;
        bench::require(vorn_http_create(http.out(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, false) == 0,
                       "a handle");
        const std::string url = service.url() + "/yelt/2.0", body(1024, 'b');
        // Every pass posts through the same handle, so the cost of making one stays out of the
        // time.
        for (auto _ : state) {
            bench::require(vorn_http_request(http.get(), "POST", url.c_str(), nullptr, body.data(), body.size()) == 0,
                           "the post");
        }
    }
    service.stop();
}

// The ratio holds all that an exchange does beyond the transfer itself, hence a limit as wide as
// 30.
const bool exchange = bench::compare({
    .title = "An enciphered, compressed exchange of 1 KB on an open connection",
    .library = enciphered_exchange,
    .reference_title = "a bare HTTP POST of 1 KB to the same server",
    .reference = bare_post,
    .at_most = 30,
});

// A compressed answer with a RESPONSE of an album for each of `count` requests.
std::string answer(int count) {
    std::string document = R"(<?xml version="1.0" encoding="UTF-8" ?><RESPONSES>)";
    for (int i = 0; i < count; ++i) {
        // The ident is the plain index, which read_every_response builds again to ask for each
        // RESPONSE.
        document += R"(<RESPONSE IDENT=")" + std::to_string(i) +
                    R"(" CODE="10000"><ALBUM><TITLE>Salt &amp; Pepper)"
                    "</TITLE><ARTIST>Somebody</ARTIST><TRACK_COUNT>12</TRACK_COUNT></ALBUM></RESPONSE>";
    }
    document += "</RESPONSES>";
    void* packed = nullptr;
    uint64_t size = 0;
    bench::require(vorn_compression_compress("vx-zip", document.data(), document.size(), &packed, &size) == 0,
                   "the answer compresses");
    // Holds the packed buffer until the returned string has copied it. The copy takes the size
    // explicitly, since compressed data may contain zero bytes.
    const vorn::Block<void> owned(packed);
    return {static_cast<const char*>(packed), size};
}

// Every RESPONSE of a newly arrived answer, found by its ident and read into a tree.
void read_every_response(benchmark::State& state, int count) {
    const bench::Running running{vorn::steps::yelt};
    const std::string body = answer(count);
    for (auto _ : state) {
        // A fresh record in each pass starts from the compressed bytes again, so no pass can
        // profit from what an earlier one unpacked.
        auto record = vorn::create<yelt_response_record>();
        // The extra byte copies the string's terminating zero; the length set below leaves it out.
        record->body.reset(static_cast<char*>(vorn_memory_dup(body.data(), body.size() + 1)));
        record->length = body.size();
        // Seven bytes: the six characters of the name and its terminating zero.
        record->compression.reset(static_cast<char*>(vorn_memory_dup("vx-zip", 7)));
        const vorn::Guarded<yelt_response_record, yelt_response_record_release> held(record.take());
        for (int i = 0; i < count; ++i) {
            vorn::Ref<vorn_stream_record> stream;
            uint32_t code = 0;
            const std::string ident = std::to_string(i);
            bench::require(yelt_stream_find_response(held.get(), ident, stream.out(), &code) == 0, "found");
            vorn::Ref<vorn_hdo_node> tree;
            bench::require(vorn_hdo_from_xml_stream(stream.get(), nullptr, tree.out(), nullptr) == 0, "read");
        }
    }
}

// If each find scanned from the start, 100 idents would pass 5,050 responses and 10 idents 55, a
// ratio near 92. Work in proportion to the count gives about 10, so a limit of 15 tells the two
// apart.
const bool responses = bench::compare({
    .title = "Get and read every RESPONSE of a 100-request answer",
    .library = [](benchmark::State& state) { read_every_response(state, 100); },
    .reference_title = "the same for 10",
    .reference = [](benchmark::State& state) { read_every_response(state, 10); },
    .at_most = 15,
});

// A transaction of `count` requests, each found by its ident as the query cache does, which takes out those that it
// answers.
void find_and_remove_every_request(benchmark::State& state, int count) {
    const bench::Running running{vorn::steps::yelt};
    std::vector<std::string> idents;
    idents.reserve(count);
    for (int i = 0; i < count; ++i) idents.push_back(std::to_string(i));
    for (auto _ : state) {
        // Built anew in each pass, because the removals below leave only half of the requests.
        // Creating and filling it is therefore part of the time on both sides.
        Transaction transaction;
        bench::require(vorn_yelt_transaction_create(transaction.out(), "1234", nullptr, nullptr) == 0, "a transaction");
        for (const std::string& ident : idents) {
            vorn::Ref<vorn_hdo_node> request;
            bench::require(vorn_yelt_request_create(0x103, request.out()) == 0, "an album request");
            vorn_yelt_transaction_add_request(transaction.get(), request.get(), ident.c_str(), "svc", 0);
        }
        // Every second one is answered from the cache and leaves; the others stay to be sent.
        for (size_t i = 0; i < idents.size(); ++i) {
            vorn_hdo_node* request = nullptr;
            const char* ident = idents[i].c_str();
            bench::require(vorn_yelt_transaction_get_request(transaction.get(), ident, &request) == 0, "found");
            // Gives back the reference that the find handed out, before the request may be
            // removed.
            vorn_hdo_release(request);
            // Takes out the odd indexes, 1 to 99 of a hundred, between the finds, so that later
            // finds run on a transaction already thinned.
            if (i % 2 == 1) {
                bench::require(vorn_yelt_transaction_remove_request(transaction.get(), ident, nullptr) == 0, "removed");
            }
        }
    }
}

const bool requests = bench::compare({
    .title = "Find every request of a 100-request transaction, and remove half",
    .library = [](benchmark::State& state) { find_and_remove_every_request(state, 100); },
    .reference_title = "the same for 10",
    .reference = [](benchmark::State& state) { find_and_remove_every_request(state, 10); },
    .at_most = 15,
});

}  // namespace
