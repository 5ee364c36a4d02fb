/*
 * Carries lists between the list engine and the service, a text or the local store through tables
 * of callbacks. A source's open leaves what it obtained in its data, the service a stream and the
 * store a reader in the load entry, and the matching get lends it out, with a free function where
 * something must be let go afterwards. A store write runs begin, then the init and group writes,
 * then commit; begin parks the writer and the name lock in the load context and commit clears
 * both. When the context asks for a reload, commit also swaps the entry's reader, so later store
 * gets read the instance just written.
 */
#include "listmgr/sources.h"

#include <atomic>
#include <string_view>

#include "listmgr/store/store.h"
#include "lists/catalog/catalog_row.h"
#include "lists/catalog/front.h"
#include "manager/environment/environment.h"
#include "manager/interfaces/iostream.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_impl_lists_storage");

namespace {

// What online_open calls to reach the service. It never holds NULL, because the setter turns NULL
// into the list query, so online_open calls it without a test. Constant initialization sets it
// before any dynamic initializer runs.
constinit std::atomic<sdkmgr_lists_fetcher> fetcher{_sdkmgr_lists_fetch};

// What sink_begin answers when the store already has this revision or a newer one. In that case it
// creates no writer and leaves no lock in the context.
constexpr vorn_result holds_revision = vorn::lists::sink_holds_revision;

// A get that hands over nothing.
void hand_over_nothing(void** data, uint64_t* size, vorn_stream_record** stream, void** free_context,
                       sdkmgr_lists_free_function* free_function, uint32_t* format) {
    // The gets call this before they test their arguments, so the outputs may still be NULL here.
    // A caller that meets a failure later finds NULL and 0 in them, and no free function to run.
    vorn::set_if_wanted(data, nullptr);
    vorn::set_if_wanted(size, uint64_t{0});
    vorn::set_if_wanted(stream, nullptr);
    vorn::set_if_wanted(free_context, nullptr);
    vorn::set_if_wanted(free_function, nullptr);
    vorn::set_if_wanted(format, uint32_t{0});
}

// The first blank-separated word of a name, copied into `word`.
vorn_result first_word(const char* name, vorn::Block<char>& word) {
    if (vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);
    std::string_view rest(name);
    // For a name of blanks alone the search gives npos, which min cuts to the full length: the
    // rest becomes empty and fails below instead of throwing. " rock pop" loses one character and
    // goes on as "rock pop".
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
    // "rock pop" becomes "rock". Without a later blank find gives npos, and substr then keeps the
    // whole rest.
    rest = rest.substr(0, rest.find(' '));
    if (rest.empty()) return VORN_FAIL(invalid_argument);
    // The view points into the name and has no terminator of its own, so the copy goes by length.
    word.reset(vorn_string_dup_n(rest.data(), rest.size()));
    return word ? vorn::ok : VORN_FAIL(out_of_memory);
}

// Goes by the message alone. store_group_get uses it to tell a group that was never written from a
// read that failed.
bool absent(vorn_result result) {
    const vorn::Message message = vorn::message_of(result);
    return message == vorn::Message::not_found || message == vorn::Message::end_of_records;
}

// ---- The service ----

vorn_result online_open(void* data, const char* name, const char* language, uint32_t revision) {
    sdkmgr_list_load_ctx* context = sdkmgr_load_ctx_of(data);
    if (!context) return VORN_FAIL(invalid_argument);
    // The fetch is sent for the report's user, so without one the open ends here, before any
    // exchange.
    if (!context->report.user) return VORN_STATUS(list_unavailable);
    sdkmgr_list_load_entry* entry = nullptr;
    VORN_TRY(_sdkmgr_lists_load_entry_get(context, name, &entry));
    uint32_t catalog_flags = 0;
    // A name the catalog cannot answer for counts as having no flags and is fetched like any
    // other. The reset drops whatever the failed call may have left in the variable.
    if (vorn_lists_catalog_info(name, nullptr, nullptr, nullptr, nullptr, &catalog_flags) != vorn::ok) {
        catalog_flags = 0;
    }
    // The content id map is never fetched: the engine builds it without service data.
    if (catalog_flags & vorn::lists::catalog_flags::cds_id_map) return vorn::ok;

    // The largest uint32_t, 4294967295, has ten digits, so the text always fits.
    char revision_text[32];
    // MERVO_LISTS_FORCE_UPDATE at the start makes every fetch ask for the whole list.
    if (_sdkmgr_env_lists_force_update()) {
        vorn_string_copy(revision_text, sizeof revision_text, "0");
    } else {
        vorn_string_snprintf(revision_text, sizeof revision_text, "%u", revision);
    }
    // One load for the whole open. The acquire pairs with the release in
    // _sdkmgr_lists_fetcher_set.
    const sdkmgr_lists_fetcher fetch = fetcher.load(std::memory_order_acquire);
    mervo_iostream_handle stream = nullptr;
    VORN_TRY(fetch(name, revision_text, language, &context->report, &stream));
    vorn::Ref<vorn_stream_record> data_stream;
    // The fetched handle is this function's to release whether or not the wrapping worked, so the
    // result is kept and tested after the release. A VORN_TRY here would leak the handle on
    // failure.
    const vorn_result wrapped = _sdkmgr_iostream_to_stream(stream, data_stream.out());
    _sdkmgr_iostream_release(stream);
    VORN_TRY(wrapped);
    // From here the entry owns the stream: online_whole_get lends it out and online_free drops it.
    // A fetch that failed earlier has left the entry's previous data as it was.
    entry->data = std::move(data_stream);
    VORN_LOG(info, "List retrieved from Tessivane Service: %s  language: %s", name,
             language ? language : "not applicable");
    return vorn::ok;
}

// The free context is the load entry, which stays; its init view goes. Clearing the pointer
// matters because store_init_get releases whatever view it still finds there.
void init_free(void* free_context, void*, vorn_stream_record*) {
    auto* entry = static_cast<sdkmgr_list_load_entry*>(free_context);
    if (!entry) return;
    _sdkmgr_lists_view_release(entry->init);
    entry->init = nullptr;
}

void online_free(void* free_context, void* data, vorn_stream_record* stream) {
    init_free(free_context, data, stream);
    if (auto* entry = static_cast<sdkmgr_list_load_entry*>(free_context)) entry->data.reset();
}

vorn_result online_whole_get(void* data, const char* name, void** bytes, uint64_t* size, vorn_stream_record** stream,
                             void** free_context, sdkmgr_lists_free_function* free_function, uint32_t* format) {
    hand_over_nothing(bytes, size, stream, free_context, free_function, format);
    sdkmgr_list_load_ctx* context = sdkmgr_load_ctx_of(data);
    // Bytes and size are not demanded, since the service hands over a stream; where given, they
    // stay NULL and 0.
    if (!context || !stream || !free_context || !free_function || !format) return VORN_FAIL(invalid_argument);
    sdkmgr_list_load_entry* entry = nullptr;
    // The stream is lent from this entry without a reference of its own for the caller. It ends
    // when online_free resets the entry's data, so it must not be used after that call.
    VORN_TRY(_sdkmgr_lists_load_entry_get(context, name, &entry));
    *stream = entry->data.get();
    *format = vorn::lists::data_format::list_xml;
    *free_context = entry;
    *free_function = online_free;
    return vorn::ok;
}

// ---- A text ----

vorn_result text_open(void* data, const char*, const char*, uint32_t) {
    auto* text = static_cast<sdkmgr_list_text_source_data*>(data);
    if (!text) return VORN_FAIL(invalid_argument);
    // The text is read in place, so it must stay alive and unchanged until the engine has finished
    // with it. The get hands over the size measured here and does not measure again.
    text->cursor = text->text;
    text->size = vorn_string_size(text->text);
    return vorn::ok;
}

vorn_result text_whole_get(void* data, const char*, void** bytes, uint64_t* size, vorn_stream_record** stream,
                           void** free_context, sdkmgr_lists_free_function* free_function, uint32_t* format) {
    hand_over_nothing(bytes, size, stream, free_context, free_function, format);
    auto* text = static_cast<sdkmgr_list_text_source_data*>(data);
    // No free function is set on success, because the text remains its owner's. The const_cast
    // below merely fits the signature that the sources share.
    if (!text || !bytes || !size || !format) return VORN_FAIL(invalid_argument);
    *bytes = const_cast<char*>(text->cursor);
    *size = text->size;
    *format = vorn::lists::data_format::list_xml;
    return vorn::ok;
}

// ---- The store ----

vorn_result store_open(void* data, const char* name, const char* language, uint32_t) {
    sdkmgr_list_load_ctx* context = sdkmgr_load_ctx_of(data);
    if (!context || vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);
    vorn::Block<char> word;
    // Entry and reader go by the first word: for "genres moods" both use "genres". store_init_get
    // cuts its name in the same way and so finds the entry that was filled here.
    VORN_TRY(first_word(name, word));
    const vorn_result opened = _sdkmgr_lists_load_ctx_store_open(context, 0);
    // No store, or none that can be had: the list is not stored.
    const vorn::Message message = vorn::message_of(opened);
    if (message == vorn::Message::list_store_unavailable || message == vorn::Message::store_not_found ||
        message == vorn::Message::not_found) {
        return VORN_STATUS(not_found);
    }
    // Any other failure to open the store goes up unchanged, so that a broken store is not
    // mistaken for a list that is not stored.
    VORN_TRY(opened);
    sdkmgr_list_load_entry* entry = nullptr;
    VORN_TRY(_sdkmgr_lists_load_entry_get(context, word.get(), &entry));
    // A list that reads through this entry keeps its reader: the instance is opened once per context.
    if (!entry->reader) {
        // A list without a language is looked up under no_language. sink_begin stores it under the
        // same value, and the two must agree or the instance would not be found.
        VORN_TRY(_sdkmgr_lists_reader_open(context->store.load(), word.get(),
                                           language ? language : sdkmgr::lists_store::no_language, &entry->reader));
    }
    entry->loaded_from_store = true;
    return vorn::ok;
}

vorn_result store_init_get(void* data, const char* name, void** bytes, uint64_t* size, vorn_stream_record** stream,
                           void** free_context, sdkmgr_lists_free_function* free_function, uint32_t* format) {
    hand_over_nothing(bytes, size, stream, free_context, free_function, format);
    sdkmgr_list_load_ctx* context = sdkmgr_load_ctx_of(data);
    if (!context || !bytes || !size || !free_context || !free_function || !format) return VORN_FAIL(invalid_argument);
    vorn::Block<char> word;
    VORN_TRY(first_word(name, word));
    sdkmgr_list_load_entry* entry = nullptr;
    VORN_TRY(_sdkmgr_lists_load_entry_get(context, word.get(), &entry));
    if (!entry->reader) return VORN_STATUS(not_found);
    // A view from an earlier get that was not freed yet goes first, since the read below would
    // overwrite the only pointer to it. Clearing the pointer keeps init_free from releasing it
    // twice if that read fails.
    _sdkmgr_lists_view_release(entry->init);
    entry->init = nullptr;
    VORN_TRY(_sdkmgr_lists_reader_init_read(entry->reader, &entry->init));
    const void* record = nullptr;
    // The record belongs to the view, so the entry keeps the view until init_free runs. If this
    // call fails the view stays in the entry, and the next get releases it.
    VORN_TRY(_sdkmgr_lists_view_data_get(entry->init, &record, size));
    *bytes = const_cast<void*>(record);
    *format = vorn::lists::data_format::records;
    *free_context = entry;
    *free_function = init_free;
    return vorn::ok;
}

// Keeps one group's view while its bytes are lent. An entry has room for one init view, but each
// group get makes a holder of its own, so several groups can be out at the same time.
struct GroupHolder {
    sdkmgr_lists_store_view* group = nullptr;
    sdkmgr_list_load_ctx* context = nullptr;
};

void group_free(void* free_context, void*, vorn_stream_record* stream) {
    if (stream) vorn_stream_release(stream);
    auto* holder = static_cast<GroupHolder*>(free_context);
    if (!holder) return;
    _sdkmgr_lists_view_release(holder->group);
    vorn::destroy(holder);
}

vorn_result store_group_get(void* data, const char* name, uint32_t key, void** bytes, uint64_t* size,
                            vorn_stream_record** stream, void** free_context, sdkmgr_lists_free_function* free_function,
                            uint32_t* format) {
    hand_over_nothing(bytes, size, stream, free_context, free_function, format);
    if (!bytes || !size || !data || !free_context || !free_function || !format) return VORN_FAIL(invalid_argument);
    sdkmgr_list_load_ctx* context = sdkmgr_load_ctx_of(data);
    // Data that is no load context holds no stored instance to read a group from.
    if (!context) return VORN_FAIL(not_found);
    sdkmgr_list_load_entry* entry = nullptr;
    VORN_TRY(_sdkmgr_lists_load_entry_get(context, name, &entry));
    // Only the reader of the list's own instance serves its groups.
    if (!entry->reader) return VORN_FAIL(invalid_argument);
    vorn::Owned<GroupHolder> holder = vorn::create<GroupHolder>();
    if (!holder) return VORN_FAIL(out_of_memory);
    holder->context = context;
    const vorn_result read = _sdkmgr_lists_reader_group_read(entry->reader, key, &holder->group);
    // A group without elements is never written: it reads as an empty group.
    if (absent(read)) {
        *format = vorn::lists::data_format::records;
        // The bytes stay NULL, the size 0 and the free function unset, so the caller has nothing
        // to give back. The holder was not taken and is destroyed on return.
        return vorn::ok;
    }
    VORN_TRY(read);
    const void* record = nullptr;
    VORN_TRY(_sdkmgr_lists_view_data_get(holder->group, &record, size));
    *bytes = const_cast<void*>(record);
    *format = vorn::lists::data_format::records;
    *free_context = holder.take();
    *free_function = group_free;
    // take() has moved the holder into the free context, so it outlives this call; group_free
    // releases the view and then destroys the holder.
    return vorn::ok;
}

vorn_result store_group_keys(void* data, const char* name, vorn_result (*each)(void* walk_data, uint32_t key),
                             void* walk_data) {
    sdkmgr_list_load_ctx* context = sdkmgr_load_ctx_of(data);
    if (!context || !each) return VORN_FAIL(invalid_argument);
    sdkmgr_list_load_entry* entry = nullptr;
    VORN_TRY(_sdkmgr_lists_load_entry_get(context, name, &entry));
    // The keys come from the same reader through which store_group_get reads, so a key passed to
    // `each` belongs to the instance that will serve it.
    if (!entry->reader) return VORN_FAIL(invalid_argument);
    return _sdkmgr_lists_reader_group_keys(entry->reader, each, walk_data);
}

// ---- The store as a sink ----

vorn_result sink_begin(void* data, const char* name, uint32_t list_id, const char* language, uint32_t revision) {
    sdkmgr_list_load_ctx* context = sdkmgr_load_ctx_of(data);
    if (!context || vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);
    sdkmgr_list_load_entry* entry = nullptr;
    VORN_TRY(_sdkmgr_lists_load_entry_get(context, name, &entry));
    VORN_TRY(_sdkmgr_lists_load_ctx_store_open(context, 1));
    sdkmgr_lists_store* store = context->store.load();
    const char* stored_language = language ? language : sdkmgr::lists_store::no_language;

    // Writes of one list, in any language, share its tables: they run one at a time, and the revision is tested under
    // the same lock so that an older revision never becomes the newest instance.
    char lock_name[sdkmgr_list_lock_name_size];
    // The lock is named by the list id alone: writes of list 7 in English and in Japanese both
    // wait on "7".
    vorn_string_snprintf(lock_name, sizeof lock_name, "%d", static_cast<int32_t>(list_id));
    sdkmgr::lists::NameLock lock;
    VORN_TRY(_sdkmgr_lists_name_lock(lock_name, lock.out()));

    sdkmgr_lists_store_reader* reader = nullptr;
    const vorn_result opened = _sdkmgr_lists_reader_open(store, name, stored_language, &reader);
    if (opened == vorn::ok) {
        uint32_t stored = 0;
        const vorn_result read =
            _sdkmgr_lists_reader_property_get(reader, sdkmgr::lists_store::property_revision, &stored);
        // Released before the read's result is tested, so a failed property read does not leak the
        // reader.
        _sdkmgr_lists_reader_release(reader, 0);
        VORN_TRY(read);
        // With revision 5 stored, a write of 4 or 5 ends here and one of 6 goes on. The lock is
        // still local and is let go on return.
        if (stored >= revision) return holds_revision;
    } else if (!vorn_not_found(opened)) {
        // An instance that is not found is simply the first write of this list and language; every
        // other failure to open it ends the write.
        return VORN_REPORT(opened);
    }
    VORN_TRY(_sdkmgr_lists_writer_create(store, name, list_id, stored_language, revision, context->level_count,
                                         context->correlates, &context->writer));
    // The lock moves to the context once the writer exists, and so stays held through the group
    // writes until sink_commit. On each earlier return it is still local and ends with this
    // function.
    context->held_lock = std::move(lock);
    entry->language = stored_language;
    entry->revision = revision;
    return vorn::ok;
}

vorn_result sink_commit(void* data, const char* name) {
    sdkmgr_list_load_ctx* context = sdkmgr_load_ctx_of(data);
    if (!context || !context->store.load() || !context->writer) return VORN_FAIL(invalid_argument);
    sdkmgr_list_load_entry* entry = nullptr;
    // The result is carried along instead of returned, because the writer and the lock below must
    // go on failure as well.
    vorn_result result = _sdkmgr_lists_load_entry_get(context, name, &entry);
    sdkmgr_lists_store_reader* reader = nullptr;
    if (result == vorn::ok)
        result = _sdkmgr_lists_writer_commit(context->writer, context->reload_after_write ? &reader : nullptr);
    // A reader can be here only if the entry lookup succeeded, so the entry is valid. The old
    // reader is released before the new one takes its place.
    if (reader) {
        _sdkmgr_lists_reader_release(entry->reader, 0);
        entry->reader = reader;
    }
    // The writer goes while the lock is still held. In the other order another write of this list
    // could begin before this writer is gone.
    _sdkmgr_lists_writer_release(context->writer);
    context->writer = nullptr;
    context->held_lock.reset();
    return VORN_REPORT(result);
}

vorn_result sink_init_write(void* data, const char*, const void* bytes, uint64_t size) {
    sdkmgr_list_load_ctx* context = sdkmgr_load_ctx_of(data);
    if (!context || !context->writer) return VORN_FAIL(invalid_argument);
    return _sdkmgr_lists_writer_init_write(context->writer, bytes, size);
}

vorn_result sink_group_write(void* data, const char* name, uint32_t key, void* bytes, uint64_t size) {
    sdkmgr_list_load_ctx* context = sdkmgr_load_ctx_of(data);
    if (!context || !context->writer) return VORN_FAIL(invalid_argument);
    VORN_TRY(_sdkmgr_lists_writer_group_write(context->writer, bytes, size, key));
    sdkmgr_list_load_entry* entry = nullptr;
    // The group is already written, so a missing entry costs just the count and does not fail the
    // write.
    if (_sdkmgr_lists_load_entry_get(context, name, &entry) == vorn::ok) ++entry->groups_written;
    return vorn::ok;
}

// ---- A text capture ----

vorn_result capture_group_write(void* data, const char*, uint32_t, void* bytes, uint64_t) {
    auto** text = static_cast<char**>(data);
    if (!text) return VORN_FAIL(invalid_argument);
    // The sink takes over the bytes without a copy and frees the text it held before, so after
    // several writes the last one remains. The caller's pointer must therefore start as NULL or as
    // memory that this call may free.
    vorn_memory_free_if_set(*text);
    *text = static_cast<char*>(bytes);
    return vorn::ok;
}

// ---- Stored lists hold their context ----

bool keep_context(const sdkmgr_lists_source* source, void* data) {
    sdkmgr_list_load_ctx* context = sdkmgr_load_ctx_of(data);
    // The source is recognised by the address of its table, not by its callbacks. False means that
    // no reference was taken.
    if (source != &sdkmgr_lists_store_source || !context) return false;
    _sdkmgr_lists_load_ctx_addref(context);
    return true;
}

void release_context(const sdkmgr_lists_source*, void* data, uint8_t updated) {
    // Gives back the reference that keep_context took. The cast is unchecked because keep_context
    // accepted this data as a load context.
    _sdkmgr_lists_load_ctx_release(static_cast<sdkmgr_list_load_ctx*>(data), updated);
}

constexpr vorn_lists_source_keeper keeper{.keep = keep_context, .release = release_context};

}  // namespace

