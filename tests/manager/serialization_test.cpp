#include "manager/interfaces/serialization.h"

#include <string>

#include "runtime/codec/base64.h"
#include "runtime/codec/blob.h"
#include "runtime/core/memory.h"
#include "settings.h"
#include "support/fixture.h"

namespace {

struct Serialization : support::Fixture {
    Serialization() : Fixture({vorn::steps::data_encode}) {}

    // What an installation that used `key` has written.
    static std::string written_with(std::string_view key, std::string_view data) {
        void* blob = nullptr;
        uint64_t blob_size = 0;
        EXPECT_OK(vorn_dataencode_encode(data.data(), data.size(), &blob, &blob_size, 3, key.data(), key.size()));
        char* text = nullptr;
        uint64_t size = 0;
        EXPECT_OK(vorn_base64_encode(blob, blob_size, &text, &size, true));
        vorn_memory_free(blob);
        return support::take_text(text);
    }

    static vorn_result decode(const std::string& text, std::string& data) {
        void* bytes = nullptr;
        uint64_t size = 0;
        const vorn_result result = _sdkmgr_serialization_decode(text.c_str(), &bytes, &size);
        if (result == 0) {
            EXPECT_EQ(static_cast<const char*>(bytes)[size], '\0') << "the data is terminated";
            data.assign(static_cast<const char*>(bytes), size);
        }
        _sdkmgr_serialization_free(bytes);
        return result;
    }
};

std::string as_key(const auto& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

TEST_F(Serialization, BytesComeBackWithTheirSizeAndTextsAsTexts) {
    const std::string bytes("a\0b,c=d\xff", 8);
    char* text = nullptr;
    ASSERT_OK(_sdkmgr_serialization_encode(bytes.data(), bytes.size(), &text));
    const std::string serialized = support::take_text(text);
    EXPECT_EQ(serialized.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    std::string data;
    ASSERT_OK(decode(serialized, data));
    EXPECT_EQ(data, bytes);

    ASSERT_OK(_sdkmgr_serialization_encode_string("rol=0,cid=1", &text));
    char* plain = nullptr;
    ASSERT_OK(_sdkmgr_serialization_decode_string(support::take_text(text).c_str(), &plain));
    EXPECT_EQ(support::take_text(plain), "rol=0,cid=1");
}

// Stored texts depend on the format and on the default key: this one was written by an earlier build.
TEST_F(Serialization, ReadsWhatEarlierInstallationsWrote) {
    std::string data;
    ASSERT_OK(decode(written_with(as_key(vorn::settings::serialization_key), "cid=42"), data));
    EXPECT_EQ(data, "cid=42");
    ASSERT_OK(decode(written_with(as_key(vorn::settings::serialization_legacy_key), "cid=43"), data));
    EXPECT_EQ(data, "cid=43");
    ASSERT_OK(decode("WFYxA4a0J2xocxZY4ti8swoxARCU9/lCbsuAckgPgz96FcGulS4WQsJciw==", data));
    EXPECT_EQ(data, "rol=0,cid=7");
}

TEST_F(Serialization, RefusesWhatItCannotOpenAndWritesNothing) {
    const std::string other_key = written_with("another key", "cid=44");
    const std::string not_base64 = "not base64!";
    std::string truncated = written_with(as_key(vorn::settings::serialization_key), "cid=45");
    truncated.resize(truncated.size() / 2);
    for (const std::string& text : {other_key, not_base64, truncated}) {
        void* data = &data;
        uint64_t size = 77;
        const vorn_result result = _sdkmgr_serialization_decode(text.c_str(), &data, &size);
        EXPECT_TRUE(vorn_failed(result)) << text;
        EXPECT_TRUE((result & 0xFFFF0000) == 0x900F0000 || (result & 0xFFFF0000) == 0x90100000 ||
                    (result & 0xFFFF0000) == 0x90070000)
            << std::hex << result;
        EXPECT_EQ(data, &data);
        EXPECT_EQ(size, 77u);
    }
}

TEST_F(Serialization, EmptyInputsAreInvalidArguments) {
    char* text = nullptr;
    void* data = nullptr;
    uint64_t size = 0;
    EXPECT_RESULT(_sdkmgr_serialization_encode("x", 0, &text), 0x90800001);
    EXPECT_RESULT(_sdkmgr_serialization_encode(nullptr, 1, &text), 0x90800001);
    EXPECT_RESULT(_sdkmgr_serialization_encode("x", 1, nullptr), 0x90800001);
    EXPECT_RESULT(_sdkmgr_serialization_decode("", &data, &size), 0x90800001);
    EXPECT_RESULT(_sdkmgr_serialization_decode("QQ==", nullptr, &size), 0x90800001);
    EXPECT_RESULT(_sdkmgr_serialization_encode_string("", &text), 0x90800001);
    EXPECT_RESULT(_sdkmgr_serialization_decode_string(nullptr, &text), 0x90800001);
    EXPECT_RESULT(_sdkmgr_serialization_decode_string("QQ==", nullptr), 0x90800001);
    EXPECT_OK(_sdkmgr_serialization_free(nullptr));
}

TEST_F(Serialization, AllocationFailuresLeaveNothingBehind) {
    support::refuse_each_allocation([](const support::allocator::Refusal& refusal) {
        char* text = nullptr;
        const vorn_result result = _sdkmgr_serialization_encode_string("cid=46", &text);
        if (!refusal.happened()) {
            ASSERT_OK(result);
        }
        if (result != 0) return;
        char* plain = nullptr;
        const vorn_result decoded = _sdkmgr_serialization_decode_string(text, &plain);
        vorn_memory_free(text);
        if (decoded == 0) {
            EXPECT_EQ(support::take_text(plain), "cid=46");
        }
    });
}

}  // namespace
