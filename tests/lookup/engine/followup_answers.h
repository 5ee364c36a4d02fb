// What the tests of follow-ups and their merges share: a first context holding one request "q" with its answers and
// chained slots, a follow-up context made from it, and answers written small.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "answers.h"

namespace engine {

namespace followup_answers {

// Request data (with its ordinal from 0) or request options (ordinal unused).
struct Item {
    const char* key;
    const char* value;
    uint32_t ordinal = 0;
};
using Items = std::vector<Item>;
using Answered = std::vector<std::pair<const char*, std::string>>;
using Slots = std::vector<std::pair<const char*, uint32_t>>;

// The request "q" and what its first send brought.
struct Setup {
    const char* type_key;
    Items data;
    Items options;
    Answered answers;
    Slots slots;
};

// An album of that TUI and tag, with the tracks given as their audio works' TUIs ("" for a track without work).
inline std::string album(const std::string& tui, const std::vector<std::string>& works = {}) {
    std::string text = "<ALBUM><TUI><ID>" + tui + "</ID><TAG>t" + tui + "</TAG></TUI>";
    int number = 1;
    for (const std::string& work : works) {
        text += "<TRACK><ORD>" + std::to_string(number++) + "</ORD>";
        if (!work.empty()) {
            text += R"(<MEDIA_OBJECT TYPE="AUDIO_WORK"><TUI><ID>)" + work + "</ID><TAG>" + work + "-tag</TAG></TUI>" +
                    "</MEDIA_OBJECT>";
        }
        text += "</TRACK>";
    }
    return text + "</ALBUM>";
}

// A multiple-match answer of `count` albums "a1".."a<count>", each named by a locator of its rank.
inline std::string albums(int count, const char* code = "10002") {
    std::string locators, found;
    for (int rank = 1; rank <= count; ++rank) {
        const std::string n = std::to_string(rank);
        locators += "<ALBUM_LOCATOR RANK=\"" + n + "\"><XPATH>/ALBUM(" + n + ")</XPATH></ALBUM_LOCATOR>";
        found += album("a" + n);
    }
    return std::string("<RESPONSE CODE=\"") + code + "\"><ALBUM_MATCH>" + locators + "</ALBUM_MATCH>" + found +
           "</RESPONSE>";
}

inline std::string objects(const char* code, const char* element, int count) {
    std::string text = std::string("<RESPONSE CODE=\"") + code + "\">";
    for (int i = 1; i <= count; ++i) {
        text += std::string("<") + element + "><TUI><ID>o" + std::to_string(i) + "</ID><TAG>g</TAG></TUI></" + element +
                ">";
    }
    return text + "</RESPONSE>";
}

inline std::string coded(const char* code) { return std::string("<RESPONSE CODE=\"") + code + "\"/>"; }

}  // namespace followup_answers

struct FollowUpAnswers : Answers {
    struct Made {
        Context context = Answers::context();
        sdkmgr_lookup_yelt_context* followup = nullptr;
        sdkmgr_lookup_yelt_request* request = nullptr;
        ~Made() { _sdkmgr_lookup_yelt_context_release(followup); }
    };

    // The first context with the request "q", its answers and slots, and a follow-up context.
    static void make(const followup_answers::Setup& setup, Made& made) {
        ASSERT_OK(_sdkmgr_lookup_yelt_request_create(made.context.get(), setup.type_key, "q", "svc", 0, nullptr,
                                                     &made.request));
        for (const auto& item : setup.data) {
            ASSERT_OK(_sdkmgr_lookup_yelt_data_add(made.request, item.key, item.value, item.ordinal));
        }
        for (const auto& item : setup.options) ASSERT_OK(made.request->options.insert(item.key, item.value));
        for (const auto& [ident, xml] : setup.answers) raw_answer(made.context.get(), ident, xml);
        for (const auto& [ident, type] : setup.slots) {
            ASSERT_OK(_sdkmgr_lookup_yelt_response_slot_add(made.context.get(), type, ident));
        }
        ASSERT_OK(vorn_yelt_transaction_create(made.context->transaction.out(), "1234", nullptr, nullptr));
        ASSERT_OK(_sdkmgr_lookup_yelt_followup_context_create(made.context.get(), &made.followup));
    }

    // The ident's answer in the context, as the merges left it.
    static std::string answer(sdkmgr_lookup_yelt_context* context, const char* ident) {
        Node node;
        EXPECT_OK(_sdkmgr_lookup_yelt_response_get(context, ident, node.out(), nullptr));
        return node ? xml(node.get()) : "";
    }
};

}  // namespace engine
