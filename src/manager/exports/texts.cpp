#include "manager/exports/texts.h"

#include "manager/api.h"
#include "manager/handles/table.h"
#include "runtime/core/guards.h"
#include "runtime/core/memory.h"

VORN_SOURCE(manager, "mervo_manager");

namespace sdkmgr::texts {

vorn_result hand_out(char* text, const char** out) {
    vorn::Block<char> owned(text);
    VORN_TRY(_sdkmgr_handle_add(sdkmgr_no_owner(), owned.get(), sdkmgr_handle_type::text, vorn_memory_free_callback));
    *out = owned.take();
    return vorn::ok;
}

}  // namespace sdkmgr::texts

mervo_result mervo_manager_string_free(const char* text) {
    return sdkmgr::api_call(__func__, [&] { return text ? _sdkmgr_handle_release(text) : vorn::ok; },
                            {.record_success = false, .record_failure = false});
}
