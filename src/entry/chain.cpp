#include "entry/chain.h"

#include "entry/tables.h"

VORN_SOURCE(manager, "mervo_manager");

namespace entry = sdkmgr::entry;

vorn_result _sdkmgr_manager_init_all() {
    VORN_TRY(vorn::start_steps(entry::support_starts));

    for (const entry::Action& step : entry::manager_starts) {
        if (const vorn_result result = step.run()) {
            VORN_REPORT(result);
            _sdkmgr_manager_shutdown_all(false);
            for (const vorn::Step& package : entry::support_starts) package.stop();
            return result;
        }
    }
    return vorn::ok;
}

vorn_result _sdkmgr_manager_shutdown_all(bool final) {
    for (const entry::Action& step : entry::teardown) {
        if (final || !step.final_only) step.run();
    }
    if (final) {
        for (const auto stop : entry::support_stops) stop();
    }
    return vorn::ok;
}
