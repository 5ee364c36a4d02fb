// The available-locale rows and the candidates from which they come.
#include "listmgr/store/locales.h"

#include "listmgr/store/locale_tables.h"
#include "listmgr/store/records.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_locales_available");

using namespace sdkmgr::lists_store;
using sdkmgr::locales::Group;
using sdkmgr::storage::Handle;

namespace {

// Each available locale is one row of this table, with "locale" as its param and the four joined
// fields as its value.
constexpr const char* info_table = "vxdb_info";
constexpr const char* locale_param = "locale";
// Written for a field that a locale does not have. The name table holds no such text, so
// constant_of() turns it back into NULL on reading.
constexpr const char* missing_field = "(null)";
constexpr uint64_t value_size = 256;
constexpr uint32_t group_count = std::size(sdkmgr::locales::groups);

// Has two uses: it marks the normal end of a manifest walk in instances_of(), and it is the answer
// for an index beyond the last row.
constexpr vorn_result no_such_locale = vorn::failure(vorn::Package::manager, vorn::Message::index_out_of_range);

// A locale on its way to being available. `flags` has one place for each row of the group's
// members and `present` counts those that are set, so the two must change together; a music locale
// is complete at 9 of 9.
struct Candidate {
    const char* group = nullptr;
    const char* region = nullptr;
    const char* descriptor = nullptr;
    const char* language = nullptr;
    uint32_t members = 0;
    uint32_t present = 0;
    uint8_t flags[sdkmgr::locales::largest_group] = {};
    Candidate* next = nullptr;
};

// Everything is under `locks.locales`. No store lock is held while it is taken, and no store lock but the map lock
// (for the folder) is taken inside it.
struct State {
    // Declared before the table so that it is destroyed after it: the interface must outlive the
    // handles that came from it.
    sdkmgr::storage::Interface storage;
    TableHandle table;
    vorn::Block<char> folder;  // where the table was opened
    // One chain per row of the group table, under the same index.
    Candidate* candidates[group_count] = {};
    uint32_t uses = 0;
    uint32_t opened_uses = 0;  // the uses that store openings took, which their closings give back
};

// NULL as long as nobody uses it. use() makes it, and the last unuse() or a teardown destroys it.
constinit State* state = nullptr;

// Two NULL fields are equal, and NULL differs from any text.
bool same(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return vorn_string_compare(a, b) == 0;
}

void candidates_clear() {
    for (Candidate*& head : state->candidates) {
        while (Candidate* candidate = head) {
            // The head moves on before its candidate is destroyed, so the chain never starts with
            // freed memory.
            head = candidate->next;
            vorn::destroy(candidate);
        }
    }
}

void teardown() {
    // The chains are plain pointers that the state's destructor would not follow, so they are
    // emptied first.
    candidates_clear();
    vorn::destroy(std::exchange(state, nullptr));
}

// The table in the list store's current folder; after the folder changed, the candidates start afresh.
vorn_result table_ready() {
    vorn::Block<char> folder;
    VORN_TRY(_sdkmgr_lists_store_location_copy(folder.out()));
    // The table is tested as well as the folder. If a move from folder A to B fails to open, the
    // noted folder is still A with no table; back in A, the folder alone would wrongly say ready.
    if (state->table && same(folder.get(), state->folder.get())) return vorn::ok;
    state->table.reset();
    candidates_clear();
    const mervo_storage_interface& storage = *state->storage;
    VORN_TRY(storage.table_open(&storage, file_name, info_table, folder.get(), MERVO_STORAGE_OPEN_EXISTING,
                                state->table.out()));
    state->folder = std::move(folder);
    return vorn::ok;
}

// One use; under the lock.
vorn_result use() {
    if (!state) {
        auto made = vorn::create<State>();
        if (!made) return VORN_FAIL(out_of_memory);
        // The new state stays local until it has its storage interface, so a failure here leaves
        // the global NULL.
        VORN_TRY(sdkmgr::storage::fetch(&made->storage));
        state = made.take();
    }
    if (const vorn_result ready = table_ready(); ready != vorn::ok) {
        // With no uses counted the state serves nobody and goes again. Otherwise it stays for the
        // other users, without a table, and the next use tries to open it again.
        if (state->uses == 0) teardown();
        return ready;
    }
    ++state->uses;
    return vorn::ok;
}

void unuse() {
    if (state && --state->uses == 0) teardown();
}

// A use for a scope, under the lock.
class Using {
public:
    Using() : held_(locks.locales), result_(use()) {}
    ~Using() {
        // A use that failed was not counted and must not be given back.
        if (result_ == vorn::ok) unuse();
    }
    Using(const Using&) = delete;
    Using& operator=(const Using&) = delete;

