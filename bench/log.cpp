/*
 * Times a log line that no mask accepts against one that a channel writes to a file in a temporary
 * folder, and allows the first a twentieth of the time of the second. Both sides run the same
 * setup and the same call and differ only in the level.
 */
#include "runtime/log/log.h"

#include "comparison.h"
#include "runtime/core/guards.h"
#include "support/folder.h"

namespace {

// The manager switches every level on in the enable table, so each line gets as far as the channels' masks.
bench::Body lines_of_level(uint32_t level) {
    return [level](benchmark::State& state) {
        constexpr vorn::Source source{vorn::Package::http, "bench.cpp"};
        constexpr vorn_log_options columns = 0x3F000000;
        const support::TemporaryFolder folder;
        const std::string path = folder.path("log");

        const bench::Running running{vorn::steps::logging};
        vorn::Ref<vorn_log_channel> channel;
        bench::require(vorn_log_open(channel.out(), path.c_str(), 0, false, false, false, nullptr) == 0,
                       "the log opens");
        vorn_log_set_callback(vorn_log_dispatch, vorn_package_group::all, 0xF);
        // The mask takes info and the column bits but not debug, which alone decides which side is
        // filtered.
        vorn_log_enable_package(channel.get(), vorn_package_group::all, vorn::log_level::info | columns);

        for (auto _ : state) source.log(__LINE__, level, "Request %u to %s", 42U, "127.0.0.1");
    };
}

const bool filtered = bench::compare({
    .title = "A log line that no mask lets through",
    .library = lines_of_level(vorn::log_level::debug),
    .reference_title = "one written to a synchronous channel",
    .reference = lines_of_level(vorn::log_level::info),
    .at_most = 1.0 / 20,
});

}  // namespace
