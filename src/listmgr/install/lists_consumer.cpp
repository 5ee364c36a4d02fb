// The lists consumer: notes the lists that a description's "locale" and "list" children select, and writes each list
// stream that it is handed for one of them into the list store.
#include <span>

#include "listmgr/install/description.h"
#include "listmgr/install/install.h"
#include "listmgr/install/tables.h"
#include "listmgr/list.h"
#include "listmgr/listmgr.h"
#include "listmgr/names.h"
#include "listmgr/store/store.h"
#include "lists/catalog/codes.h"
#include "lists/catalog/front.h"
#include "lists/lists.h"
#include "manager/interfaces/iostream.h"
#include "runtime/containers/hashtable.h"
#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

// Turns an install description into a table of wanted lists, then feeds the matching streams to
// the list store. begin builds a ListsContext, fills its entries from the "locale" children and
// then the "list" children, and hands it out as the opaque pointer that data_install and end
// receive. data_install looks a stream up in those entries, loads it and renders its lists to
// storage. lists_replace, which is called outside the slots, resets the store for such a context.
// Entries are written only during begin; later calls just read them.
VORN_SOURCE(manager, "sdkmgr_edb_consumer");

namespace {

using sdkmgr::install::InstallRow;
using sdkmgr::install::locale_tables;
using sdkmgr::install::LocaleTable;
using sdkmgr::install::Object;
using StoreRef = vorn::Guarded<sdkmgr_lists_store, _sdkmgr_lists_store_release>;

namespace entry_flags {
inline constexpr uint32_t language_specific = 0x1;
inline constexpr uint32_t fuzzy = 0x2;
}  // namespace entry_flags

// The catalog's flag of a list that exists once per language.
inline constexpr uint32_t catalog_language_specific = 0x2;

// What one noted list wants done with its stream. An entry with install 0 is kept too, so that a
// "list" child can switch off what a "locale" child switched on.
struct InstallEntry {
    // Passed unchanged to the render that writes the list; entries from locales carry 0.
    uint32_t levels = 0;
    uint32_t flags = 0;
    uint8_t install = 0;
};

// The state of one install, from begin to end. Members are destroyed in reverse order, so the
// store reference goes first and the table that the description was shared from goes last.
struct ListsContext {
    sdkmgr::install::KmoTable kmo;
    Object description;
    vorn::Table<vorn::Owned<InstallEntry>> entries;  // by service list name, or "<name>_<language>"
    StoreRef store;
};

// ---- Noting entries ----

vorn_result note(ListsContext& context, const char* service, const char* language, uint32_t levels, uint32_t flags,
                 uint8_t install) {
    // The catalog must know the service name: a failed lookup ends the noting, and begin with it.
    uint32_t catalog_flags = 0;
    VORN_TRY(vorn_lists_catalog_info(service, nullptr, nullptr, nullptr, nullptr, &catalog_flags));
    char keyed[128];
    const char* key = service;
    if (catalog_flags & catalog_language_specific) {
        flags |= entry_flags::language_specific;
        // Only a list that exists per language gets a suffixed key, and only for a particular
        // language: service "x" is kept under "x" for "all" and under "x_fre" for "fre". For other
        // lists the language is dropped, so selections that differ in language alone share one
        // entry.
        if (!vorn_string_equal(language, "all", true)) {
            vorn_string_snprintf(keyed, sizeof keyed, "%s_%s", service, language);
            key = keyed;
        }
    }
    // The last selection of a key wins as a whole; nothing is merged. Since begin notes locales
    // before lists, a "list" child overrides the levels, the fuzzy matching and the install choice
    // that a locale gave the same key.
    if (InstallEntry* present = context.entries.find(key)) {
        *present = {.levels = levels, .flags = flags, .install = install};
        return vorn::ok;
    }
    vorn::Owned<InstallEntry> made = vorn::create<InstallEntry>();
    if (!made) return VORN_FAIL(out_of_memory);
    *made = {.levels = levels, .flags = flags, .install = install};
    return context.entries.insert(key, std::move(made));
}

// What a child of the description selects: a list key for a region (or every region) and descriptor.
struct Selection {
    const char* language = "all";
    const char* region = nullptr;  // the engine's key; NULL for every region
    const char* descriptor = nullptr;
};

// Calls `each(region)` once for the region, or for each of the engine's regions in their order.
template <class Each>
vorn_result for_regions(const char* region, Each each) {
    // The first region that fails ends the loop, and its result is what the caller gets.
    if (region) return each(region);
    uint32_t count = 0;
    VORN_TRY(vorn_lists_maps_region_count(&count));
    for (uint32_t index = 0; index < count; ++index) {
        const char* key = nullptr;
        VORN_TRY(vorn_lists_maps_region_get(index, &key));
        VORN_TRY(each(key));
    }
    return vorn::ok;
}

// The common values of "locale" and "list" children.
vorn_result read_selection(const Object& child, Selection& selection) {
    VORN_TRY(child.value_or("lang", "all", &selection.language));
    const char* region = nullptr;
    VORN_TRY(child.value_or("region", "all", &region));
    // Stays NULL, which means every region, unless a known name matches and the engine has a key
    // for it. A region name without a match therefore widens the selection and does not fail.
    selection.region = nullptr;
    for (const sdkmgr::locales::NamePair& pair : sdkmgr::locales::names) {
        if (!vorn_string_equal(region, pair.service, true)) continue;
        const char* engine_key = nullptr;
        if (_sdkmgr_lists_engine_key_get(pair.key, &engine_key) == vorn::ok) selection.region = engine_key;
        break;
    }
    const char* descriptor = nullptr;
    VORN_TRY(child.value_or("desc", "simplified", &descriptor));
    // These two words are translated; other text goes on as it is written, and the catalog lookup
    // decides later whether it selects anything.
    if (vorn_string_equal(descriptor, "simplified", true)) {
        descriptor = _sdkmgr_lists_name_translate(sdkmgr::locales::desc_simplified);
    } else if (vorn_string_equal(descriptor, "detailed", true)) {
        descriptor = _sdkmgr_lists_name_translate(sdkmgr::locales::desc_detailed);
    }
    selection.descriptor = descriptor;
    return vorn::ok;
}

vorn_result install_table(ListsContext& context, std::span<const InstallRow> rows, const char* region,
                          const Selection& selection) {
    // The catalog must find each row for this region, since one failed lookup makes begin fail.
    for (const InstallRow& row : rows) {
        const char* list_key = _sdkmgr_lists_name_translate(row.list_type);
        // A row's own descriptor beats the locale's. Of the four genres rows in the music group,
        // the first takes the child's "desc" and the other three keep their own.
        const char* descriptor = row.descriptor ? _sdkmgr_lists_name_translate(row.descriptor) : selection.descriptor;
        const char* service = nullptr;
        VORN_TRY(vorn_lists_catalog_find(list_key, region, descriptor, &service));
        // Locale lists are noted with levels 0, fuzzy matching on and install on; it takes a
        // "list" child to choose otherwise.
        VORN_TRY(note(context, service, selection.language, 0, entry_flags::fuzzy, 1));
    }
    return vorn::ok;
}

vorn_result note_locales(ListsContext& context) {
    return context.description.for_each_child("locale", [&](const Object& child, bool&) -> vorn_result {
        const char* install = nullptr;
        // An "install" that is missing or cannot be read counts as yes here, unlike for "list"
        // children. A false value skips the locale before its type is looked at, so an unknown
        // type does no harm there.
        if (child.value("install", &install) == vorn::ok && !vorn_string_to_bool(install)) return vorn::ok;
        const char* type = nullptr;
        VORN_TRY(child.value_or("type", "music", &type));
        Selection selection;
        VORN_TRY(read_selection(child, selection));
        const LocaleTable* table = nullptr;
        for (const LocaleTable& each : locale_tables) {
            if (vorn_string_equal(type, each.type, true)) table = &each;
        }
        // A locale of no known type makes the description one that cannot be installed.
        if (!table) return VORN_FAIL(invalid_argument);
        // Each region gets all rows of the group: "playlist" has nine, so an engine with two
        // regions leads to eighteen calls of note.
        return for_regions(selection.region,
                           [&](const char* region) { return install_table(context, table->rows, region, selection); });
    });
}

vorn_result note_lists(ListsContext& context) {
    return context.description.for_each_child("list", [&](const Object& child, bool& go_on) -> vorn_result {
        const char* type = nullptr;
        const vorn_result typed = child.value("type", &type);
        // A list with no type, or an empty one, is passed over and the walk goes on; other read
        // errors make begin fail.
        if (vorn_not_found(typed) || (typed == vorn::ok && vorn_string_is_empty(type))) return vorn::ok;
        VORN_TRY(typed);
        const char* list_key = _sdkmgr_lists_name_translate(type);
        Selection selection;
        VORN_TRY(read_selection(child, selection));
        const char* fuzzy = nullptr;
        VORN_TRY(child.value_or("fuzzy_string_matching", "yes", &fuzzy));
        const char* levels_text = nullptr;
        VORN_TRY(child.value_or("levels", "0", &levels_text));
        uint32_t levels = 0;
        // Reads the leading digits only: "3x" gives 3 and "x" gives 0. The bound is tested before
        // each digit, so the value cannot overflow: "123456789" stops at 123456, and the largest
        // possible result is 999999.
        for (const char* at = levels_text; *at >= '0' && *at <= '9' && levels < 100000; ++at) {
            levels = levels * 10 + static_cast<uint32_t>(*at - '0');
        }
        const char* install = nullptr;
        const vorn_result read = child.value("install", &install);
        // "install" is required: a list without it ends the walk over the lists, not the begin.
        if (vorn_not_found(read) || (read == vorn::ok && !install)) {
            // Lists noted before this child stay noted; the children after it are not looked at.
            go_on = false;
            return vorn::ok;
        }
        VORN_TRY(read);
        const uint32_t flags = vorn_string_equal(fuzzy, "yes", true) ? entry_flags::fuzzy : 0;
        const uint8_t chosen = vorn_string_to_bool(install) ? 1 : 0;
        return for_regions(selection.region, [&](const char* region) -> vorn_result {
            const char* service = nullptr;
            VORN_TRY(vorn_lists_catalog_find(list_key, region, selection.descriptor, &service));
            return note(context, service, selection.language, levels, flags, chosen);
        });
    });
}

// Its first child's "install" is read; nothing depends on it.
vorn_result read_images_genre(const ListsContext& context) {
    Object child;
    const vorn_result got = context.description.child("images_genre", 1, child);
    if (vorn_not_found(got)) return vorn::ok;
    VORN_TRY(got);
    const char* install = nullptr;
    const vorn_result read = child.value("install", &install);
    // A missing child or value is fine, but any other read error is returned and makes begin fail.
    return vorn_not_found(read) ? vorn::ok : read;
}

// ---- Slots ----

vorn_result capabilities(uint32_t* word) {
    if (!word) return VORN_FAIL(invalid_argument);
    *word = MERVO_EDB_CONSUMER_LISTS;
    return vorn::ok;
}

// The context stays owned here until every step has worked, so a failure frees it and leaves the
// out untouched. On success the caller holds it and gives it back through end.
vorn_result begin(mervo_kmo_handle description, void*, void** out) {
    if (!out) return VORN_FAIL(invalid_argument);
    vorn::Owned<ListsContext> context = vorn::create<ListsContext>();
    if (!context) return VORN_FAIL(out_of_memory);
    VORN_TRY(sdkmgr::install::kmo_table_get(context->kmo));
    VORN_TRY(Object::share(context->kmo.get(), description, context->description));
    VORN_TRY(note_locales(*context));
    VORN_TRY(note_lists(*context));
    VORN_TRY(read_images_genre(*context));
    *out = context.take();
    return vorn::ok;
}

// Only a description that was read whole, by every consumer, replaces what the store holds.
vorn_result replace(ListsContext& context) {
    const char* location = nullptr;
    if (context.description.value("location", &location) != vorn::ok) location = nullptr;
    // The location is set before the old lists are deleted, so a failure here leaves them in
    // place. A location that is missing, unreadable or empty is passed on as NULL.
    VORN_TRY(_sdkmgr_lists_store_location_set(vorn_string_is_empty(location) ? nullptr : location));
    _sdkmgr_lists_store_lists_delete();
    sdkmgr_lists_store* store = nullptr;
    VORN_TRY(_sdkmgr_lists_store_lists_get(&store, 1, nullptr));
    // The context keeps this reference for the rest of the install, until end destroys it.
    context.store.reset(store);
    return vorn::ok;
}

vorn_result end(void* data) {
    vorn::destroy(static_cast<ListsContext*>(data));
    return vorn::ok;
}

// The entry of a stream: by the language as the engine codes it, by the language as given, then by the name alone.
const InstallEntry* entry_of(const ListsContext& context, const char* name, const char* language) {
    char keyed[128];
    // If the engine maps "fr" to "fre", a stream "x" in "fr" tries "x_fre", "x_fr" and then "x".
    // Without a mapping the first try is skipped. The bare name comes last because it holds the
    // selections for all languages, which a particular one must beat.
    if (!vorn_string_is_empty(language)) {
        const char* mapped = nullptr;
        if (vorn_lists_legacy_language_get(language, &mapped) == vorn::ok && mapped) {
            vorn_string_snprintf(keyed, sizeof keyed, "%s_%s", name, mapped);
            if (const InstallEntry* found = context.entries.find(keyed)) return found;
        }
        vorn_string_snprintf(keyed, sizeof keyed, "%s_%s", name, language);
        if (const InstallEntry* found = context.entries.find(keyed)) return found;
    }
    return context.entries.find(name);
}

vorn_result data_install(void* data, mervo_iostream_handle stream, const char* name, void*, const char* language) {
    auto* context = static_cast<ListsContext*>(data);
    if (!context) return VORN_FAIL(invalid_argument);
    // A stream without a name is one that no entry selects.
    const InstallEntry* entry = vorn_string_is_empty(name) ? nullptr : entry_of(*context, name, language);
    // Ignoring a stream that is not wanted is a success. This comes before the stream check, so a
    // NULL stream fails only for a wanted list.
    if (!entry || !entry->install) return vorn::ok;
    if (!stream) return VORN_FAIL(invalid_argument);

    vorn::Ref<vorn_stream_record> read;
    VORN_TRY(_sdkmgr_iostream_to_stream(stream, read.out()));
    // All three members point to the one stream, which the reference above keeps alive until the
    // function returns.
    sdkmgr::install::InstallStreams streams{.first = read.get(), .second = read.get(), .third = read.get()};
    vorn::Vector<vorn_list_handle> handles;
    // Lists loaded before a failure are released with the rest.
    vorn_result result =
        vorn_lists_load(&streams, &sdkmgr::install::install_source,
                        (entry->flags & entry_flags::fuzzy) ? sdkmgr::lists::load::fuzzy : 0, &handles);
    // Runs even after a failed load. The result is carried from list to list: if the second of
    // three cannot be written, the first stays written and the third is only released.
    for (uint32_t index = 0; index < handles.size(); ++index) {
        vorn_list_handle* handle = handles.at(index);
        if (result != vorn::ok) {
            vorn_lists_handle_release(handle);
            continue;
        }
        void* record = nullptr;
        result = _sdkmgr_lists_list_wrap(handle, &record);
        if (result != vorn::ok) {
            // No record took the handle over, so it is released directly; after a wrap that
            // worked, only the record is released.
            vorn_lists_handle_release(handle);
            continue;
        }
        // A store that holds this revision already is as good as a write; the next list follows.
        const vorn_result written =
            _sdkmgr_lists_render_to_storage(static_cast<sdkmgr_list*>(record), entry->levels, nullptr);
        if (written != vorn::lists::sink_holds_revision) result = written;
        _sdkmgr_lists_list_release(record);
    }
    return VORN_REPORT(result);
}

constexpr sdkmgr::install::ConsumerSlots slots{
    .release = nullptr,
    .capabilities = capabilities,
    .begin = begin,
    .end = end,
    .notify = nullptr,
    .data_install = data_install,
    .correlates_install = nullptr,
    .pass = nullptr,
};

}  // namespace

// Compares begin with this consumer's own slot before the cast, because another consumer's context
// has another type; not_found tells the caller so. The context must come from begin and not yet
// have gone to end.
vorn_result sdkmgr::install::lists_replace(mervo_edb_consumer_begin begin, void* context) {
    if (begin != slots.begin || !context) return VORN_STATUS(not_found);
    return replace(*static_cast<ListsContext*>(context));
}

vorn_result _sdkmgr_lists_edb_consumer_register() {
    return sdkmgr::install::consumer_register(sdkmgr::install::lists_consumer_name, slots);
}