    vorn_result result() const { return result_; }

private:
    // The order of these two members matters. They are initialized as declared, so the lock is
    // held before use() runs, and it is let go only after the destructor's body has given the use
    // back.
    vorn::Lock held_;
    vorn_result result_;
};

// A music locale for the US in English without a descriptor becomes
// "mervo_locale_music,mervo_region_us,(null),eng". The order of the fields is the one in which
// _sdkmgr_locales_available_get reads them.
void value_of(const Candidate& candidate, char (&value)[value_size]) {
    const auto shown = [](const char* field) { return field ? field : missing_field; };
    vorn_string_snprintf(value, value_size, "%s,%s,%s,%s", shown(candidate.group), shown(candidate.region),
                         shown(candidate.descriptor), shown(candidate.language));
}

// The cursor over the rows of available locales, or over those with that value.
vorn_result rows_query(const char* value, Handle<mervo_storage_cursor_s>* cursor) {
    const mervo_storage_interface& storage = *state->storage;
    RecordHandle key;
    VORN_TRY(storage.record_create(&storage, key.out()));
    VORN_TRY(storage.set_text(key.get(), "param", locale_param));
    // Without a value the key has just the param, which the rows of all locales share.
    if (value) VORN_TRY(storage.set_text(key.get(), "value", value));
    return storage.table_query(state->table.get(), key.get(), cursor->out());
}

bool row_exists(const char* value) {
    Handle<mervo_storage_cursor_s> cursor;
    return rows_query(value, &cursor) == vorn::ok && state->storage->cursor_next(cursor.get(), nullptr) == vorn::ok;
}

vorn_result row_add(const Candidate& candidate) {
    char value[value_size];
    value_of(candidate, value);
    // A row that a crash or a failed write lost comes back with the next scan; one that is there is not doubled.
    if (row_exists(value)) return vorn::ok;
    const mervo_storage_interface& storage = *state->storage;
    RecordHandle record;
    VORN_TRY(storage.record_create(&storage, record.out()));
    VORN_TRY(storage.set_text(record.get(), "param", locale_param));
    VORN_TRY(storage.set_text(record.get(), "value", value));
    mervo_storage_transaction_handle transaction = nullptr;
    VORN_TRY(storage.transaction_begin(&storage, &transaction));
    const vorn_result written = storage.record_write(state->table.get(), record.get(), transaction);
    // The transaction is ended even after a failed write, so it does not stay open; the write's
    // own failure is then the first to be returned.
    const vorn_result ended = storage.transaction_end(transaction);
    VORN_TRY(written);
    VORN_TRY(ended);
    VORN_LOG(info, "Available locale added to lists VXDB info table: '%s'", value);
    return vorn::ok;
}

// ---- Noting instances ----

struct Instance {
    const char* list_key;
    const char* region;
    const char* descriptor;
    const char* language;
};

bool complete(const Candidate& candidate) { return candidate.present == candidate.members; }

// A member seen again changes nothing, so `present` counts distinct members and the row is added
// at the step that completes the group, such as 8 to 9 for music. If that write fails, the next
// scan tries again.
void flag(Candidate& candidate, uint32_t row) {
    if (candidate.flags[row]) return;
    candidate.flags[row] = 1;
    ++candidate.present;
    if (complete(candidate)) row_add(candidate);
}

// Whether each field that `old` has equals the new candidate's: only then do its members count for it.
bool agrees(const Candidate& old, const Candidate& made) {
    // A candidate for English without a region agrees with one for the US in English; one for
    // Japan in English does not.
    return (!old.language || same(old.language, made.language)) && (!old.region || same(old.region, made.region)) &&
           (!old.descriptor || same(old.descriptor, made.descriptor));
}

void note(uint32_t group_index, Instance instance) {
    const Group& group = sdkmgr::locales::groups[group_index];
    namespace names = sdkmgr::locales;
    // Lists with these two descriptors are shared by all descriptors, so they are noted as having
    // none.
    if (same(instance.descriptor, names::desc_micro) || same(instance.descriptor, names::desc_macro)) {
        instance.descriptor = nullptr;
    }
    if (instance.descriptor && !same(instance.descriptor, names::desc_simplified) &&
        !same(instance.descriptor, names::desc_detailed)) {
        return;
    }
    // The row is looked up anew for each group: mervo_list_type_roles is row 5 of music and is no
    // member of playlist, where the instance is dropped.
    uint32_t row = 0;
    while (row < group.count && !same(group.members[row].key, instance.list_key)) ++row;
    if (row == group.count) return;

    bool exact = false;
    Candidate** tail = &state->candidates[group_index];
    for (; *tail; tail = &(*tail)->next) {
        Candidate& candidate = **tail;
        // A NULL field of the instance fits every candidate, so a list without a region counts for
        // the US and for Japan. A field that is set must be equal, and a candidate with NULL there
        // is passed over.
        if ((instance.language && !same(instance.language, candidate.language)) ||
            (instance.region && !same(instance.region, candidate.region)) ||
            (instance.descriptor && !same(instance.descriptor, candidate.descriptor))) {
            continue;
        }
        flag(candidate, row);
        // Among the candidates the instance fits, one with its very region and descriptor leaves
        // no new combination to add.
        if (same(candidate.region, instance.region) && same(candidate.descriptor, instance.descriptor)) exact = true;
    }
    // Otherwise `tail` now points at the last link of the chain, where the new candidate is
    // attached at the end.
    if (exact) return;

    auto made = vorn::create<Candidate>();
    if (!made) return;
    *made = {.group = group.key,
             .region = instance.region,
             .descriptor = instance.descriptor,
             .language = instance.language,
             .members = group.count};
    made->flags[row] = 1;
    made->present = 1;
    // A more specific candidate starts with what the more general ones have. If English without a
    // region already has tempos and the first US English list is moods, the new US candidate
    // begins with both moods and tempos.
    for (const Candidate* old = state->candidates[group_index]; old; old = old->next) {
        // Only a candidate that lacks a field the new one has can be more general; agrees() then
        // makes sure that the fields it does have are the same.
        const bool lacks = (instance.language && !old->language) || (instance.region && !old->region) ||
                           (instance.descriptor && !old->descriptor);
        if (!lacks || !agrees(*old, *made)) continue;
        for (uint32_t at = 0; at < group.count; ++at) {
            // flag() skips the new candidate's own member, which is already set, and writes the
            // locale's row if the inherited members complete the group.
            if (old->flags[at]) flag(*made, at);
        }
    }
    *tail = made.take();
}

// The instances of a store, copied so that no store lock is held while they are noted.
vorn_result instances_of(sdkmgr_lists_store* store, vorn::Block<Instance>* copied, uint32_t* count,
                         vorn_result* ended) {
    sdkmgr_lists_manifest_iter* walk = nullptr;
    VORN_TRY(_sdkmgr_lists_manifest_iter_create(store, &walk));
    uint32_t room = 0;
    *count = 0;
    for (;;) {
        Instance instance{};
        const vorn_result next = _sdkmgr_lists_manifest_iter_next(walk, &instance.list_key, &instance.region,
                                                                  &instance.descriptor, &instance.language);
        // A list that the catalog does not know counts for no group; the walk goes on past it.
        if (vorn_not_found(next) && !vorn_failed(next)) continue;
        // The walk's outcome goes to `ended` and not to the return value, so the caller can still
        // note the instances copied before a failure.
        if (next != vorn::ok) {
            *ended = next == no_such_locale ? vorn::ok : next;
            break;
        }
        if (*count == room) {
            // The room grows 16, 32, 64 and so on.
            room = room ? room * 2 : 16;
            if (!vorn::resize(*copied, room)) {
                *ended = VORN_FAIL(out_of_memory);
                break;
            }
        }
        copied->get()[(*count)++] = instance;
    }
    return _sdkmgr_lists_manifest_iter_free(walk);
}

// The constant of a locale text's field; NULL for a field the names do not hold.
const char* constant_of(const char* field) {
    for (const sdkmgr::locales::NamePair& pair : sdkmgr::locales::names) {
        // The table's own pointer is returned, never `field`, which is a short-lived buffer of the
        // caller.
        if (same(pair.key, field)) return pair.key;
        if (same(pair.service, field)) return pair.service;
    }
    return nullptr;
}

// The playlist group's rows, collected a batch at a time: a walk must end before its rows go. Under the lock.
void playlist_rows_delete() {
    const mervo_storage_interface& storage = *state->storage;
    char prefix[value_size];
    // The comma closes the group's name, so a group whose name merely began with the same text
    // would not match.
    vorn_string_snprintf(prefix, sizeof prefix, "%s,", sdkmgr::locales::playlist);
    constexpr uint32_t batch = 64;
    // A full batch means that more rows may follow. With 70 rows the first round collects 64 and
    // the second 6, which ends the loop.
    for (uint32_t count = batch; count == batch;) {
        vorn::Block<char> doomed[batch];
        count = 0;
        Handle<mervo_storage_cursor_s> cursor;
        if (rows_query(nullptr, &cursor) == vorn::ok) {
            for (RecordHandle record; count < batch && storage.cursor_next(cursor.get(), record.out()) == vorn::ok;) {
                const char* value = nullptr;
                if (storage.get_text(record.get(), "value", &value) == vorn::ok && value &&
                    vorn_string_compare_n(value, prefix, vorn_string_length(prefix)) == 0) {
                    // Copied because the text is needed for the deletions, after the cursor and
                    // its records are gone.
                    doomed[count++].reset(vorn_string_dup(value));
                }
            }
        }
        cursor.reset();
        uint32_t deleted = 0;
        for (uint32_t at = 0; at < count; ++at) {
            RecordHandle key;
            if (!doomed[at] || storage.record_create(&storage, key.out()) != vorn::ok) continue;
            if (storage.set_text(key.get(), "param", locale_param) != vorn::ok ||
                storage.set_text(key.get(), "value", doomed[at].get()) != vorn::ok) {
                continue;
            }
            if (storage.record_delete(state->table.get(), key.get(), nullptr) == vorn::ok) ++deleted;
        }
        // A batch of which nothing could go would be found again: stop.
        if (deleted == 0) break;
    }
}

// Must be called without `locks.locales`: it takes stores, and the scan takes that lock itself.
// Both stores are read because a playlist locale is complete only with members from each.
void scan_both() {
    for (const uint8_t kind : {kind_lists, kind_correlates}) {
        sdkmgr_lists_store* store = nullptr;
        // A store that cannot be had is passed over, and the other one is still scanned.
        if (_sdkmgr_lists_store_get(kind, 0, &store, nullptr) != vorn::ok) continue;
        _sdkmgr_locales_available_scan(store, 1);
        _sdkmgr_lists_store_release(store);
    }
}

}  // namespace

