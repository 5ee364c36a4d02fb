// The fixture of the list manager's tests: the library with a list store in a folder of its own, and a scripted
// service that answers list fetches from texts the test gives it.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "listmgr/listmgr.h"
#include "listmgr/sources.h"
#include "listmgr/store/store.h"
#include "lists/lists.h"
#include "manager/interfaces/iostream.h"
#include "manager/interfaces/serialization.h"
#include "mervo/listmanager.h"
#include "support/no_owner.h"
#include "support/storage/stores.h"

namespace support {

// An I/O stream's data over a text, with the callbacks that read it once and free it.
struct TextStream {
    std::string bytes;
    size_t at = 0;
};

inline constexpr sdkmgr_iostream_callbacks text_stream_callbacks{
    .reserved = nullptr,
    .read = [](void* data, void* buffer, uint64_t size, uint64_t* count) -> mervo_result {
        auto& text = *static_cast<TextStream*>(data);
        *count = text.bytes.copy(static_cast<char*>(buffer), size, text.at);
        text.at += *count;
        return 0;
    },
    .write = nullptr,
    .reset = nullptr,
    .release = [](void* data) -> mervo_result {
        delete static_cast<TextStream*>(data);
        return 0;
    },
};

// Answers each fetch with the list of that name when its revision is newer than the one asked for, as the service
// does; otherwise with a response that holds no list.
class ScriptedService {
public:
    struct Served {
        uint32_t revision;
        std::string xml;
    };

    void serve(const std::string& name, uint32_t revision, const std::string& xml) {
        const std::lock_guard held(mutex_);
        lists_[name] = {revision, xml};
    }

    int fetches() {
        const std::lock_guard held(mutex_);
        return fetches_;
    }

    static ScriptedService* current;

    static vorn_result fetch(const char* names, const char* revision, const char*, sdkmgr_list_status_record* status,
                             mervo_iostream_handle* stream) {
        ScriptedService& self = *current;
        std::string answer = "<RESPONSES>";
        {
            const std::lock_guard held(self.mutex_);
            ++self.fetches_;
            const auto found = self.lists_.find(names);
            if (found != self.lists_.end() && found->second.revision > std::stoul(revision)) {
                answer += found->second.xml;
            }
        }
        if (status && status->callback) {
            uint8_t abort = 0;
            status->callback(status->data, MERVO_LIST_STATUS_CONNECTING, 0, 0, 0, &abort);
            if (abort) return 0x108001A0;
        }
        auto* text = new TextStream{answer};
        const vorn_result made = _sdkmgr_iostream_create(support::no_owner(), text, &text_stream_callbacks, stream);
        if (made != 0) delete text;
        return made;
    }

private:
    std::mutex mutex_;
    std::map<std::string, Served> lists_;
    int fetches_ = 0;
};

inline ScriptedService* ScriptedService::current = nullptr;

// The moods list in English at a revision: two elements at level 1, the first with a child.
inline std::string moods(uint32_t revision, const std::string& extra = "") {
    return R"(<LIST ID="77" NAME="MOODS-VX-DEFAULT" LANG="1" REV=")" + std::to_string(revision) + R"(">)" +
           R"(<ITEM ID="10" ORD="1"><DISPLAY>Calm</DISPLAY><DESC>quiet</DESC></ITEM>)" +
           R"(<ITEM ID="11" ORD="1"><PARENT_ID>10</PARENT_ID><DISPLAY>Peaceful</DISPLAY></ITEM>)" +
           R"(<ITEM ID="20" ORD="2"><DISPLAY>Bright</DISPLAY></ITEM>)" + extra + "</LIST>";
}

class Lists : public Stores {
protected:
    Lists() {
        ScriptedService::current = &service;
        _sdkmgr_lists_fetcher_set(ScriptedService::fetch);
        EXPECT_OK(_sdkmgr_lists_store_location_set(where()));
        table = fetch<mervo_listmanager_interface>(MERVO_LISTMANAGER_INTERFACE);
    }
    ~Lists() override {
        give_back(table);
        _sdkmgr_lists_fetcher_set(nullptr);
        _sdkmgr_lists_store_location_set(nullptr);
        for (mervo_user_handle user : users) mervo_manager_user_release(user);
        ScriptedService::current = nullptr;
    }

    // A user registered for online use, in a look-up mode.
    mervo_user_handle user(const char* mode = mervo_lookupmode_online) {
        char* text = nullptr;
        EXPECT_OK(_sdkmgr_serialization_encode_string("rol=1,cid=c,ctag=1f,cver=2", &text));
        mervo_user_handle made = nullptr;
        EXPECT_OK(mervo_manager_user_create(text, nullptr, &made));
        vorn_memory_free(text);
        EXPECT_OK(mervo_manager_user_option_set(made, mervo_useroption_lookup_mode, mode));
        users.push_back(made);
        return made;
    }

    // The moods list in English for the user; the answer goes to `result`.
    sdkmgr_list* retrieve(mervo_user_handle for_user, vorn_result* result = nullptr) {
        void* list = nullptr;
        const vorn_result answer =
            table->list_retrieve("mervo_list_type_moods", "eng", nullptr, nullptr, for_user, nullptr, nullptr, &list);
        if (result) {
            *result = answer;
        } else {
            EXPECT_OK(answer);
        }
        return static_cast<sdkmgr_list*>(list);
    }

    static bool from_store(const sdkmgr_list* list) {
        uint8_t answer = 0;
        EXPECT_OK(_sdkmgr_lists_list_from_store(list, &answer));
        return answer != 0;
    }

    static uint32_t revision_of(const sdkmgr_list* list) {
        uint32_t revision = 0;
        EXPECT_OK(vorn_lists_get_revision(list->handle, &revision));
        return revision;
    }

    void release(sdkmgr_list* list) const { EXPECT_OK(table->list_release(list)); }

    // What the store holds of the moods in English (one of sdkmgr::lists_store's properties), 0 when it holds none.
    uint32_t stored_property(uint32_t property) {
        sdkmgr_lists_store* store = nullptr;
        if (_sdkmgr_lists_store_lists_get(&store, 0, nullptr) != 0) return 0;
        sdkmgr_lists_store_reader* reader = nullptr;
        uint32_t value = 0;
        if (_sdkmgr_lists_reader_open(store, "MOODS-VX-DEFAULT", "1", &reader) == 0) {
            EXPECT_OK(_sdkmgr_lists_reader_property_get(reader, property, &value));
            _sdkmgr_lists_reader_release(reader, 0);
        }
        _sdkmgr_lists_store_release(store);
        return value;
    }

    uint32_t stored_revision() { return stored_property(sdkmgr::lists_store::property_revision); }

    ScriptedService service;
    const mervo_listmanager_interface* table = nullptr;
    std::vector<mervo_user_handle> users;
};

}  // namespace support
