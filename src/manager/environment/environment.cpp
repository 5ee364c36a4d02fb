/*
 * Turns environment variables into log files, user options and flags. Each variable is read
 * through a short-lived object that also announces it in the log. One reader handles the standing
 * logs, the proxy and the forced list update; the other handles the diagnostics rows and goes on
 * only after the key's MD5 digest matches the current one. That digest is the built-in one until
 * another is set. The digest and the force-update flag are process-wide and published through
 * atomics.
 */
#include "manager/environment/environment.h"

#include <atomic>
#include <cstring>

#include "manager/environment/variables.h"
#include "manager/logging/logging.h"
#include "manager/users/user.h"
#include "runtime/codec/md5.h"
#include "runtime/core/process.h"
#include "runtime/log/log.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "settings.h"

VORN_SOURCE(manager, "mervo_manager");

namespace {

namespace variables = sdkmgr::environment::variables;
using variables::LogVariable;
using variables::OptionVariable;

constexpr uint32_t all_levels = MERVO_LOG_LEVEL_ALL;

// An MD5 digest has 16 bytes, hence 32 hexadecimal digits; the array below adds the terminator.
constexpr uint64_t digest_digits = 32;
constinit char diagnostics_digest[digest_digits + 1] = {};
constinit std::atomic<bool> digest_replaced{false};
constinit std::atomic<bool> lists_force_update{false};

const char* current_digest() {
    // Pairs with the release store in the setter: whoever sees true also sees the digest text
    // written before it.
    return digest_replaced.load(std::memory_order_acquire) ? diagnostics_digest
                                                           : vorn::settings::diagnostics_key_digest;
}

// One variable, read as the system has it. Unset, and too long for the buffer, are alike.
class Variable {
public:
    // Values of secrets are announced without their text.
    enum Announce { silent, with_value, hidden };

    explicit Variable(const char* name, Announce announce = with_value) : name_(name) {
        set_ = vorn_process_getenv(name, buffer_, sizeof buffer_) == vorn::ok;
        if (!set_) return;
        if (announce == with_value) VORN_LOG(info, "**ENV: %s: %s", name, buffer_);
        if (announce == hidden) VORN_LOG(info, "**ENV: %s: (not shown)", name);
    }

    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    bool set() const { return set_; }

    // NULL when it is not set.
    const char* raw() const { return set_ ? buffer_ : nullptr; }

    // NULL when it is not set or holds only blanks.
    char* trimmed() {
        if (!set_) return nullptr;
        char* text = vorn_string_trim(buffer_);
        return *text ? text : nullptr;
    }

    void announce_failure(vorn_result result) const {
        // Writes out the value as well, so this is not for variables announced as hidden.
        VORN_LOG(info, "**ENV: %s: %s (FAILED: %08X)", name_, buffer_, result);
    }

private:
    const char* name_;
    char buffer_[1024];
    bool set_ = false;
};

void open_log(const LogVariable& row) {
    Variable variable(row.name);
    char* path = variable.trimmed();
    if (!path) return;

    if (row.display_name) vorn_log_register_package(row.package, row.display_name);
    uint64_t max_size = 0;
    // For rows that allow it, "+sdk.log" opens "sdk.log" with the largest size limit. Without the
    // plus sign 0 is passed.
    if (row.plus_lifts_size_limit && *path == '+') {
        ++path;
        max_size = UINT64_MAX;
    }
    const vorn_result result = _sdkmgr_log_file_enable(path, row.package, all_levels, row.columns, max_size, 0);
    // The line below goes to the log only after its file has been opened.
    if (result != vorn::ok) return variable.announce_failure(result);
    if (row.enabled_line) {
        vorn::Source{static_cast<vorn::Package>(row.package), vorn_source.name}.log(__LINE__, vorn::log_level::info,
                                                                                    row.enabled_line);
    }
}

// Host, then user, then password: each only when the one before it was stored.
void read_proxy() {
    const Variable host("MERVO_PROXY_HOST");
    // raw() is used, so blanks around a proxy value are stored as they are.
    if (!host.set() || _sdkmgr_user_option_store(nullptr, mervo_useroption_proxy_host, host.raw()) != vorn::ok) return;
    const Variable user("MERVO_PROXY_USER");
    if (!user.set() || _sdkmgr_user_option_store(nullptr, mervo_useroption_proxy_username, user.raw()) != vorn::ok) {
        return;
    }
    const Variable password("MERVO_PROXY_PASS", Variable::hidden);
    if (password.set()) _sdkmgr_user_option_store(nullptr, mervo_useroption_proxy_password, password.raw());
}

}  // namespace

void _sdkmgr_env_read() {
    {
        // Comes first so that the logging mode is set before any log file is opened.
        Variable asynchronous("MERVO_ASYNC_LOGGING", Variable::silent);
        if (const char* value = asynchronous.trimmed()) _sdkmgr_logging_async_set(vorn_string_to_bool(value));
    }
    for (const LogVariable& row : variables::standing_logs) open_log(row);
    read_proxy();

    const Variable force_update("MERVO_LISTS_FORCE_UPDATE");
    lists_force_update.store(vorn_string_to_bool(force_update.raw()), std::memory_order_release);
}

bool _sdkmgr_env_diagnostics_read() {
    {
        // The key gates everything below: unset or refused, no diagnostics log is opened and no
        // option is stored.
        Variable key("MERVO_ENVIRONMENT_KEY", Variable::hidden);
        if (!key.set()) return false;
        if (!sdkmgr::environment::diagnostics_key_accepted(key.raw())) {
            VORN_LOG(warning, "**ENV: MERVO_ENVIRONMENT_KEY is invalid");
            return false;
        }
    }
    for (const LogVariable& row : variables::diagnostics_logs) open_log(row);
    for (const OptionVariable& row : variables::diagnostics_options) {
        Variable variable(row.name);
        // A blank value counts as unset and leaves the option alone. A failed store is not
        // reported, and the next row is still read.
        if (const char* value = variable.trimmed()) _sdkmgr_user_option_store(nullptr, row.key, value);
    }
    return true;
}

bool _sdkmgr_env_lists_force_update() { return lists_force_update.load(std::memory_order_acquire); }

void _sdkmgr_env_diagnostics_digest_set(const char* digest) {
    // While the flag is down, current_digest gives the built-in digest. It is raised again only
    // after the new text is complete.
    digest_replaced.store(false, std::memory_order_release);
    vorn_string_copy(diagnostics_digest, sizeof diagnostics_digest, digest ? digest : "");
    digest_replaced.store(true, std::memory_order_release);
}

namespace sdkmgr::environment {

bool diagnostics_key_accepted(const char* key) {
    const char* digest = current_digest();
    // A digest of any other length refuses every key; setting a null digest, stored as an empty
    // text, has that effect.
    if (!key || std::strlen(digest) != digest_digits) return false;

    char text[1024];
    // Trimming and lower-casing need a writable text, and `key` is the caller's. Outer blanks and
    // ASCII case do not count: " AbC " is hashed as "abc".
    vorn_string_copy(text, sizeof text, key);
    const char* trimmed = vorn_string_to_lower_ascii(vorn_string_trim(text));
    const vorn_md5_context md5 = vorn::md5_of({vorn::bytes_of(trimmed, std::strlen(trimmed))});
    return vorn_string_equal(md5.hex, digest, true);
}

}  // namespace sdkmgr::environment
