/*
 * Restarts the library under chosen environment variables and checks what the start logged, which
 * options it set and which log files it opened. Variables holds settings in the process for one
 * scope, and the fixture's restart wraps it around a shutdown and an initialize, so options
 * checked afterwards were taken in during the start. A key matched against a digest opens a
 * further group of variables. That digest outlives a restart, so the fixture sets it beforehand
 * and clears it at the end.
 */
#include "manager/environment/environment.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "manager/logging/logging.h"
#include "started.h"
#include "support/folder.h"

namespace {

// MD5 of "open sesame", by md5sum.
constexpr const char* digest = "54ef36ec71201fdf9d1423fd26f97f6b";

// The C library's environment and, on Windows, the process's, which the library reads.
void set_variable(const std::string& name, const std::string& value) {
#if defined(_WIN32)
    _putenv_s(name.c_str(), value.c_str());
#else
    // The last argument, 1, replaces a value that is already there; with 0 the old one would stay.
    setenv(name.c_str(), value.c_str(), 1);
#endif
}

void unset_variable(const std::string& name) {
#if defined(_WIN32)
    // On Windows an empty value removes the variable, so set_variable with an empty string does
    // the same there, while elsewhere the variable stays present but empty.
    _putenv_s(name.c_str(), "");
#else
    unsetenv(name.c_str());
#endif
}

// Holds the variables for as long as it lives. The destructor unsets them and does not put earlier
// values back.
struct Variables {
    explicit Variables(std::vector<std::pair<std::string, std::string>> set) : set_(std::move(set)) {
        for (const auto& [name, value] : set_) set_variable(name, value);
    }
    ~Variables() {
        for (const auto& [name, value] : set_) unset_variable(name);
    }

private:
    std::vector<std::pair<std::string, std::string>> set_;
};

struct Environment : support::Started {
    // Set before any restart, because the key is judged while initialize runs.
    Environment() { _sdkmgr_env_diagnostics_digest_set(digest); }
    ~Environment() override {
        _sdkmgr_env_diagnostics_digest_set(nullptr);
        // Puts back asynchronous logging, which a test below switches off through its variable.
        _sdkmgr_logging_async_set(true);
    }

    // Starts the library anew with these variables, and answers the lines that the start logged.
    std::vector<std::string> restart(std::vector<std::pair<std::string, std::string>> set) {
        // Collecting begins before the shutdown, so the new start's first lines are caught too.
        // The answer is built before the locals go, and the variables are then unset before the
        // collector ends.
        support::CallbackLines lines(MERVO_LOG_GROUP_ALL, MERVO_LOG_LEVEL_ALL);
        EXPECT_OK(mervo_manager_shutdown());
        const Variables variables(std::move(set));
        EXPECT_OK(mervo_manager_initialize(&manager));
        return lines.texts();
    }

    // Null stands for any failed lookup, and EXPECT_STREQ accepts it only against an expected
    // null.
    static const char* default_option(const char* key) {
        const char* value = nullptr;
        return mervo_manager_user_option_get(nullptr, key, &value) == 0 ? value : nullptr;
    }

