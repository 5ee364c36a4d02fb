// Locale records, their load and update through the list manager, the group defaults and the update notification.
#include "listmgr/locales/locale.h"

#include <iterator>

#include "listmgr/api/frame.h"
#include "listmgr/correlates/correlates.h"
#include "listmgr/names.h"
#include "listmgr/query.h"
#include "listmgr/store/locales.h"
#include "listmgr/store/store.h"
#include "lists/catalog/front.h"
#include "lists/lists.h"
#include "manager/handles/table.h"
#include "manager/state.h"
#include "runtime/core/sync.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_locales");

namespace {

namespace names = sdkmgr::locales;

sdkmgr_locale* record_of(mervo_locale_handle locale) { return reinterpret_cast<sdkmgr_locale*>(locale); }

vorn_result copy(vorn::Block<char>& into, const char* text) {
    if (!text) return vorn::ok;
    into.reset(vorn_string_dup(text));
    return into ? vorn::ok : VORN_FAIL(out_of_memory);
}

// A member that cannot be had is passed over: the list is unavailable, unknown, or the store is missing.
bool skipped(vorn_result result) {
    const vorn::Message message = vorn::message_of(result);
    return message == vorn::Message::list_unavailable || message == vorn::Message::not_found ||
           message == vorn::Message::store_not_found;
}

constexpr vorn_result aborted_at_start = vorn::status(vorn::Package::manager, vorn::Message::aborted);
constexpr vorn_result aborted_update = vorn::failure(vorn::Package::manager, vorn::Message::aborted);

// What the locale tells its caller while the inner list operations run: their statuses under the locale's percent,
// with byte totals over all members.
struct Progress {
    sdkmgr_locale_status callback = nullptr;
    void* data = nullptr;
    uint32_t percent = 0;
    uint64_t sent = 0, last_sent = 0;
    uint64_t received = 0, last_received = 0;

    // The locale's own status; answers whether the caller asked to stop.
    bool tell(uint32_t status, uint32_t now) {
        percent = now;
        if (!callback) return false;
        uint8_t abort = 0;
        callback(data, status, percent, sent, received, &abort);
        return abort != 0;
    }

    static void forward(void* record, uint32_t status, uint32_t, uint64_t first, uint64_t second, uint8_t* abort) {
        auto& self = *static_cast<Progress*>(record);
        if (status == MERVO_LIST_STATUS_BEGIN || status == MERVO_LIST_STATUS_COMPLETE) {
            self.last_sent = 0;
            self.last_received = 0;
            return;
        }
        if (status == MERVO_LIST_STATUS_SENDING) {
            if (first && first > self.last_sent) self.sent += first - self.last_sent;
            self.last_sent = first;
        } else if (status == MERVO_LIST_STATUS_RECEIVING) {
            if (second && second > self.last_received) self.received += second - self.last_received;
            self.last_received = second;
        }
        if (self.callback) self.callback(self.data, status, self.percent, self.sent, self.received, abort);
    }
};

void member_release(void* member) {
    if (_sdkmgr_locale_member_is_list(member)) {
        _sdkmgr_lists_list_release(member);
    } else {
        _sdkmgr_lists_correlates_release(member);
    }
}

vorn_result member_id_revision(void* member, uint32_t* id, uint32_t* revision) {
    if (_sdkmgr_locale_member_is_list(member)) {
        vorn_list_handle* handle = static_cast<sdkmgr_list*>(member)->handle;
        VORN_TRY(vorn_lists_get_id(handle, id));
        return vorn_lists_get_revision(handle, revision);
    }
    vorn_correlates_handle* handle = static_cast<sdkmgr_correlates*>(member)->handle;
    VORN_TRY(vorn_lists_correlates_get_id(handle, id));
    return vorn_lists_correlates_get_revision(handle, revision);
}

// A locale without region or descriptor takes them from its lists: the first region there is, and the first
// descriptor that is simplified or detailed.
vorn_result adopt_keys(sdkmgr_locale& locale, void* list) {
    const mervo_listmanager_interface& lists = sdkmgr::list_api::lists();
    const char* key = nullptr;
    if (!locale.region && lists.list_region_get(list, &key) == vorn::ok) VORN_TRY(copy(locale.region, key));
    key = nullptr;
    if (!locale.descriptor && lists.list_descriptor_get(list, &key) == vorn::ok &&
        (vorn_string_equal(key, names::desc_simplified, true) || vorn_string_equal(key, names::desc_detailed, true))) {
        VORN_TRY(copy(locale.descriptor, key));
    }
    return vorn::ok;
}

vorn_result load_members(sdkmgr_locale& locale, const names::Group& group, mervo_user_handle user,
                         sdkmgr_locale_status status, void* data) {
    Progress progress{.callback = status, .data = data};
    if (progress.tell(MERVO_LIST_STATUS_BEGIN, 0)) return aborted_at_start;
    for (uint32_t row = 0; row < group.count; ++row) {
        const names::Member& member = group.members[row];
        vorn_result result = vorn::ok;
        if (member.kind == names::MemberKind::list) {
            void* got = nullptr;
            result = _sdkmgr_lists_retrieve(member.key, locale.language.get(), locale.region.get(),
                                            locale.descriptor.get(), user, Progress::forward, &progress, &got);
            if (result == vorn::ok) {
                locale.members[locale.count++] = got;
                result = adopt_keys(locale, got);
            }
        } else {
            void* got = nullptr;
            result = _sdkmgr_lists_correlates_retrieve(member.key, user, Progress::forward, &progress, &got);
            if (result == vorn::ok) locale.members[locale.count++] = got;
        }
        progress.tell(MERVO_LIST_STATUS_PROGRESS, 100 * (row + 1) / group.count);
        if (result != vorn::ok && !skipped(result)) return result;
    }
    if (locale.count == 0) {
        VORN_LOG(error, "Locale not loaded. No lists specified by the locale are available.");
        return vorn::failure(vorn::Package::manager, vorn::Message::list_unavailable);
    }
    progress.tell(MERVO_LIST_STATUS_COMPLETE, 100);
    return vorn::ok;
}

// The group defaults, in the order of the table of groups; read and written under the manager lock.
constinit mervo_locale_handle defaults[std::size(names::groups)] = {};

mervo_locale_handle* default_slot(const char* key) {
    const names::Group* group = _sdkmgr_locale_group_get(key);
    return group ? &defaults[group - names::groups] : nullptr;
}

constinit sdkmgr::list_api::Notification<mervo_locale_handle> notify;

}  // namespace