vorn_result _sdkmgr_locales_available_count(uint32_t* count) {
    if (!count) return VORN_FAIL(invalid_argument);
    const Using used;
    // When the table cannot be opened there are no available locales to count: the answer is 0 and
    // success.
    if (used.result() != vorn::ok) {
        *count = 0;
        return vorn::ok;
    }
    Handle<mervo_storage_cursor_s> cursor;
    const vorn_result queried = rows_query(nullptr, &cursor);
    uint32_t found = 0;
    if (queried == vorn::ok) {
        vorn_result next = vorn::ok;
        while ((next = state->storage->cursor_next(cursor.get(), nullptr)) == vorn::ok) ++found;
        // The end of the records is the one normal way out of the walk. After any other result the
        // count is incomplete, so it is not handed over.
        if (bits_of(next) != MERVO_STORAGE_END_OF_RECORDS_BITS) return next;
    } else if (bits_of(queried) != MERVO_STORAGE_NOT_FOUND_BITS) {
        return queried;
    }
    *count = found;
    return vorn::ok;
}

vorn_result _sdkmgr_locales_available_get(uint32_t index, const char** group, const char** region,
                                          const char** descriptor, const char** language) {
    // Locales are numbered from 1, so the valid indexes run from 1 to the count.
    if (index == 0) return VORN_FAIL(invalid_argument);
    const Using used;
    VORN_TRY(used.result());
    const mervo_storage_interface& storage = *state->storage;
    Handle<mervo_storage_cursor_s> cursor;
    RecordHandle record;
    vorn_result found = rows_query(nullptr, &cursor);
    // Steps the cursor `index` times, and each step replaces the record: for index 3 the third row
    // is left in it.
    for (uint32_t at = 1; found == vorn::ok && at <= index; ++at)
        found = storage.cursor_next(cursor.get(), record.out());
    if (found != vorn::ok) {
        const uint32_t bits = bits_of(found);
        if (bits == MERVO_STORAGE_NOT_FOUND_BITS || bits == MERVO_STORAGE_END_OF_RECORDS_BITS) {
            return VORN_REPORT(no_such_locale);
        }
        return found;
    }
    const char* value = nullptr;
    if (storage.get_text(record.get(), "value", &value) != vorn::ok || !value) return VORN_REPORT(no_such_locale);

    const char* fields[4] = {};
    uint32_t taken = 0;
    for (const char* at = value; *at && taken < 4;) {
        const char* comma = vorn_string_find_char(at, ',');
        const uint64_t length = comma ? static_cast<uint64_t>(comma - at) : vorn_string_length(at);
        if (length > 0) {
            char field[value_size];
            vorn_string_snprintf(field, sizeof field, "%.*s", static_cast<int32_t>(length), at);
            // A "(null)" still takes its place as NULL, so the fields after it keep their
            // positions.
            fields[taken++] = constant_of(field);
        }
        if (!comma) break;
        at = comma + 1;
    }
    const auto shown = [](const char* field) { return field ? field : missing_field; };
    VORN_LOG(info, "Available locale %d read from lists VXDB info table as: '%s %s %s %s'", index, shown(fields[0]),
             shown(fields[1]), shown(fields[2]), shown(fields[3]));
    // These point into the name table and not into the record, so they stay valid after the lock
    // and the record are gone, and the caller must not free them.
    vorn::set_if_wanted(group, fields[0]);
    vorn::set_if_wanted(region, fields[1]);
    vorn::set_if_wanted(descriptor, fields[2]);
    vorn::set_if_wanted(language, fields[3]);
    return vorn::ok;
}

