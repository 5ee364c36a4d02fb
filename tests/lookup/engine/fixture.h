// Look-ups through the exported interface: the library started with the SQLite provider, both caches in a temporary
// folder, the stand-in service on 127.0.0.1 with its own data folder, and a user that the service registered.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mervo/lookup.h"
#include "mervo/manager.h"
#include "service.h"
#include "service/query/query.h"
#include "support/storage/stores.h"

namespace support {

// What a look-up's status callback was told: the short form, progress or an error.
struct LookupStatus {
    uint32_t size = 0;
    uint32_t status = 0;
    uint64_t bytes_so_far = 0;
    mervo_result code = 0;
    std::string message;
};

class Lookups : public Stores {
protected:
    // An album look-up by its table of contents.
    static constexpr char album_type[] = "mervo_lookup_type_album";
    static constexpr char toc_key[] = "mervo_lookup_data_toc";
    static constexpr char toc[] = "150 14212 29803 44017 60250";

    Lookups() {
        EXPECT_TRUE(service.start());
        EXPECT_OK(mervo_manager_user_option_set(nullptr, mervo_useropt_service_url, url().c_str()));
        EXPECT_OK(mervo_manager_storage_location_set(MERVO_STORAGE_QUERYCACHE, where()));
        EXPECT_OK(mervo_manager_storage_location_set(MERVO_STORAGE_CONTENTCACHE, where()));
        user = make_user(mervo_userregmode_online);
        lookups = fetch<mervo_lookup_interface>(MERVO_LOOKUP_INTERFACE);
        registration_requests = service.requests().size();
    }
    ~Lookups() override {
        for (mervo_lookup_handle handle : made) lookups->release_lookup(handle);
        give_back(lookups);
        for (mervo_user_handle one : users) mervo_manager_user_release(one);
        // The caches close while their store's provider is there.
        while (_sdkmgr_manager_is_initialized()) mervo_manager_shutdown();
        service.stop();
    }

    std::string url() const { return service.url() + "/yelt/2.0"; }

    // A user of the client "4711"; registering online asks the service. The fixture releases it.
    mervo_user_handle make_user(const char* mode, const char* client_id = "4711") {
        mervo_user_handle made_user = registered_user(mode, client_id);
        if (made_user) users.push_back(made_user);
        return made_user;
    }

    // A look-up whose statuses go to `statuses`; the fixture releases it.
    mervo_lookup_handle make() {
        mervo_lookup_handle handle = nullptr;
        EXPECT_OK(lookups->create(const_cast<mervo_lookup_interface*>(lookups), record_status, this, &handle));
        made.push_back(handle);
        return handle;
    }

    // A look-up of one request with data, executed for the user (NULL: the fixture's).
    mervo_result run(mervo_lookup_handle handle, const char* type, const char* ident,
                     std::vector<std::pair<const char*, const char*>> data,
                     std::vector<std::pair<const char*, const char*>> options = {}, mervo_user_handle who = nullptr) {
        EXPECT_OK(lookups->request_add(handle, type, ident, "test", 0));
        for (const auto& [key, value] : data) EXPECT_OK(lookups->request_data_set(handle, ident, key, value, 1));
        for (const auto& [key, value] : options) EXPECT_OK(lookups->request_option_set(handle, ident, key, value));
        return lookups->execute(handle, who ? who : user, nullptr);
    }

    // The REQUESTS documents that reached the service after the fixture's registration, the key exchange left out,
    // without the blanks between elements.
    std::vector<std::string> documents() const {
        std::vector<std::string> found;
        const auto requests = service.requests();
        for (size_t i = registration_requests; i < requests.size(); ++i) {
            if (!requests[i].document.empty()) found.push_back(compact(requests[i].document));
        }
        return found;
    }

    // The result that a RESPONSE CODE of the service stands for.
    static mervo_result mapped(uint32_t code) {
        uint32_t result = 0;
        vorn_yelt_response_code_to_error(code, &result);
        return result;
    }

    // The text between the first `open` and the next `close`; empty when there is none.
    static std::string between(const std::string& text, const std::string& open, const std::string& close) {
        const size_t start = text.find(open);
        if (start == std::string::npos) return {};
        const size_t end = text.find(close, start + open.size());
        return end == std::string::npos ? std::string() : text.substr(start + open.size(), end - start - open.size());
    }

    std::vector<uint32_t> status_numbers() const {
        std::vector<uint32_t> numbers;
        for (const LookupStatus& status : statuses) numbers.push_back(status.status);
        return numbers;
    }

    // Set to make the callback ask for an abort.
    bool abort_asked = false;
    // Called with each status as it comes, on the thread that runs the look-up.
    std::function<void(const LookupStatus&)> on_status;

    TemporaryFolder data_folder;
    mervo::standin::Service service{data_folder.path()};
    mervo_user_handle user = nullptr;
    const mervo_lookup_interface* lookups = nullptr;
    std::vector<LookupStatus> statuses;

private:
    static std::string compact(const std::string& document) {
        std::string out;
        for (size_t i = 0; i < document.size(); ++i) {
            if (document[i] == '>') {
                size_t next = i + 1;
                while (next < document.size() && (document[next] == ' ' || document[next] == '\n')) ++next;
                if (next < document.size() && document[next] == '<') {
                    out += '>';
                    i = next - 1;
                    continue;
                }
            }
            out += document[i];
        }
        return out;
    }

    static mervo_result record_status(void* data, const void* record, uint8_t* abort) {
        auto& self = *static_cast<Lookups*>(data);
        LookupStatus seen;
        std::memcpy(&seen.size, record, sizeof seen.size);
        std::memcpy(&seen.status, static_cast<const char*>(record) + 4, sizeof seen.status);
        if (seen.size == sizeof(mervo_lookup_status_progress)) {
            const auto* progress = static_cast<const mervo_lookup_status_progress*>(record);
            seen.bytes_so_far = progress->bytes_so_far;
        } else if (seen.size == sizeof(mervo_lookup_status_error)) {
            const auto* error = static_cast<const mervo_lookup_status_error*>(record);
            seen.code = error->code;
            seen.message = error->message ? error->message : "";
        }
        self.statuses.push_back(seen);
        if (self.on_status) self.on_status(seen);
        *abort = self.abort_asked ? 1 : 0;
        return 0;
    }

    std::vector<mervo_lookup_handle> made;
    size_t registration_requests = 0;
    std::vector<mervo_user_handle> users;
};

}  // namespace support