// The service delivers a list in one piece, so it has no callbacks for init data or groups.
constinit const sdkmgr_lists_source sdkmgr_lists_online_source{
    .open = online_open, .init_data_get = nullptr, .whole_data_get = online_whole_get, .group_data_get = nullptr};
constinit const sdkmgr_lists_source sdkmgr_lists_text_source{
    .open = text_open, .init_data_get = nullptr, .whole_data_get = text_whole_get, .group_data_get = nullptr};
// The reverse of the other two sources: init data and groups are read piece by piece, and there is
// no get for the whole list.
constinit const sdkmgr_lists_source sdkmgr_lists_store_source{.open = store_open,
                                                              .init_data_get = store_init_get,
                                                              .whole_data_get = nullptr,
                                                              .group_data_get = store_group_get,
                                                              .group_keys_get = store_group_keys};
constinit const sdkmgr_lists_sink sdkmgr_lists_store_sink{
    .begin = sink_begin, .commit = sink_commit, .init_data_write = sink_init_write, .group_write = sink_group_write};
// A capture needs no preparation or closing step; the rendered text arrives through the group
// write alone.
constinit const sdkmgr_lists_sink sdkmgr_lists_capture_sink{
    .begin = nullptr, .commit = nullptr, .init_data_write = nullptr, .group_write = capture_group_write};

void _sdkmgr_lists_fetcher_set(sdkmgr_lists_fetcher fetch) {
    // An open that has already loaded the old fetcher finishes with it; later loads get the new
    // one.
    fetcher.store(fetch ? fetch : _sdkmgr_lists_fetch, std::memory_order_release);
}

// The engine is given an address, which stays valid because the keeper has static storage.
void _sdkmgr_lists_sources_keep_contexts() { vorn_lists_source_keeper_set(&keeper); }
