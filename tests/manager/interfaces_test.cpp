#include <string>
#include <utility>
#include <vector>

#include "manager/interfaces/iostream.h"
#include "mervo/iostream.h"
#include "runtime/io/stream.h"
#include "started.h"
#include "support/no_owner.h"

namespace {

struct Interfaces : support::Started {
    Interfaces() {
        userinfo = fetch<mervo_userinfo_interface>(MERVO_USERINFO_INTERFACE);
        streams = fetch<mervo_iostream_interface>(MERVO_IOSTREAM_INTERFACE);
    }
    ~Interfaces() override {
        give_back(userinfo);
        give_back(streams);
    }

    static mervo_user_handle user_of(const std::string& fields) {
        char* text = nullptr;
        EXPECT_OK(_sdkmgr_serialization_encode_string(fields.c_str(), &text));
        mervo_user_handle user = nullptr;
        EXPECT_OK(mervo_manager_user_create(text, nullptr, &user));
        vorn_memory_free(text);
        return user;
    }

    const mervo_userinfo_interface* userinfo = nullptr;
    const mervo_iostream_interface* streams = nullptr;
};

// ---- User information ----

TEST_F(Interfaces, UserInformationGivesTheIdentityAndTheOptions) {
    const mervo_user_handle user = user_of("cid=c,ctag=1f,cver=2");
    const char *id = "unset", *tag = "unset", *version = "unset";
    EXPECT_OK(userinfo->client_info_get(user, &id, nullptr, nullptr));
    EXPECT_STREQ(id, "c");
    EXPECT_STREQ(tag, "unset");
    EXPECT_OK(userinfo->client_info_get(user, nullptr, &tag, &version));
    EXPECT_STREQ(tag, "1f");
    EXPECT_STREQ(version, "2");

    // A user made without option changes has the defaults, in their order.
    std::vector<std::pair<std::string, std::string>> options;
    const char *key = nullptr, *value = nullptr;
    for (uint32_t index = 0; userinfo->option_get_by_index(user, index, &key, &value) == 0; ++index) {
        options.emplace_back(key, value);
    }
    EXPECT_RESULT(userinfo->option_get_by_index(user, static_cast<uint32_t>(options.size()), &key, &value), 0x100D0361);
    using Option = std::pair<std::string, std::string>;
    EXPECT_THAT(options, testing::ElementsAre(Option{mervo_useroption_network_timeout, "30000"},
                                              Option{mervo_useroption_network_loadbalance, "0"},
                                              Option{mervo_useroption_lookup_mode, mervo_lookupmode_online},
                                              Option{mervo_useroption_info_sdk, "MERVO 3.06.1.3084"},
                                              Option{mervo_useroption_info_product, "ZWQ 3.06.1.3084"},
                                              Option{mervo_useroption_info_os, "Windows (x64)"}));
    EXPECT_OK(userinfo->option_get(user, mervo_useroption_info_os, &value));
    EXPECT_STREQ(value, "Windows (x64)");
    EXPECT_RESULT(userinfo->option_get(user, "absent", &value), 0x100D0003);

    EXPECT_OK(userinfo->addref(user));
    EXPECT_OK(userinfo->release_user(user));
    EXPECT_OK(mervo_manager_user_release(user));
    EXPECT_RESULT(userinfo->client_info_get(user, &id, nullptr, nullptr), 0x90800320);
    EXPECT_RESULT(userinfo->client_info_get(nullptr, &id, nullptr, nullptr), 0x90800001);
}

TEST_F(Interfaces, FieldsThatTheSerializedTextCannotCarryAreRefused) {
    const mervo_user_handle user = user_of("cid=c,ctag=1f,cver=2");
    EXPECT_OK(userinfo->field_set(user, "utag", "a=b"));
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"u,id", "1"}, {"u=id", "1"}, {"", "1"}, {nullptr, "1"}, {"uid", "1,rol=1"}}) {
        EXPECT_RESULT(userinfo->field_set(user, name, value), 0x90800001) << (name ? name : "NULL");
    }
    const char* value = nullptr;
    EXPECT_OK(userinfo->field_get(user, "UTAG", &value));
    EXPECT_STREQ(value, "a=b");
    EXPECT_RESULT(userinfo->field_get(user, "uid", &value), 0x100D0003);
    EXPECT_RESULT(userinfo->field_set(nullptr, "uid", "1"), 0x90800001);
    EXPECT_RESULT(userinfo->field_get(nullptr, "uid", &value), 0x90800001);
    EXPECT_OK(mervo_manager_user_release(user));
}

