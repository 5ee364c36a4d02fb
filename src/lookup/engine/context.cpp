/*
 * Gives back the handles that contexts, requests and cached records hold, going through one shared
 * set of interface tables.
 */
#include "lookup/engine/context.h"

#include "datatree/hdo/hdo.h"
#include "lookup/engine/engine.h"
#include "service/query/query.h"

namespace sdkmgr::lookup {
namespace {

// Constant-initialised, so the pointers are null before any code runs; the locale helpers and the
// request destructor test for that.
constinit Interfaces fetched;

}  // namespace

Interfaces& interfaces() { return fetched; }

vorn_result locale_addref(mervo_locale_handle locale) {
    const mervo_listmanager_interface* lists = fetched.lists;
    if (!locale || !lists || !lists->locale_addref) return vorn::ok;
    return lists->locale_addref(locale);
}

void locale_release(mervo_locale_handle locale) {
    const mervo_listmanager_interface* lists = fetched.lists;
    if (locale && lists && lists->locale_release) lists->locale_release(locale);
}

}  // namespace sdkmgr::lookup

sdkmgr_query_cache_record::~sdkmgr_query_cache_record() {
    // Uses the interface stored beside the record, not the shared tables.
    if (storage && record) storage->record_release(record);
}

sdkmgr_lookup_yelt_request::~sdkmgr_lookup_yelt_request() {
    const mervo_kmo_interface* kmo = sdkmgr::lookup::interfaces().kmo;
    if (submitted && kmo) kmo->kmo_release(submitted);
}

// The locale goes first; member destructors, including those of the tables, run after this body.
sdkmgr_lookup_yelt_context::~sdkmgr_lookup_yelt_context() { sdkmgr::lookup::locale_release(locale); }
