/*
 * Sets an environment variable with the Windows call and reads it back through the runtime, which
 * must deliver the whole value as UTF-8 or leave the buffer as it was.
 */
#include <windows.h>

#include <string>

#include "runtime/core/process.h"
#include "support/fixture.h"
#include "support/reports.h"

namespace {

struct Environment : support::Fixture {
    Environment() : Fixture({vorn::steps::process}) {}
    // The variable belongs to the process, so it would otherwise outlive the test.
    ~Environment() override { SetEnvironmentVariableW(L"MERVO_TEST_VALUE", nullptr); }
};

TEST_F(Environment, AValueIsReadWholeOrNotAtAll) {
    const std::wstring long_value(500, L'x');
    const std::string long_text(500, 'x');
    // Sizes count UTF-8 bytes and the terminator: 500 letters need 501, the accented letter 3. The
    // emoji would fit in its 5 but is refused all the same. An empty value and a missing one give
    // the same status.
    const struct {
        const wchar_t* value;
        uint64_t size;
        vorn_result result;
        const char* read;
    } cases[] = {
        {long_value.c_str(), 501, 0, long_text.c_str()},
        {long_value.c_str(), 500, 0x90050008, nullptr},
        {L"\u00E9", 3, 0, "\u00E9"},
        {L"\U0001F600", 5, 0x900503A0, nullptr},
        {L"", 9, 0x101E0003, nullptr},
        {nullptr, 9, 0x101E0003, nullptr},
        {L"a", 0, 0x901E0001, nullptr},
    };
    support::Reports reports;
    for (const auto& one : cases) {
        SetEnvironmentVariableW(L"MERVO_TEST_VALUE", one.value);
        char buffer[501] = "old";
        EXPECT_RESULT(vorn_process_getenv("MERVO_TEST_VALUE", buffer, one.size), one.result);
        EXPECT_STREQ(buffer, one.read ? one.read : "old");
        EXPECT_EQ(reports.take().size(), vorn_failed(one.result) ? 1U : 0U);
    }
}

TEST_F(Environment, AValueThatIsNoUnicodeIsRefused) {
    const wchar_t lone_surrogate[] = {L'a', 0xD800, 0};
    SetEnvironmentVariableW(L"MERVO_TEST_VALUE", lone_surrogate);
    char buffer[16] = "old";
    EXPECT_TRUE(vorn_failed(vorn_process_getenv("MERVO_TEST_VALUE", buffer, sizeof buffer)));
    EXPECT_STREQ(buffer, "old");
}

}  // namespace