const names::Group* _sdkmgr_locale_group_get(const char* key) {
    if (!key) return nullptr;
    for (const names::Group& group : names::groups) {
        if (vorn_string_equal(group.key, key, false)) return &group;
    }
    return nullptr;
}

bool _sdkmgr_locale_member_is_list(const void* member) {
    return *static_cast<const uint32_t*>(member) == sdkmgr_list::type_value;
}

sdkmgr_locale::~sdkmgr_locale() {
    for (uint32_t at = 0; at < count; ++at) member_release(members[at]);
    magic = 0;
}

void _sdkmgr_locale_destroy(void* locale) { vorn::destroy(static_cast<sdkmgr_locale*>(locale)); }

vorn_result _sdkmgr_locale_lists_load(const char* group_key, const char* language, const char* region,
                                      const char* descriptor, mervo_user_handle user, sdkmgr_locale_status status,
                                      void* data, sdkmgr_locale** out) {
    const names::Group* group = _sdkmgr_locale_group_get(group_key);
    if (!group || vorn_string_is_empty(language) || !out) return VORN_FAIL(invalid_argument);
    vorn::Owned<sdkmgr_locale> locale = vorn::create<sdkmgr_locale>();
    if (!locale) return VORN_FAIL(out_of_memory);
    VORN_TRY(copy(locale->group, group->key));
    VORN_TRY(copy(locale->language, language));
    VORN_TRY(copy(locale->region, region));
    VORN_TRY(copy(locale->descriptor, descriptor));
    VORN_TRY(load_members(*locale, *group, user, status, data));
    *out = locale.take();
    return vorn::ok;
}

vorn_result _sdkmgr_locale_enter(sdkmgr_locale* locale, mervo_locale_handle* out) {
    VORN_TRY(sdkmgr::list_api::enter(locale, sdkmgr_handle_type::locale, _sdkmgr_locale_destroy));
    *out = reinterpret_cast<mervo_locale_handle>(locale);
    return vorn::ok;
}

