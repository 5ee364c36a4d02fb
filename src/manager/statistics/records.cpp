// The statistics interface: scenarios and events as data trees, ended into the worker's queue.
#include <cstdio>

#include "datatree/hdo2/hdo2.h"
#include "manager/registry/registry.h"
#include "manager/statistics/statistics.h"
#include "manager/users/userinfo.h"
#include "runtime/core/guards.h"
#include "runtime/core/time.h"
#include "runtime/text/ascii.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_intf_stats");

namespace {

using Node = vorn::Ref<vorn_hdo2_node>;

constexpr vorn_result incorrect_usage = vorn::failure(vorn::Package::manager, vorn::Message::incorrect_usage);

// An element name that the XML of the store and the upload can carry.
bool element_name(const char* name) {
    if (vorn_string_is_empty(name)) return false;
    for (const char* c = name; *c; ++c) {
        if (!vorn_string_is_alnum(static_cast<unsigned char>(*c)) && *c != '_') return false;
    }
    return true;
}

// Adds <name>text</name> under `parent`.
vorn_result child_add(vorn_hdo2_node* parent, const char* name, const char* text) {
    if (!parent || !text || !element_name(name)) return VORN_FAIL(invalid_argument);
    Node child;
    VORN_TRY(vorn_hdo2_create(name, child.out()));
    VORN_TRY(vorn_hdo2_value_set_string(child.get(), text));
    return vorn_hdo2_child_add(parent, child.get());
}

// "s.u": seconds and microseconds.
void seconds_text(uint64_t microseconds, char (&text)[32]) {
    vorn_string_snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(microseconds / 1000000),
                         static_cast<unsigned long long>(microseconds % 1000000));
}

vorn_result client_id_copy(mervo_user_handle user, char** copy) {
    const char* client_id = nullptr;
    VORN_TRY(_sdkmgr_userinfo_client_info_get(user, &client_id, nullptr, nullptr));
    *copy = vorn_string_dup(client_id ? client_id : "");
    return *copy ? vorn::ok : VORN_FAIL(out_of_memory);
}

struct ReleaseRecord {
    void operator()(sdkmgr_stats_record* record) const { _sdkmgr_stats_record_release(record); }
};
using Record = vorn::Guard<sdkmgr_stats_record, ReleaseRecord>;

// A new record of the user, once the store is open.
vorn_result record_begin(mervo_user_handle user, Record* record) {
    VORN_TRY(_sdkmgr_stats_store_open());
    record->reset(vorn::create<sdkmgr_stats_record>().take());
    if (!*record) return VORN_FAIL(out_of_memory);
    return client_id_copy(user, &(*record)->client_id);
}

vorn_result scenario_begin(mervo_user_handle user, const char** scenario_id, mervo_stats_record* scenario) {
    if (scenario_id) *scenario_id = nullptr;
    if (scenario) *scenario = nullptr;
    if (!user || !scenario_id || !scenario) return VORN_FAIL(invalid_argument);
    Record made;
    VORN_TRY(record_begin(user, &made));
    char id[32];
    seconds_text(vorn_time_now_us(), id);
    vorn_string_copy(made->scenario_id, sizeof made->scenario_id, id);
    VORN_TRY(vorn_hdo2_create("SCENARIO", &made->scenario));
    VORN_TRY(child_add(made->scenario, "ID", made->scenario_id));
    *scenario_id = made->scenario_id;
    *scenario = made.take();
    return vorn::ok;
}

vorn_result scenario_set(mervo_stats_record scenario, const char* key, const char* value) {
    if (!scenario || !scenario->scenario) return VORN_FAIL(invalid_argument);
    if (scenario->ended.load(std::memory_order_acquire)) return VORN_REPORT(incorrect_usage);
    return VORN_REPORT(child_add(scenario->scenario, key, value));
}

vorn_result record_end(sdkmgr_stats_record* record) {
    if (!record) return VORN_FAIL(invalid_argument);
    return VORN_REPORT(_sdkmgr_stats_enqueue(record));
}

vorn_result scenario_end(mervo_stats_record scenario) { return record_end(scenario); }

vorn_result record_free(mervo_stats_record record) {
    if (!record) return VORN_FAIL(invalid_argument);
    return _sdkmgr_stats_record_release(record);
}

vorn_result event_begin(mervo_user_handle user, const char* scenario_id, const char* method, const char* type,
                        mervo_stats_record* event) {
    if (event) *event = nullptr;
    if (!user || !scenario_id || !method || !type || !event) return VORN_FAIL(invalid_argument);
    Record made;
    VORN_TRY(record_begin(user, &made));
    VORN_TRY(vorn_hdo2_create("EVENT", &made->event));
    VORN_TRY(vorn_hdo2_attr_set(made->event, "METHOD", method));
    VORN_TRY(vorn_hdo2_attr_set(made->event, "TYPE", type));
    VORN_TRY(vorn_hdo2_create("OCCURRENCE", &made->occurrence));
    VORN_TRY(vorn_hdo2_attr_set(made->occurrence, "SCENARIO_ID", scenario_id));
    made->start_us = vorn_time_now_us();
    *event = made.take();
    return vorn::ok;
}

