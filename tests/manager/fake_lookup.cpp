#include "fake_lookup.h"

#include "mervo/kmo.h"

namespace fake {

LookupProvider* LookupProvider::current = nullptr;

namespace {

using Object = LookupProvider::Object;

LookupProvider& provider() { return *LookupProvider::current; }

mervo_result stream_read(void*, void* buffer, uint64_t size, uint64_t* count) {
    static_cast<char*>(buffer)[0] = 'x';
    *count = size ? 1 : 0;
    return 0;
}

mervo_result stream_release(void*) {
    ++provider().streams_released;
    return 0;
}

constexpr sdkmgr_iostream_callbacks stream_callbacks{nullptr, stream_read, nullptr, nullptr, stream_release};

// Results answer only their context.
constexpr sdkmgr_kmo_provider result_objects{
    .context_name_get =
        [](void*, const char** name) {
            *name = "mervo_ctx_response";
            return mervo_result{0};
        },
    .object_release =
        [](void* object) {
            ++static_cast<LookupProvider*>(object)->results_released;
            return mervo_result{0};
        },
};

}  // namespace

mervo_lookup_provider_interface LookupProvider::table() const {
    mervo_lookup_provider_interface table{};
    table.capabilities = [](uint32_t* word) {
        *word = provider().capabilities;
        return mervo_result{0};
    };
    table.create = [](mervo_lookup_status_callback status, void* data, void** object) {
        ++provider().created;
        *object = &provider().objects.emplace_back(Object{status, data});
        return mervo_result{0};
    };
    table.user_register = [](void*, mervo_user_handle user) {
        ++provider().registered;
        if (!provider().uid.empty()) provider().userinfo->field_set(user, "uid", provider().uid.c_str());
        return provider().register_answer;
    };
    table.request_add = [](void*, const char* type, const char* id, const char* source, uint8_t) {
        provider().calls.push_back(std::string("add ") + type + " " + id + " " + source);
        return mervo_result{0};
    };
    table.request_option_set = [](void*, const char* id, const char* key, const char* value) {
        provider().calls.push_back(std::string("option ") + id + " " + key + " " + value);
        return mervo_result{0};
    };
    table.execute = [](void* object, mervo_user_handle, mervo_locale_handle) {
        ++provider().executed;
        const Object* looked = static_cast<Object*>(object);
        uint8_t abort = 0;
        if (looked->status) looked->status(looked->status_data, "progress", &abort);
        provider().status_abort_seen = abort;
        return provider().execute_answer;
    };
    table.result_get = [](void*, const char*, void** result, const sdkmgr_kmo_provider** result_table) {
        *result = &provider();
        *result_table = &result_objects;
        return mervo_result{0};
    };
    table.result_stream_get = [](void*, const char*, void** data, const sdkmgr_iostream_callbacks** callbacks) {
        *data = nullptr;
        *callbacks = &stream_callbacks;
        return mervo_result{0};
    };
    table.release = [](void* object) {
        ++provider().released;
        static_cast<Object*>(object)->status = nullptr;
        return mervo_result{0};
    };
    return table;
}

}  // namespace fake