struct Notified {
    int calls = 0;
    std::string client_id, text;
};

TEST_F(Interfaces, TheRegistrationNoticeGoesOnlyToAUserWithAnAutoRegistration) {
    const mervo_user_handle user = user_of("cid=c,ctag=1f,cver=2");
    uint8_t has_callback = 9;
    const char* role = nullptr;
    EXPECT_OK(userinfo->autoregister_check(user, &has_callback));
    EXPECT_EQ(has_callback, 0);
    EXPECT_OK(userinfo->registration_notify(user));
    EXPECT_OK(userinfo->field_get(user, "rol", &role));
    EXPECT_STREQ(role, "0");

    Notified notified;
    EXPECT_OK(mervo_manager_user_set_autoregister(
        user,
        [](void* data, const char* client_id, const char* text) {
            auto& seen = *static_cast<Notified*>(data);
            ++seen.calls;
            seen.client_id = client_id;
            seen.text = text;
        },
        &notified));
    EXPECT_OK(userinfo->autoregister_check(user, &has_callback));
    EXPECT_EQ(has_callback, 1);
    EXPECT_OK(userinfo->field_set(user, "uid", "9"));
    EXPECT_OK(userinfo->registration_notify(user));
    EXPECT_EQ(notified.calls, 1);
    EXPECT_EQ(notified.client_id, "c");
    EXPECT_OK(userinfo->field_get(user, "rol", &role));
    EXPECT_STREQ(role, "1");

    // The role that the user was made with still answers.
    uint8_t local_only = 9;
    EXPECT_OK(mervo_manager_user_is_localonly(user, &local_only));
    EXPECT_EQ(local_only, 1);

    mervo_user_handle again = nullptr;
    EXPECT_OK(mervo_manager_user_create(notified.text.c_str(), "c", &again));
    EXPECT_OK(mervo_manager_user_is_localonly(again, &local_only));
    EXPECT_EQ(local_only, 0);
    EXPECT_EQ(plain(notified.text.c_str()), "cid=c,ctag=1f,cver=2,rol=1,uid=9");
    EXPECT_OK(mervo_manager_user_release(again));
    EXPECT_OK(mervo_manager_user_release(user));
}

// ---- Serialization ----

TEST_F(Interfaces, TheSerializationCopyEncodesAndDecodes) {
    const auto* serialization = fetch<mervo_serialization_interface>(MERVO_SERIALIZATION_INTERFACE);
    char* text = nullptr;
    ASSERT_OK(serialization->encode("abc", 3, &text));
    void* data = nullptr;
    uint64_t size = 0;
    ASSERT_OK(serialization->decode(text, &data, &size));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "abc");
    EXPECT_OK(serialization->free(data));
    vorn_memory_free(text);
    EXPECT_RESULT(serialization->encode("abc", 0, &text), 0x90800001);
    give_back(serialization);
}

// ---- I/O streams ----

struct Source {
    int reads = 0, released = 0;
};

mervo_result read_one(void* data, void* buffer, uint64_t, uint64_t* count) {
    auto& source = *static_cast<Source*>(data);
    static_cast<char*>(buffer)[0] = source.reads++ < 3 ? 'a' : '\0';
    *count = source.reads <= 3 ? 1 : 0;
    return 0;
}

