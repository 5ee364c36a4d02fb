// What the tests of response data objects share: the library started, and response objects made over small response
// documents and read through the exported data-object functions.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "datatree/hdo/hdo.h"
#include "kmo/core/kmo.h"
#include "kmo/objects.h"
#include "lookup/responses/response.h"
#include "support/manager.h"

namespace support {

// A data-object handle that is released at the end.
using Handle = Kmo;

// One step down from an object: a child key and its ordinal.
struct Step {
    const char* key;
    uint32_t ordinal = 1;
};

// What a row of a table asks of the object it reaches.
enum class Ask { value, value_count, child_count, child_type };

// A row of a family table: what the object reached from the family's answer through `steps` answers for the key.
template <class Family>
struct FamilyCase {
    const Family* family;
    std::vector<Step> steps;
    Ask ask;
    const char* key;
    uint32_t ordinal;
    const char* expected;
};

struct Responses : Manager {
    // A top-level response object of `context` over the RESPONSE document, with its number of matches.
    static Handle response(const char* context, const std::string& xml, uint32_t matches = 1) {
        vorn_hdo_node* root = nullptr;
        EXPECT_OK(vorn_hdo_from_xml(xml.c_str(), &root, nullptr));
        sdkmgr_yelt_response* object = nullptr;
        EXPECT_OK(_sdkmgr_lookup_yelt_response_create(&object, context, nullptr, root, nullptr, nullptr));
        vorn_hdo_release(root);
        Handle handle;
        if (!object) return handle;
        object->match_count = matches;
        EXPECT_OK(_sdkmgr_kmo_create(sdkmgr_no_owner(), object, _sdkmgr_lookup_yelt_response_provider(), nullptr,
                                     nullptr, 0, handle.out()));
        return handle;
    }

    // The object reached from `from` through `steps`; an empty handle, with the failing code, when a step fails.
    static Handle walk(const Handle& from, const std::vector<Step>& steps, std::string* failure = nullptr) {
        mervo_kmo_handle at = from.get();
        mervo_manager_kmo_addref(at);
        Handle held(at);
        for (const Step& step : steps) {
            Handle child;
            const mervo_result result = mervo_manager_kmo_child_get(held.get(), step.key, step.ordinal, child.out());
            if (result != 0) {
                if (failure) *failure = code(result);
                return Handle();
            }
            held = std::move(child);
        }
        return held;
    }

    static std::string value(const Handle& kmo, const char* key, uint32_t ordinal = 1) {
        const char* text = nullptr;
        const mervo_result result = mervo_manager_kmo_value_get(kmo.get(), key, ordinal, &text);
        return result == 0 ? std::string(text) : code(result);
    }

    static std::string value_count(const Handle& kmo, const char* key) {
        uint32_t count = 0;
        const mervo_result result = mervo_manager_kmo_value_count(kmo.get(), key, &count);
        return result == 0 ? std::to_string(count) : code(result);
    }

    static std::string child_count(const Handle& kmo, const char* key) {
        uint32_t count = 0;
        const mervo_result result = mervo_manager_kmo_child_count(kmo.get(), key, &count);
        return result == 0 ? std::to_string(count) : code(result);
    }

    // The child's context name, or the code that says why there is none.
    static std::string child_type(const Handle& kmo, const char* key, uint32_t ordinal = 1) {
        std::string failure;
        Handle child = walk(kmo, {{key, ordinal}}, &failure);
        if (!child) return failure;
        const char* context = nullptr;
        const mervo_result result = mervo_manager_kmo_get_type(child.get(), &context);
        return result == 0 ? std::string(context) : code(result);
    }

    // The object's answer to what a row asks of the key, in the form of the function that asks it.
    static std::string answer(const Handle& kmo, Ask ask, const char* key, uint32_t ordinal) {
        switch (ask) {
            case Ask::value: return value(kmo, key, ordinal);
            case Ask::value_count: return value_count(kmo, key);
            case Ask::child_count: return child_count(kmo, key);
            case Ask::child_type: return child_type(kmo, key, ordinal);
        }
        return "no such question";
    }

    // Walks from the response as the row says and checks its answer.
    template <class Row>
    static void expect_row(const Handle& response, const Row& row) {
        std::string failure;
        const Handle object = walk(response, row.steps, &failure);
        ASSERT_TRUE(object) << failure;
        EXPECT_EQ(answer(object, row.ask, row.key, row.ordinal), row.expected);
    }

    static std::string code(mervo_result result) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", result);
        return text;
    }
};

}  // namespace support
