#include <string>
#include <vector>

#include "fake_lookup.h"
#include "manager/handles/table.h"
#include "started.h"

namespace {

using support::Started;

constexpr const char* tag = "0123456789abcdef";

struct Users : Started {
    ~Users() override { fake::LookupProvider::current = nullptr; }

    // A provider of a sibling library's client, which registers users.
    void add_provider() {
        fake::LookupProvider::current = &provider;
        provider.userinfo = query<mervo_userinfo_interface>(MERVO_USERINFO_INTERFACE);
        const mervo_lookup_provider_interface table = provider.table();
        ASSERT_OK(manager->interface_register(client(), MERVO_LOOKUP_PROVIDER_INTERFACE, "fake", &table, sizeof table,
                                              nullptr, nullptr));
    }

    void TearDown() override { give_back(provider.userinfo); }

    // The serialized text of a new user, or the code that refused it.
    static std::string registered(const char* mode, const char* cid = "cid-1", const char* ctag = tag,
                                  const char* cver = "1.0") {
        const char* text = nullptr;
        const vorn_result result = mervo_manager_user_register(mode, cid, ctag, cver, &text);
        if (result != 0) return "refused " + std::to_string(result);
        std::string plain_text = plain(text);
        EXPECT_OK(mervo_manager_string_free(text));
        return plain_text;
    }

    static mervo_user_handle created(const std::string& fields, vorn_result expected = 0, const char* cid = nullptr) {
        char* text = nullptr;
        EXPECT_OK(_sdkmgr_serialization_encode_string(fields.c_str(), &text));
        mervo_user_handle user = nullptr;
        EXPECT_RESULT(mervo_manager_user_create(text, cid, &user), expected) << fields;
        vorn_memory_free(text);
        return user;
    }

    static uint8_t local_only(mervo_user_handle user) {
        uint8_t answer = 99;
        EXPECT_OK(mervo_manager_user_is_localonly(user, &answer));
        return answer;
    }