mervo_result released(void* data) {
    ++static_cast<Source*>(data)->released;
    return 0;
}

constexpr sdkmgr_iostream_callbacks readable{nullptr, read_one, nullptr, nullptr, released};
constexpr sdkmgr_iostream_callbacks release_only{nullptr, nullptr, nullptr, nullptr, released};

TEST_F(Interfaces, AStreamCallsItsReleaseOnceAtTheLastReference) {
    Source source;
    mervo_iostream_handle stream = nullptr;
    ASSERT_OK(streams->create(support::no_owner(), &source, &release_only, &stream));
    char byte = 0;
    EXPECT_RESULT(streams->read(stream, &byte, 1, nullptr), 0x9080000B);
    EXPECT_RESULT(streams->write(stream, &byte, 1, nullptr), 0x9080000B);
    EXPECT_RESULT(streams->reset(stream), 0x9080000B);
    EXPECT_OK(streams->addref(stream));
    EXPECT_OK(streams->release_stream(stream));
    EXPECT_EQ(source.released, 0);
    EXPECT_OK(streams->release_stream(stream));
    EXPECT_EQ(source.released, 1);
    EXPECT_RESULT(streams->release_stream(stream), 0x90800320);
}

TEST_F(Interfaces, StreamArgumentsAreCheckedBeforeAnyCallback) {
    Source source;
    mervo_iostream_handle stream = nullptr;
    EXPECT_RESULT(streams->create(support::no_owner(), &source, nullptr, &stream), 0x90800001);
    EXPECT_RESULT(streams->create(support::no_owner(), &source, &readable, nullptr), 0x90800001);
    ASSERT_OK(streams->create(nullptr, &source, &readable, &stream));
    char byte = 0;
    uint64_t count = 7;
    EXPECT_RESULT(streams->read(stream, &byte, 0, &count), 0x90800001);
    EXPECT_RESULT(streams->read(stream, nullptr, 1, &count), 0x90800001);
    EXPECT_RESULT(streams->read(nullptr, &byte, 1, &count), 0x90800001);
    EXPECT_RESULT(streams->read(reinterpret_cast<mervo_iostream_handle>(const_cast<mervo_manager_interface*>(manager)),
                                &byte, 1, &count),
                  0x90800321);
    EXPECT_EQ(source.reads, 0);
    EXPECT_EQ(count, 7u);
    EXPECT_OK(streams->read(stream, &byte, 1, &count));
    EXPECT_EQ(count, 1u);
    EXPECT_OK(streams->release_stream(stream));
}

TEST_F(Interfaces, ADataStreamKeepsItsHandleUntilItIsClosed) {
    Source source;
    mervo_iostream_handle stream = nullptr;
    ASSERT_OK(streams->create(support::no_owner(), &source, &readable, &stream));
    vorn_stream_record* data_stream = nullptr;
    ASSERT_OK(_sdkmgr_iostream_to_stream(stream, &data_stream));
    EXPECT_OK(streams->release_stream(stream));
    EXPECT_EQ(source.released, 0);

    void* all = nullptr;
    uint64_t size = 0;
    ASSERT_OK(vorn_stream_read_all(data_stream, &all, &size));
    EXPECT_EQ(std::string(static_cast<const char*>(all), size), "aaa");
    vorn_memory_free(all);
    EXPECT_OK(vorn_stream_release(data_stream));
    EXPECT_EQ(source.released, 1);
}

TEST_F(Interfaces, AClientsStreamsGoWithTheClient) {
    Source source;
    mervo_iostream_handle stream = nullptr;
    const mervo_client_handle owner = client();
    ASSERT_OK(streams->create(owner, &source, &readable, &stream));
    EXPECT_OK(streams->addref(stream));
    EXPECT_OK(manager->client_release(owner));
    EXPECT_EQ(source.released, 1);
}

}  // namespace
