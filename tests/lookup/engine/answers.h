// What the tests of response processing share: the library started, a look-up context built by hand, and answers
// given to it as raw answers or through a transaction that a plain peer on 127.0.0.1 answers.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datatree/hdo/hdo.h"
#include "lookup/engine/engine.h"
#include "runtime/io/stream.h"
#include "service/query/query.h"
#include "support/manager.h"
#include "support/plain_server.h"

namespace engine {

struct ContextDelete {
    void operator()(sdkmgr_lookup_yelt_context* context) const { delete context; }
};
using Context = std::unique_ptr<sdkmgr_lookup_yelt_context, ContextDelete>;
using Node = vorn::Ref<vorn_hdo_node>;

struct Answers : support::Manager {
    static Context context() { return Context(new sdkmgr_lookup_yelt_context); }

    // Keeps a document as the ident's raw answer, as the query cache does.
    static void raw_answer(sdkmgr_lookup_yelt_context* context, const char* ident, const std::string& xml) {
        vorn::Ref<vorn_stream_record> stream;
        ASSERT_OK(vorn_stream_create_memory(stream.out(), xml.data(), xml.size(), nullptr, nullptr));
        ASSERT_OK(context->raw.insert(ident, std::move(stream)));
    }

    // Gives the context a transaction with a request per ident, sent to a peer that answers with `responses` (the
    // RESPONSE elements of one answer).
    void transaction_answer(sdkmgr_lookup_yelt_context* context, const std::vector<const char*>& idents,
                            const std::string& responses) {
        const std::string answer = support::response("<RESPONSES>" + responses + "</RESPONSES>");
        server = std::make_unique<support::PlainServer>([answer](support::PlainPeer& peer, int) {
            for (std::string request = peer.read_request(); !request.empty(); request = peer.read_request()) {
                peer.send(answer);
            }
        });
        ASSERT_OK(vorn_yelt_transaction_create(context->transaction.out(), "1234", nullptr, nullptr));
        vorn_yelt_transaction* transaction = context->transaction.get();
        ASSERT_OK(
            vorn_yelt_transaction_set_option(transaction, yelt_option_override_url, server->url("/yelt/2.0").c_str()));
        ASSERT_OK(vorn_yelt_transaction_set_option(transaction, yelt_option_no_encryption, "1"));
        for (const char* ident : idents) {
            Node request;
            ASSERT_OK(vorn_yelt_request_create(0x12, request.out()));
            ASSERT_OK(vorn_yelt_transaction_add_request(transaction, request.get(), ident, "svc", 0));
        }
        ASSERT_OK(vorn_yelt_transaction_send(transaction));
    }

    // The tree as one line of XML under the root name.
    static std::string xml(vorn_hdo_node* node, const char* root = "RESPONSE") {
        char* text = nullptr;
        EXPECT_OK(vorn_hdo_render_xml(node, root, 0, 0, &text));
        return support::take_text(text);
    }

    static Node tree(const std::string& text) {
        Node made;
        EXPECT_OK(vorn_hdo_from_xml(text.c_str(), made.out(), nullptr));
        return made;
    }

    static std::string code(vorn_result result) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", result);
        return text;
    }

    std::unique_ptr<support::PlainServer> server;
};

}  // namespace engine