vorn_result _sdkmgr_locales_available_scan(sdkmgr_lists_store* store, uint8_t quiet) {
    if (!store) return VORN_FAIL(invalid_argument);
    static_cast<void>(quiet);
    vorn::Block<Instance> instances;
    uint32_t count = 0;
    vorn_result ended = vorn::ok;
    // Has to come before the lock below, because it works on the store. If it fails outright
    // nothing is noted; a walk that broke off midway is reported in `ended`.
    VORN_TRY(instances_of(store, &instances, &count, &ended));

    const Using used;
    VORN_TRY(used.result());
    for (uint32_t at = 0; at < count; ++at) {
        // One list can count for several groups: genres is a member of both music and playlist.
        for (uint32_t group = 0; group < group_count; ++group) note(group, instances.get()[at]);
    }
    // Goes over the complete candidates again to restore rows whose earlier write failed or that
    // have been lost. row_add() leaves a row that exists alone.
    for (const Candidate* head : state->candidates) {
        for (const Candidate* candidate = head; candidate; candidate = candidate->next) {
            if (complete(*candidate)) row_add(*candidate);
        }
    }
    return ended;
}

void _sdkmgr_locales_store_changed(int32_t event) {
    switch (static_cast<Event>(event)) {
        case Event::lists_opened:
        case Event::correlates_opened: {
            {
                // The lock ends with this inner block, since scan_both() below must run without
                // it.
                const vorn::Lock held(locks.locales);
                if (use() != vorn::ok) return;
                // This use outlasts the event, so the table and the candidates survive from one
                // scan to the next until the store closes.
                ++state->opened_uses;
            }
            scan_both();
            return;
        }
        case Event::closed: {
            const vorn::Lock held(locks.locales);
            // A closing gives back a use only if an opening took one. After an opening whose use()
            // failed it therefore cannot take away a use that belongs to somebody else.
            if (state && state->opened_uses > 0) {
                --state->opened_uses;
                unuse();
            }
            return;
        }
        // A commit takes no lasting use. If no opening holds one, the state lives just for each
        // scan, while the rows it wrote remain.
        case Event::list_committed:
        case Event::correlates_committed: scan_both(); return;
    }
}

void sdkmgr::lists_store::locales_teardown() {
    // Drops the state even if uses are still counted. A closing that arrives later finds no state
    // and does nothing, and the next use makes a new one.
    if (state) teardown();
}

void _sdkmgr_locales_store_deleted(uint8_t kind) {
    const Using used;
    if (used.result() != vorn::ok) return;
    const mervo_storage_interface& storage = *state->storage;
    // Every group has members in the lists store, so without it no locale remains: the key has
    // only the param and so stands for the rows of all locales.
    if (kind == kind_lists) {
        RecordHandle key;
        if (storage.record_create(&storage, key.out()) == vorn::ok &&
            storage.set_text(key.get(), "param", locale_param) == vorn::ok) {
            storage.record_delete(state->table.get(), key.get(), nullptr);
        }
    } else {
        playlist_rows_delete();
    }
    // The flags still count members from the deleted store. Emptying the chains makes the next
    // scan build them from what is really there.
    candidates_clear();
}