vorn_result _sdkmgr_lists_locale_info_get(mervo_locale_handle handle, const char** group, const char** language,
                                          const char** region, const char** descriptor, const char** revision) {
    if (!handle) return VORN_FAIL(invalid_argument);
    sdkmgr_locale& locale = *record_of(handle);
    vorn::set_if_wanted(group, static_cast<const char*>(locale.group.get()));
    vorn::set_if_wanted(language, static_cast<const char*>(locale.language.get()));
    vorn::set_if_wanted(region, static_cast<const char*>(locale.region.get()));
    vorn::set_if_wanted(descriptor, static_cast<const char*>(locale.descriptor.get()));
    if (!revision) return vorn::ok;

    // A failure while building leaves the revision out as it was and still answers 0.
    vorn::TextBuilder<> text;
    text.printf("%s;", locale.language ? locale.language.get() : "-");
    for (uint32_t at = 0; at < locale.count; ++at) {
        uint32_t id = 0, number = 0;
        if (member_id_revision(locale.members[at], &id, &number) != vorn::ok) return vorn::ok;
        text.printf("%d:%d;", static_cast<int32_t>(id), static_cast<int32_t>(number));
    }
    char* made = nullptr;
    if (text.detach(&made) != vorn::ok) return vorn::ok;
    locale.revision.reset(made);
    *revision = made;
    return vorn::ok;
}

vorn_result _sdkmgr_lists_locale_addref(mervo_locale_handle locale) {
    if (!locale) return vorn::ok;
    return VORN_REPORT(_sdkmgr_handle_addref(locale));
}

vorn_result _sdkmgr_lists_locale_release(mervo_locale_handle locale) {
    return VORN_REPORT(_sdkmgr_handle_release(locale));
}

vorn_result _sdkmgr_lists_locale_group_default_get(const char* group, mervo_locale_handle* locale) {
    if (!locale) return VORN_FAIL(invalid_argument);
    mervo_locale_handle* slot = default_slot(group);
    if (!slot) return VORN_FAIL(invalid_argument);
    const vorn::Lock held(sdkmgr::state::manager_lock.load(std::memory_order_acquire));
    if (!*slot) return VORN_STATUS(locale_not_set);
    VORN_TRY(VORN_REPORT(_sdkmgr_handle_addref(*slot)));
    *locale = *slot;
    return vorn::ok;
}

vorn_result _sdkmgr_locale_group_default_set(const char* group, mervo_locale_handle locale) {
    mervo_locale_handle* slot = default_slot(group);
    if (!slot) return VORN_FAIL(invalid_argument);
    mervo_locale_handle previous = nullptr;
    {
        const vorn::Lock held(sdkmgr::state::manager_lock.load(std::memory_order_acquire));
        if (locale) VORN_TRY(VORN_REPORT(_sdkmgr_handle_addref(locale)));
        previous = *slot;
        *slot = locale;
    }
    _sdkmgr_handle_release(previous);
    return vorn::ok;
}

vorn_result _sdkmgr_locale_update(sdkmgr_locale* locale, mervo_user_handle user, sdkmgr_locale_status status,
                                  void* data, uint8_t* updated) {
    if (!locale || !updated) return VORN_FAIL(invalid_argument);
    Progress progress{.callback = status, .data = data};
    if (progress.tell(MERVO_LIST_STATUS_BEGIN, 0)) return aborted_at_start;
    uint8_t replaced = 0;
    vorn_result first_failure = vorn::ok;
    for (uint32_t at = 0; at < locale->count; ++at) {
        void* newer = nullptr;
        void* member = locale->members[at];
        const vorn_result result =
            _sdkmgr_locale_member_is_list(member)
                ? _sdkmgr_lists_update(member, user, Progress::forward, &progress, &newer)
                : _sdkmgr_lists_correlates_update(member, user, Progress::forward, &progress, &newer);
        if (newer) {
            member_release(member);
            locale->members[at] = newer;
            replaced = 1;
        }
        // The whole value: a bare 416 shares the message index of an abort.
        if (result == aborted_update) {
            *updated = replaced;
            return aborted_update;
        }
        if (vorn_failed(result) && first_failure == vorn::ok) first_failure = result;
        progress.tell(MERVO_LIST_STATUS_PROGRESS, 100 * (at + 1) / locale->count);
    }
    *updated = replaced;
    if (first_failure != vorn::ok) return first_failure;
    progress.tell(MERVO_LIST_STATUS_COMPLETE, 100);
    return vorn::ok;
}