bool is_time_key(const char* key) {
    return key && (vorn::view_of(key) == "START_TIME" || vorn::view_of(key) == "DURATION");
}

vorn_result event_set(mervo_stats_record event, const char* key, const char* value) {
    if (!event || !event->event) return VORN_FAIL(invalid_argument);
    if (event->ended.load(std::memory_order_acquire)) return VORN_REPORT(incorrect_usage);
    if (is_time_key(key)) {
        if (!value) return VORN_FAIL(invalid_argument);
        return VORN_REPORT(vorn_hdo2_attr_set(event->occurrence, key, value));
    }
    return VORN_REPORT(child_add(event->event, key, value));
}

vorn_result match_add(mervo_stats_record event, uint32_t ordinal, const char* source, const char* identifier,
                      const char* bundle_item_id) {
    if (!event || !event->event) return VORN_FAIL(invalid_argument);
    // Once ended, the tree belongs to the worker, which renders it on its own thread.
    if (event->ended.load(std::memory_order_acquire)) return VORN_REPORT(incorrect_usage);
    Node match;
    VORN_TRY(VORN_REPORT(vorn_hdo2_create("MATCH", match.out())));
    bool added = false;
    if (!vorn_string_is_empty(identifier) && !vorn_string_is_empty(source)) {
        if (!element_name(source)) return VORN_FAIL(invalid_argument);
        vorn::Block<char> name(vorn_string_printf_alloc("%s_VX_ID", source));
        if (!name) return VORN_FAIL(out_of_memory);
        VORN_TRY(VORN_REPORT(child_add(match.get(), name.get(), identifier)));
        added = true;
    }
    if (!vorn_string_is_empty(bundle_item_id)) {
        VORN_TRY(VORN_REPORT(child_add(match.get(), "BUNDLE_ITEM_ID", bundle_item_id)));
        added = true;
    }
    if (ordinal != 0) {
        char text[16];
        vorn_string_snprintf(text, sizeof text, "%d", static_cast<int32_t>(ordinal));
        VORN_TRY(VORN_REPORT(vorn_hdo2_attr_set(match.get(), "ORD", text)));
        added = true;
    }
    return added ? VORN_REPORT(vorn_hdo2_child_add(event->event, match.get())) : vorn::ok;
}

bool has_attribute(vorn_hdo2_node* node, const char* name) {
    return vorn_hdo2_attr_get(node, name, nullptr) == vorn::ok;
}

vorn_result event_end(mervo_stats_record event) {
    if (!event || !event->occurrence) return VORN_FAIL(invalid_argument);
    if (event->ended.load(std::memory_order_acquire)) return VORN_REPORT(incorrect_usage);
    if (!has_attribute(event->occurrence, "START_TIME")) {
        char text[48];
        // The formatter adds the milliseconds when they are not 0.
        if (vorn_time_format(event->start_us, true, "yyyy-MM-dd HH:mm:ss", text, sizeof text) == vorn::ok) {
            vorn_hdo2_attr_set(event->occurrence, "START_TIME", text);
        }
    }
    if (!has_attribute(event->occurrence, "DURATION")) {
        const uint64_t now = vorn_time_now_us();
        char text[32];
        seconds_text(now > event->start_us ? now - event->start_us : 0, text);
        vorn_hdo2_attr_set(event->occurrence, "DURATION", text);
    }
    return record_end(event);
}

constexpr mervo_stats_interface table{
    .release = nullptr,  // the registry's copy getter fills it
    .scenario_begin = scenario_begin,
    .scenario_set = scenario_set,
    .scenario_end = scenario_end,
    .scenario_free = record_free,
    .event_begin = event_begin,
    .event_set = event_set,
    .match_add = match_add,
    .event_end = event_end,
    .event_free = record_free,
    .upload = _sdkmgr_stats_upload,
    .upload_queue_user = _sdkmgr_stats_upload_queue_user,
    .option_set = _sdkmgr_stats_option_set,
};

}  // namespace

vorn_result _sdkmgr_stats_record_release(sdkmgr_stats_record* record) {
    if (!record) return VORN_FAIL(invalid_argument);
    if (record->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return vorn::ok;
    vorn_hdo2_release(record->scenario);
    vorn_hdo2_release(record->event);
    vorn_hdo2_release(record->occurrence);
    vorn_memory_free(record->client_id);
    vorn::destroy(record);
    return vorn::ok;
}

vorn_result _sdkmgr_stats_register() { return sdkmgr::register_own(MERVO_STATS_INTERFACE, table); }
