#include "service/crypt/cipher_state.h"

#include <atomic>
#include <string>

#include "cipher_fixture.h"

namespace {

using namespace suite;

struct CipherState : Suite {
    ~CipherState() override { yelt_cipher_state_done(); }

    static vorn::Ref<yelt_cipher_state> current() {
        vorn::Ref<yelt_cipher_state> record;
        EXPECT_OK(yelt_cipher_state_get(record.out()));
        return record;
    }
};

TEST_F(CipherState, StartsWithAClientKeyPairAndNoServerKey) {
    vorn::Ref<yelt_cipher_state> none;
    EXPECT_RESULT(yelt_cipher_state_get(none.out()), 0x90160007);
    ASSERT_OK(yelt_cipher_state_init("vx-crypt-4", 2));
    const auto record = current();
    EXPECT_STREQ(record->client_algorithm, "vx-crypt-4");
    EXPECT_EQ(record->client_version, 2U);
    EXPECT_EQ(std::string(record->client_public_key).size(), 100U);
    EXPECT_EQ(std::string(record->client_private_key).size(), 184U);
    EXPECT_EQ(record->server_public_key, nullptr);
    EXPECT_EQ(record->server_algorithm, nullptr);

    const std::string blob = encrypt("vx-crypt-4", 2, record->client_public_key, "data").bytes;
    EXPECT_EQ(decrypt("vx-crypt-4", 2, record->client_private_key, blob), gives("data"));

    EXPECT_RESULT(yelt_cipher_state_create(nullptr, 2), 0x90160001);
    EXPECT_RESULT(yelt_cipher_state_create("vx-crypt-4", 0), 0x90160001);
    EXPECT_RESULT(yelt_cipher_state_create("vx-crypt-4", 5), 0x900E0001);
    EXPECT_EQ(current().get(), record.get()) << "a failed create keeps the state";
}

TEST_F(CipherState, AnotherServerKeyReplacesTheRecordAndTheSameOneKeepsIt) {
    ASSERT_OK(yelt_cipher_state_init("vx-crypt-4", 2));
    const auto first = current();
    const std::string server_key = key_pair("vx-crypt-4", 2).public_key;

    ASSERT_OK(yelt_cipher_state_accept_server_key("vx-crypt-4", 2, server_key.c_str()));
    const auto second = current();
    EXPECT_NE(second.get(), first.get());
    EXPECT_STREQ(second->server_public_key, server_key.c_str());
    EXPECT_STREQ(second->server_algorithm, "vx-crypt-4");
    EXPECT_EQ(second->server_version, 2U);
    EXPECT_STREQ(second->client_private_key, first->client_private_key);
    EXPECT_EQ(first->server_public_key, nullptr) << "a record never changes";

    ASSERT_OK(yelt_cipher_state_accept_server_key("vx-crypt-4", 2, server_key.c_str()));
    EXPECT_EQ(current().get(), second.get());
    ASSERT_OK(yelt_cipher_state_accept_server_key("vx-crypt-4", 1, server_key.c_str()));
    EXPECT_NE(current().get(), second.get());
    ASSERT_OK(yelt_cipher_state_accept_server_key(nullptr, 1, nullptr));
    EXPECT_EQ(current()->server_public_key, nullptr);
}

TEST_F(CipherState, ReadersKeepTheirRecordWhileOthersReplaceIt) {
    ASSERT_OK(yelt_cipher_state_init("vx-crypt-4", 1));
    std::atomic<int> failures{0};
    support::run_on_threads(8, [&](int index) {
        for (int round = 0; round < 200; ++round) {
            if (index % 2 == 0) {
                const std::string key = "key " + std::to_string(index) + " " + std::to_string(round);
                if (yelt_cipher_state_accept_server_key("vx-crypt-4", 1, key.c_str()) != 0) ++failures;
                continue;
            }
            yelt_cipher_state* record = nullptr;
            if (yelt_cipher_state_get(&record) != 0 || std::string(record->client_algorithm) != "vx-crypt-4") {
                ++failures;
            }
            yelt_cipher_state_release(record);
        }
    });
    EXPECT_EQ(failures, 0);
}

TEST_F(CipherState, RefusedMemoryLeavesTheStateAsItWas) {
    ASSERT_OK(yelt_cipher_state_init("vx-crypt-4", 2));
    const auto first = current();
    support::refuse_each_allocation([&](const support::allocator::Refusal& refusal) {
        const vorn_result result = yelt_cipher_state_accept_server_key("vx-crypt-4", 2, "a key");
        if (refusal.happened() && result != 0) {
            EXPECT_RESULT(result, 0x90160002);
            EXPECT_EQ(current().get(), first.get());
        } else {
            EXPECT_OK(result);
            yelt_cipher_state_set(first.get());
        }
    });
}

}  // namespace