vorn_result _sdkmgr_lists_locale_update_check(sdkmgr_locale* locale, mervo_user_handle user,
                                              sdkmgr_locale_status status, void* data, uint8_t* newer) {
    if (!locale || !newer) return VORN_FAIL(invalid_argument);
    sdkmgr_list_status_record record{.callback = status, .data = data, .user = user};
    if (status) {
        uint8_t abort = 0;
        status(data, MERVO_LIST_STATUS_BEGIN, 0, 0, 0, &abort);
        if (abort) return aborted_update;
    }
    uint8_t found = 0;
    if (locale->count > 0) {
        vorn::TextBuilder<> list_names;
        vorn::TextBuilder<> revisions;
        const auto add = [&](const char* name, uint32_t revision) {
            list_names.printf("%s%s", name, " ");
            revisions.printf("%d%s", static_cast<int32_t>(revision), " ");
        };
        for (uint32_t at = 0; at < locale->count; ++at) {
            const char* name = nullptr;
            uint32_t revision = 0;
            if (_sdkmgr_locale_member_is_list(locale->members[at])) {
                vorn_list_handle* handle = static_cast<sdkmgr_list*>(locale->members[at])->handle;
                if (vorn_lists_get_name(handle, &name) != vorn::ok || vorn_lists_get_revision(handle, &revision)) break;
                add(name, revision);
                continue;
            }
            // Correlates are asked for by their companion lists, each at its part of the combined revision.
            vorn_correlates_handle* handle = static_cast<sdkmgr_correlates*>(locale->members[at])->handle;
            for (uint32_t part = 0; part < 3; ++part) {
                if (vorn_lists_correlates_get_list_name(handle, part, &name) != vorn::ok ||
                    vorn_string_is_empty(name) ||
                    vorn_lists_correlates_get_revision_part(handle, part, &revision) != vorn::ok) {
                    continue;
                }
                add(name, revision);
            }
        }
        VORN_TRY(list_names.result());
        VORN_TRY(revisions.result());
        const char* legacy = nullptr;
        VORN_TRY(vorn_lists_legacy_language_get(locale->language.get(), &legacy));
        VORN_TRY(_sdkmgr_lists_query_check(list_names.c_str(), revisions.c_str(), legacy, &record, &found));
    }
    if (status) {
        uint8_t ignored = 0;
        status(data, MERVO_LIST_STATUS_COMPLETE, 100, record.bytes_sent, record.bytes_received, &ignored);
    }
    *newer = found;
    return vorn::ok;
}

void _sdkmgr_locale_update_notify_set(void (*callback)(void*, mervo_locale_handle), void* data) {
    notify.set(callback, data);
}

vorn_result _sdkmgr_locale_update_notify_dispatch(mervo_locale_handle handle, uint8_t* changed) {
    if (!handle || !changed) return VORN_FAIL(invalid_argument);
    *changed = 0;
    const auto pair = notify.get();
    if (!pair.callback) return vorn::ok;
    pair.callback(pair.data, handle);
    const sdkmgr_locale& locale = *record_of(handle);
    for (uint32_t at = 0; at < locale.count; ++at) {
        uint8_t marked = 0;
        void* member = locale.members[at];
        VORN_TRY(_sdkmgr_locale_member_is_list(member)
                     ? vorn_lists_get_updated(static_cast<sdkmgr_list*>(member)->handle, &marked)
                     : vorn_lists_correlates_get_updated(static_cast<sdkmgr_correlates*>(member)->handle, &marked));
        if (marked) *changed = 1;
    }
    return vorn::ok;
}

vorn_result _sdkmgr_locale_name_get(const char* name, const char** partner) {
    if (!name || !partner) return VORN_FAIL(invalid_argument);
    for (const names::NamePair& pair : names::names) {
        if (vorn_string_equal(pair.service, name, true)) {
            *partner = pair.key;
            return vorn::ok;
        }
        if (vorn_string_equal(pair.key, name, true)) {
            *partner = pair.service;
            return vorn::ok;
        }
    }
    return VORN_STATUS(not_found);
}

vorn_result _sdkmgr_locales_init() {
    VORN_TRY(sdkmgr::list_api::lists_fetch());
    _sdkmgr_lists_store_change_callback_set(_sdkmgr_locales_store_changed);
    return vorn::ok;
}

vorn_result _sdkmgr_locales_shutdown() {
    _sdkmgr_lists_store_change_callback_set(nullptr);
    for (const names::Group& group : names::groups) _sdkmgr_locale_group_default_set(group.key, nullptr);
    _sdkmgr_locale_update_notify_set(nullptr, nullptr);
    sdkmgr::list_api::lists_give_back();
    return vorn::ok;
}
