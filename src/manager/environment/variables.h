// The environment variables that the start reads, as rows: the log files they open and the default options they set.
#pragma once

#include <cstdint>

#include "mervo/manager.h"
#include "runtime/core/codes.h"
#include "runtime/log/log.h"

namespace sdkmgr::environment::variables {

namespace option = vorn::log_option;

inline constexpr vorn_log_options all_columns = MERVO_LOG_OPTION_ALL_COLUMNS;

constexpr uint16_t id_of(vorn::Package package) { return static_cast<uint16_t>(package); }

// A log file that a variable opens.
struct LogVariable {
    const char* name;
    uint16_t package;
    vorn_log_options columns;
    const char* display_name = nullptr;  // registered for the package first
    const char* enabled_line = nullptr;  // logged for the package once the file is open
    bool plus_lifts_size_limit = false;  // "+path" opens the path without a size limit
};

inline constexpr LogVariable standing_logs[] = {
    {"MERVO_DEBUG_LOG", vorn_package_group::all, all_columns},
    {"MERVO_SUBMITTEST_LOG", id_of(vorn::Package::submit_test),
     option::time_column | option::level_column | option::thread_column | option::line_break, "SubmitTest",
     "**ENV: MERVO Submit Testing Log Enabled"},
    // Not this library's metrics package: sibling libraries log there.
    {"MERVO_METRICS_LOG", id_of(vorn::Package::sibling_metrics), option::line_break},
};

inline constexpr LogVariable diagnostics_logs[] = {
    {"MERVO_VALIDATION_LOG", id_of(vorn::Package::validation),
     option::time_column | option::level_column | option::package_column | option::line_break, "Validation",
     "** MERVO Validation Log Enabled", true},
    {"MERVO_YELT_LOG", id_of(vorn::Package::yelt_traffic), 0},
    {"MERVO_HTTP_LOG", id_of(vorn::Package::http_traffic), 0},
};

// A default user option that a variable sets, trimmed.
struct OptionVariable {
    const char* name;
    const char* key;
};

inline constexpr OptionVariable diagnostics_options[] = {
    {"MERVO_SERVICE_URL", mervo_useropt_service_url},
    {"MERVO_CDS_HOST", mervo_useropt_cds_host},
    {"MERVO_DO_NOT_COMPRESS_REQUESTS", mervo_useropt_skip_compression},
    {"MERVO_DO_NOT_ENCRYPT_REQUESTS", mervo_useropt_skip_encryption},
};

}  // namespace sdkmgr::environment::variables