    fake::LookupProvider provider;
};

TEST_F(Users, LocalOnlyRegistrationAsksNoProviderAndHoldsTheFourFields) {
    add_provider();
    EXPECT_EQ(registered(mervo_userregmode_localonly, "id=7", tag, "2.1"),
              "rol=0,cid=id=7,ctag=" + std::string(tag) + ",cver=2.1");
    EXPECT_EQ(registered("any other mode"), "rol=0,cid=cid-1,ctag=" + std::string(tag) + ",cver=1.0");
    EXPECT_EQ(provider.created, 0);
}

TEST_F(Users, RegistrationRefusesWhatTheTextCannotCarry) {
    const struct {
        const char *cid, *ctag, *cver;
    } cases[] = {
        {"", tag, "1"},        {"c", tag, ""},
        {"c", "", "1"},        {"c", "0123456789abcdef0123456789abcdef0", "1"},
        {"c", "12g4", "1"},    {"c,uid=9", tag, "1"},
        {"c", tag, "1,uid=9"}, {"c", " 1f ", "1"},
    };
    for (const auto& [cid, ctag, cver] : cases) {
        const vorn_result expected = std::string(ctag) == " 1f " ? 0 : 0x90800001;
        const char* text = nullptr;
        EXPECT_RESULT(mervo_manager_user_register(mervo_userregmode_localonly, cid, ctag, cver, &text), expected)
            << cid << " " << ctag << " " << cver;
        mervo_manager_string_free(text);
    }
    EXPECT_RESULT(mervo_manager_user_register(mervo_userregmode_localonly, "c", tag, "1", nullptr), 0x90800001);
    EXPECT_RESULT(mervo_manager_user_register(nullptr, "c", tag, "1", nullptr), 0x90800001);
}

TEST_F(Users, OnlineRegistrationWithoutProviderHandsOutNothing) {
    const uint64_t handles = sdkmgr::handles::count();
    EXPECT_EQ(registered(mervo_userregmode_online), "refused " + std::to_string(0x90800168));
    EXPECT_EQ(last_code(), 0x90800168u);
    EXPECT_THAT(last_description(), testing::StartsWith("No User Registration facility is available."));
    EXPECT_EQ(sdkmgr::handles::count(), handles);
}

TEST_F(Users, OnlineRegistrationTakesTheFieldsThatTheProviderSets) {
    add_provider();
    const std::string text = registered(mervo_userregmode_online);
    EXPECT_EQ(text, "rol=1,cid=cid-1,ctag=" + std::string(tag) + ",cver=1.0,uid=uid-1");
    EXPECT_EQ(provider.created, 1);
    EXPECT_EQ(provider.released, 1);

    const mervo_user_handle user = created(text);
    EXPECT_EQ(local_only(user), 0);
    EXPECT_OK(mervo_manager_user_release(user));
}

TEST_F(Users, OnlineRegistrationSucceedsOnlyWhenAProviderRegistered) {
    add_provider();
    const struct {
        uint32_t capabilities;
        vorn_result answer;
        std::string outcome;
    } cases[] = {
        {MERVO_LOOKUP_CAPABILITY_ONLINE, 0x10160003, "refused " + std::to_string(0x90800003)},  // no USER/$IDENT
        {MERVO_LOOKUP_CAPABILITY_ONLINE, 0x90040084, "refused " + std::to_string(0x90800084)},  // a time-out
        {MERVO_LOOKUP_CAPABILITY_ONLINE, 0x90160162, "refused " + std::to_string(0x90800162)},
        {0x10, 0, "refused " + std::to_string(0x90800168)},  // asks nobody: it cannot look up
    };
    for (const auto& [capabilities, answer, outcome] : cases) {
        provider.capabilities = capabilities;
        provider.register_answer = answer;
        EXPECT_EQ(registered(mervo_userregmode_online), outcome) << std::hex << answer;
    }

    // A second provider's status after one has registered the user is no failure.
    provider.capabilities = MERVO_LOOKUP_CAPABILITY_ONLINE;
    provider.register_answer = 0;
    fake::LookupProvider second;
    second.register_answer = 0x10160003;
    const mervo_lookup_provider_interface table = second.table();
    ASSERT_OK(manager->interface_register(client(201), MERVO_LOOKUP_PROVIDER_INTERFACE, nullptr, &table, sizeof table,
                                          nullptr, nullptr));
    EXPECT_EQ(registered(mervo_userregmode_online).substr(0, 5), "rol=1");
}

TEST_F(Users, CreationChecksTheTextAndLeavesNoHandleWhenItFails) {
    const uint64_t handles = sdkmgr::handles::count();
    const std::string cid = "cid=c,ctag=1f,cver=1";
    created("rol=1," + cid, 0x90800169, "another");
    created("rol=1,ctag=1f,cver=1", 0x90800169, "c");
    created("rol=1,cid=c,cver=1", 0x90800166);
    created("rol=1,cid,ctag=1f,cver=1", 0x90800166);
    EXPECT_EQ(sdkmgr::handles::count(), handles);

    mervo_user_handle user = nullptr;
    EXPECT_RESULT(mervo_manager_user_create("bm90IGEgdXNlcg==", nullptr, &user), 0x90800403);
    EXPECT_EQ(last_description(), "User Create: error deserializing user data");
    EXPECT_RESULT(mervo_manager_user_create("!", nullptr, &user), 0x90800009);
    EXPECT_RESULT(mervo_manager_user_create(nullptr, nullptr, &user), 0x90800001);
    EXPECT_RESULT(mervo_manager_user_create("QQ==", nullptr, nullptr), 0x90800001);
    EXPECT_EQ(user, nullptr);
    EXPECT_EQ(sdkmgr::handles::count(), handles);
}

TEST_F(Users, TheRoleFollowsTheUidWhenTheTextHasNone) {
    for (const auto& [fields, expected] :
         std::vector<std::pair<std::string, uint8_t>>{{",,cid=c,ctag=1f,cver=1,uid=9,", 0},
                                                      {"cid=c,ctag=1f,cver=1", 1},
                                                      {"rol=0,cid=c,ctag=1f,cver=1,uid=9", 1}}) {
        const mervo_user_handle user = created(fields, 0, "c");
        EXPECT_EQ(local_only(user), expected) << fields;
        EXPECT_OK(mervo_handle_release(user));
    }
}

TEST_F(Users, ReleaseAndChecksRefuseWhatIsNoUser) {
    const mervo_client_handle other = client();
    const auto not_a_user = reinterpret_cast<mervo_user_handle>(other);
    uint8_t answer = 0;
    EXPECT_OK(mervo_manager_user_release(nullptr));
    EXPECT_RESULT(mervo_manager_user_release(not_a_user), 0x90800321);
    EXPECT_RESULT(mervo_manager_user_release(reinterpret_cast<mervo_user_handle>(&answer)), 0x90800320);
    EXPECT_RESULT(mervo_manager_user_is_localonly(nullptr, &answer), 0x90800001);
    EXPECT_RESULT(mervo_manager_user_is_localonly(not_a_user, &answer), 0x90800321);
    EXPECT_RESULT(mervo_manager_user_option_set(not_a_user, mervo_useroption_info_os, "x"), 0x90800321);
    EXPECT_RESULT(mervo_manager_user_set_autoregister(
                      not_a_user, [](void*, const char*, const char*) {}, nullptr),
                  0x90800321);
    EXPECT_EQ(last_code(), 0x90800321u);
}

TEST_F(Users, NothingWorksBeforeTheStart) {
    ASSERT_OK(mervo_manager_shutdown());
    const char* text = nullptr;
    mervo_user_handle user = nullptr;
    EXPECT_RESULT(mervo_manager_user_register(mervo_userregmode_localonly, "c", tag, "1", &text), 0x90800007);
    EXPECT_RESULT(mervo_manager_user_create("QQ==", nullptr, &user), 0x90800007);
    EXPECT_RESULT(mervo_manager_user_option_get(nullptr, mervo_useroption_info_os, &text), 0x90800007);
    EXPECT_EQ(mervo_manager_error_info()->description, std::string("Manager not initialized"));
}

TEST_F(Users, RefusedAllocationsLeaveNothingBehind) {
    // The thread's error information is made once, and stays; a custom description in it goes with the next outcome.
    const auto record_a_standard_outcome = [this] {
        EXPECT_RESULT(mervo_manager_user_release(reinterpret_cast<mervo_user_handle>(&manager)), 0x90800320);
    };
    record_a_standard_outcome();
    support::refuse_each_allocation([&](const support::allocator::Refusal& refusal) {
        const vorn::Finally forget_description(record_a_standard_outcome);
        const char* text = nullptr;
        const vorn_result result = mervo_manager_user_register(mervo_userregmode_localonly, "c", tag, "1", &text);
        if (!refusal.happened()) {
            ASSERT_OK(result);
        }
        if (result != 0) return;
        mervo_user_handle user = nullptr;
        if (mervo_manager_user_create(text, "c", &user) == 0) {
            EXPECT_OK(mervo_manager_user_release(user));
        }
        EXPECT_OK(mervo_manager_string_free(text));
    });
}

// ---- Options ----

TEST_F(Users, OptionsStartFromTheDefaultsAndFoldTheCaseOfKeys) {
    const mervo_user_handle user = created("cid=c,ctag=1f,cver=1");
    const char* value = nullptr;
    EXPECT_OK(mervo_manager_user_option_get(user, "MERVO_USEROPTION_NETWORK_TIMEOUT", &value));
    EXPECT_STREQ(value, "30000");
    EXPECT_OK(mervo_manager_user_option_set(nullptr, mervo_useroption_info_mfg, "maker"));
    EXPECT_RESULT(mervo_manager_user_option_get(user, mervo_useroption_info_mfg, &value), 0x10800003);
    EXPECT_OK(mervo_manager_user_option_get(nullptr, mervo_useroption_info_mfg, &value));
    EXPECT_STREQ(value, "maker");
    EXPECT_RESULT(mervo_manager_user_option_get(user, mervo_useroption_info_os, nullptr), 0x90800001);

    for (const char* refused : {"unknown", mervo_useropt_skip_compression, "MERVO_USEROPTION_INFO_OS"}) {
        EXPECT_RESULT(mervo_manager_user_option_set(user, refused, "1"), 0x90800001) << refused;
    }
    EXPECT_RESULT(mervo_manager_user_option_set(user, mervo_useroption_info_os, nullptr), 0x90800001);

    EXPECT_OK(mervo_manager_user_option_set(user, mervo_useroption_info_rawuid, "raw"));
    EXPECT_OK(mervo_manager_user_option_get(user, mervo_useroption_info_uid, &value));
    EXPECT_EQ(std::string(value).size(), 16u);
    EXPECT_RESULT(mervo_manager_user_option_get(user, mervo_useroption_info_rawuid, &value), 0x10800003);
    EXPECT_OK(mervo_manager_user_release(user));
}

TEST_F(Users, OnlineLookupModesNeedARegisteredUserOrAnAutoRegistration) {
    const mervo_user_handle local = created("cid=c,ctag=1f,cver=1");
    const mervo_user_handle online = created("rol=1,cid=c,ctag=1f,cver=1");
    EXPECT_RESULT(mervo_manager_user_option_set(local, mervo_useroption_lookup_mode, mervo_lookupmode_online_cacheonly),
                  0x90800168);
    EXPECT_OK(mervo_manager_user_option_set(local, mervo_useroption_lookup_mode, mervo_lookupmode_local));
    EXPECT_OK(mervo_manager_user_option_set(online, mervo_useroption_lookup_mode, mervo_lookupmode_online_nocache));
    EXPECT_OK(mervo_manager_user_option_set(nullptr, mervo_useroption_lookup_mode, mervo_lookupmode_online_norcache));
    EXPECT_OK(mervo_manager_user_set_autoregister(
        local, [](void*, const char*, const char*) {}, nullptr));
    EXPECT_OK(mervo_manager_user_option_set(local, mervo_useroption_lookup_mode, mervo_lookupmode_online));
    EXPECT_RESULT(mervo_manager_user_set_autoregister(local, nullptr, nullptr), 0x90800001);
    EXPECT_OK(mervo_manager_user_release(local));
    EXPECT_OK(mervo_manager_user_release(online));
}

TEST_F(Users, ACacheExpirationOfAUserLowersTheDefault) {
    const mervo_user_handle user = created("cid=c,ctag=1f,cver=1");
    const char* value = nullptr;
    const struct {
        mervo_user_handle on;
        const char *set, *then_default;
    } steps[] = {
        {user, "-5", nullptr}, {user, "600", "600"},  {user, "900", "600"},
        {user, "300", "300"},  {nullptr, "-1", "-1"}, {user, "1200", "1200"},
    };
    for (const auto& [on, set, then_default] : steps) {
        EXPECT_OK(mervo_manager_user_option_set(on, mervo_useroption_cache_expiration, set));
        const vorn_result result = mervo_manager_user_option_get(nullptr, mervo_useroption_cache_expiration, &value);
        if (then_default) {
            EXPECT_OK(result);
            EXPECT_STREQ(value, then_default) << set;
        } else {
            EXPECT_RESULT(result, 0x10800003) << set;
        }
    }
    EXPECT_OK(mervo_manager_user_option_get(user, mervo_useroption_cache_expiration, &value));
    EXPECT_STREQ(value, "1200");
    EXPECT_OK(mervo_manager_user_release(user));
}

TEST_F(Users, OptionsAndFieldsOfOneUserChangeOnManyThreads) {
    const mervo_user_handle user = created("cid=c,ctag=1f,cver=1");
    auto* userinfo = query<mervo_userinfo_interface>(MERVO_USERINFO_INTERFACE);
    support::run_on_threads(5, [&](int index) {
        const std::string value = std::to_string(index);
        for (int round = 0; round < 200; ++round) {
            if (index == 4) {  // the application sets the default while users lower it
                EXPECT_OK(mervo_manager_user_option_set(nullptr, mervo_useroption_cache_expiration, "0"));
                continue;
            }
            const char* read = nullptr;
            EXPECT_OK(mervo_manager_user_option_set(user, mervo_useroption_location_id, value.c_str()));
            // The text is borrowed only until another thread sets the option: it is not read here.
            EXPECT_OK(mervo_manager_user_option_get(user, mervo_useroption_location_id, &read));
            EXPECT_NE(read, nullptr);
            EXPECT_OK(userinfo->option_get(user, mervo_useroption_location_id, &read));
            EXPECT_OK(userinfo->field_set(user, "utag", value.c_str()));
            EXPECT_OK(mervo_manager_user_option_set(user, mervo_useroption_cache_expiration, value.c_str()));
        }
    });
    const char* last = nullptr;
    EXPECT_OK(mervo_manager_user_option_get(user, mervo_useroption_location_id, &last));
    EXPECT_THAT(last,
                testing::AnyOf(testing::StrEq("0"), testing::StrEq("1"), testing::StrEq("2"), testing::StrEq("3")));
    const char* lowest = nullptr;
    EXPECT_OK(mervo_manager_user_option_get(nullptr, mervo_useroption_cache_expiration, &lowest));
    EXPECT_STREQ(lowest, "0");
    give_back(userinfo);
    EXPECT_OK(mervo_manager_user_release(user));
}

TEST_F(Users, AProxyPasswordReachesNoLog) {
    support::CallbackLines lines(MERVO_LOG_GROUP_ALL, MERVO_LOG_LEVEL_ALL);
    EXPECT_OK(mervo_manager_user_option_set(nullptr, mervo_useroption_proxy_username, "someone"));
    EXPECT_OK(mervo_manager_user_option_set(nullptr, mervo_useroption_proxy_password, "s3cret"));
    const std::vector<std::string> texts = lines.texts();
    EXPECT_THAT(texts, testing::Contains(testing::HasSubstr("someone")));
    EXPECT_THAT(texts, testing::Contains(testing::HasSubstr(mervo_useroption_proxy_password)));
    EXPECT_THAT(texts, testing::Not(testing::Contains(testing::HasSubstr("s3cret"))));
}

}  // namespace