    support::TemporaryFolder folder;
};

TEST_F(Environment, EveryVariableIsAnnouncedAndBlankPathsOpenNothing) {
    const auto lines = restart({{"MERVO_DEBUG_LOG", "   "}, {"MERVO_METRICS_LOG", ""}});
    // The value is announced untrimmed: one space after the colon and the three blanks make four.
    EXPECT_THAT(lines, testing::Contains("**ENV: MERVO_DEBUG_LOG:    "));
    EXPECT_THAT(lines, testing::Not(testing::Contains(testing::HasSubstr("FAILED"))));
    EXPECT_THAT(lines, testing::Contains("Manager Initialize: Version 3.06.1.3084  Built 2015-01-15 20:40-0800"));
    EXPECT_TRUE(folder.names().empty());
    EXPECT_FALSE(_sdkmgr_env_lists_force_update());
}

// A proxy variable counts only if those before it are set: a user without a host gives no option,
// and a host with a password but no user gives the host alone. The host keeps its leading blank,
// unlike the service URL further down.
TEST_F(Environment, ProxyOptionsComeInTheirOrderOnly) {
    const struct {
        std::vector<std::pair<std::string, std::string>> set;
        const char *host, *user, *password;
    } cases[] = {
        {{{"MERVO_PROXY_USER", "someone"}, {"MERVO_PROXY_PASS", "s3cret"}}, nullptr, nullptr, nullptr},
        {{{"MERVO_PROXY_HOST", " proxy:8080"}, {"MERVO_PROXY_PASS", "s3cret"}}, " proxy:8080", nullptr, nullptr},
        {{{"MERVO_PROXY_HOST", "proxy"}, {"MERVO_PROXY_USER", "someone"}, {"MERVO_PROXY_PASS", "s3cret"}},
         "proxy",
         "someone",
         "s3cret"},
    };
    for (const auto& [set, host, user, password] : cases) {
        const auto lines = restart(set);
        EXPECT_STREQ(default_option(mervo_useroption_proxy_host), host);
        EXPECT_STREQ(default_option(mervo_useroption_proxy_username), user);
        EXPECT_STREQ(default_option(mervo_useroption_proxy_password), password);
        EXPECT_THAT(lines, testing::Not(testing::Contains(testing::HasSubstr("s3cret"))));
    }
}

TEST_F(Environment, LogFilesOpenFromTheStartAndTheAsynchronousDefaultCanBeSwitchedOff) {
    const std::string path = folder.path("debug.log");
    // The blanks around the path are trimmed, since the file is found below under its plain name,
    // and "no" shows up there as "(sync)".
    restart({{"MERVO_DEBUG_LOG", " " + path + " "}, {"MERVO_ASYNC_LOGGING", "no"}, {"MERVO_LISTS_FORCE_UPDATE", "1"}});
    ASSERT_OK(mervo_manager_shutdown());
    EXPECT_THAT(folder.read("debug.log"), testing::HasSubstr("MERVO 3.06.1 for Windows (x64) (sync)"));
    EXPECT_THAT(folder.read("debug.log"), testing::HasSubstr("Manager Initialize"));
    // Still true although the variable is gone and the library has stopped: the answer was fixed
    // at the start.
    EXPECT_TRUE(_sdkmgr_env_lists_force_update());
}

TEST_F(Environment, TheDiagnosticsKeyOpensTheDiagnosticsVariables) {
    const std::string validation = folder.path("validation.log");
    // The plus sign is not part of the file name. The last value is only blanks and counts as not
    // set, so its option stays null even when the key is accepted.
    const std::vector<std::pair<std::string, std::string>> diagnostics = {
        {"MERVO_VALIDATION_LOG", "+" + validation},
        {"MERVO_SERVICE_URL", " https://elsewhere "},
        {"MERVO_DO_NOT_COMPRESS_REQUESTS", "yes"},
        {"MERVO_DO_NOT_ENCRYPT_REQUESTS", "  "},
    };
    const auto with_key = [&](const char* key) {
        auto set = diagnostics;
        set.emplace_back("MERVO_ENVIRONMENT_KEY", key);
        return set;
    };

    // The refused start has to come first, since an accepted one creates the validation file that
    // must not exist here.
    const auto refused = restart(with_key("open sesame!"));
    EXPECT_EQ(default_option(mervo_useropt_service_url), nullptr);
    EXPECT_FALSE(std::filesystem::exists(validation));
    EXPECT_THAT(refused, testing::Contains("**ENV: MERVO_ENVIRONMENT_KEY is invalid"));
    EXPECT_THAT(refused, testing::Not(testing::Contains(testing::HasSubstr("sesame"))));
    EXPECT_EQ(std::ranges::count_if(refused, [](const std::string& line) { return line.starts_with("Manager Init"); }),
              1);

    // Accepted despite the outer blanks, the tab and the capitals, so the key is trimmed and its
    // case folded before it is compared with the digest.
    restart(with_key("  Open SESAME\t"));
    EXPECT_STREQ(default_option(mervo_useropt_service_url), "https://elsewhere");
    EXPECT_STREQ(default_option(mervo_useropt_skip_compression), "yes");
    EXPECT_EQ(default_option(mervo_useropt_skip_encryption), nullptr);
    ASSERT_OK(mervo_manager_shutdown());
    // The validation package reaches no callback group: its lines are in its file.
    const std::string lines = folder.read("validation.log");
    EXPECT_THAT(lines, testing::HasSubstr("** MERVO Validation Log Enabled"));
    EXPECT_THAT(lines, testing::HasSubstr("Manager Initialize: Version 3.06.1.3084  Built 2015-01-15 20:40-0800"));
}

// What the variables set may fail without failing the start.
TEST_F(Environment, AStartWithVariablesFailsWholeOrNotAtAll) {
    ASSERT_OK(mervo_manager_shutdown());
    // Set here and not through restart, because they must outlast every start made below.
    const Variables variables({{"MERVO_PROXY_HOST", "proxy"},
                               {"MERVO_PROXY_USER", "someone"},
                               {"MERVO_ENVIRONMENT_KEY", "open sesame"},
                               {"MERVO_SERVICE_URL", "https://elsewhere"},
                               {"MERVO_HTTP_LOG", folder.path("http.log")}});
    // A run ends stopped either way: a failed start must answer 0x9080000A and is not shut down,
    // while a successful one is paired with its own shutdown. Without that the next run would not
    // begin from a stopped library.
    support::refuse_each_allocation([](const support::allocator::Refusal&) {
        const vorn_result result = mervo_manager_initialize(nullptr);
        if (result != 0) {
            EXPECT_RESULT(result, 0x9080000A);
            return;
        }
        EXPECT_OK(mervo_manager_shutdown());
    });
    // With allocations no longer refused, the same variables must give all their options, and the
    // fixture has a running library again.
    ASSERT_OK(mervo_manager_initialize(&manager));
    EXPECT_STREQ(default_option(mervo_useroption_proxy_username), "someone");
    EXPECT_STREQ(default_option(mervo_useropt_service_url), "https://elsewhere");
}

// With no digest even an empty key is refused, and a null key is refused with one. The checks call
// the function directly, so a changed digest counts at once, without a restart.
TEST_F(Environment, WithoutADigestNoKeyIsAccepted) {
    _sdkmgr_env_diagnostics_digest_set(nullptr);
    EXPECT_FALSE(sdkmgr::environment::diagnostics_key_accepted(""));
    EXPECT_FALSE(sdkmgr::environment::diagnostics_key_accepted("open sesame"));
    _sdkmgr_env_diagnostics_digest_set(digest);
    EXPECT_TRUE(sdkmgr::environment::diagnostics_key_accepted("open sesame"));
    EXPECT_FALSE(sdkmgr::environment::diagnostics_key_accepted(nullptr));
}

}  // namespace
