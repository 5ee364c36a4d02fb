// Retrieve, load and reload: lists come from the registry or through a caller's source, once for all callers.
#include <string_view>

#include "lists/catalog/codes.h"
#include "lists/front/common.h"
#include "lists/model/full.h"
#include "lists/model/partial.h"
#include "lists/records/related.h"
#include "lists/registry/load_manager.h"
#include "lists/registry/registry.h"
#include "lists/sources/calls.h"
#include "lists/storage/storage.h"
#include "lists/xml/reader.h"
#include "runtime/text/string.h"

// Turns requests for lists into handles. A retrieve asks the registry first and goes to the load
// manager only for a list that is not registered, while a reload goes past the registry to the
// source. The manager calls back into check, load and register_result; a Request travels through
// them as their opaque data and gathers the lists with their holders. Loading everything that a
// source offers calls load directly, without the manager. Until a handle is made, a Ref keeps the
// list's holder, so an early return gives it back; once made, the handle owns that holder.
VORN_SOURCE(lists, "vorn_lists");

namespace {

using vorn::lists::Lists;
using vorn::lists::front::check_handle;
using vorn::lists::front::not_started;

// The state of one call, handed to the load manager as an untyped pointer and cast back in each
// callback. It lives on the stack of the function that starts the load and only points at the
// context, which must therefore outlive it. Holders still in `lists` when the request ends are
// given back with it.
struct Request {
    const vorn_lists_load_context* context;
    void* source_data;
    Lists lists;
    // Set by load_newer, so that check leaves the load to the source even when the registry has
    // the list.
    bool force = false;
};

// The registry hands out entries by their base type; asking for the list magic is what the
// downcast relies on. `list` is written only on success, and then comes with a holder that the
// caller has to put into a Ref or give back.
vorn_result find_newest(const char* name, const char* language_id, vorn_list** list) {
    vorn_lists_registered* found = nullptr;
    VORN_TRY(vorn_lists_manager_find_newest(name, language_id, vorn::lists::magic::list, &found));
    *list = static_cast<vorn_list*>(found);
    return vorn::ok;
}

// Done when every word of the name is a registered list; those go into the request, each with a holder.
vorn_result check(void* data, const char* name, const char* language_id, uint32_t, uint8_t* done) {
    Request& request = *static_cast<Request*>(data);
    *done = 0;
    if (request.force) return vorn::ok;
    const uint32_t before = request.lists.size();
    std::string_view rest(name);
    bool all = true;
    // For "a b" the first word is "a" and two characters are cut, the space included. The last
    // word "b" has no space behind it, so the min limits the cut to one character instead of
    // running past the end. Two spaces in a row give an empty word, which is skipped.
    while (!rest.empty() && all) {
        const std::string_view word = rest.substr(0, rest.find(' '));
        rest.remove_prefix(std::min(rest.size(), word.size() + 1));
        if (word.empty()) continue;
        // A word is a view into the name without a terminator of its own, and the lookup takes a C
        // string.
        const vorn::Block<char> copy(vorn_string_dup_n(word.data(), word.size()));
        if (!copy) return VORN_FAIL(out_of_memory);
        vorn_list* found = nullptr;
        all = find_newest(copy.get(), language_id, &found) == vorn::ok;
        if (all) VORN_TRY(request.lists.add(vorn::Ref<vorn_list>(found)));
    }
    // One missing word sends the whole name to the source. The lists found until then are dropped
    // again, back to the count at entry, or they would stand in the request beside the loaded
    // copies.
    if (all) {
        *done = 1;
        return vorn::ok;
    }
    while (request.lists.size() > before) request.lists.remove_at(request.lists.size() - 1);
    return vorn::ok;
}

// Reads what the source gave as a whole, from memory, from a stream, or from both one after the
// other. Any format but list XML is passed over without an error and adds no list, so callers have
// to look at what the request holds. XML is refused under the partial flag.
vorn_result read_whole(Request& request, const vorn::lists::Fetched& fetched) {
    if (fetched.format != vorn::lists::data_format::list_xml) return vorn::ok;
    if (request.context->load_flags & vorn::lists::load_flags::partial) return VORN_FAIL(unsupported);
    if (fetched.size != 0) {
        VORN_TRY(vorn_lists_parser_xml_read_text(request.source_data, static_cast<const char*>(fetched.data),
                                                 fetched.size, &request.lists, request.context));
    }
    if (fetched.stream) {
        VORN_TRY(
            vorn_lists_parser_xml_read_stream(request.source_data, fetched.stream, &request.lists, request.context));
    }
    return vorn::ok;
}

// The result is the request's own list vector, so `free_result` stays null: nobody but the request
// may free it. vorn_lists_load calls this directly with a null name and language and revision 0.
vorn_result load(void* data, const char* name, const char* language_id, uint32_t revision, void** result,
                 void (**free_result)(void*)) {
    Request& request = *static_cast<Request*>(data);
    const sdkmgr_lists_source* source = request.context->source;
    if (!source) return VORN_FAIL(not_found);
    if (!source->init_data_get && !source->whole_data_get) return VORN_STATUS(not_found);
    VORN_TRY(vorn::lists::source_open(source, request.source_data, name, language_id, revision));

    vorn::lists::Fetched fetched;
    VORN_TRY(vorn::lists::source_header_get(source, request.source_data, name, fetched));
    // The header decides the way. Storage records that came with data are read from the header
    // alone; anything else, records of size 0 included, goes on to the whole data, which replaces
    // the header's answer in `fetched`.
    if (fetched.format == vorn::lists::data_format::records && fetched.size != 0) {
        VORN_TRY(vorn_lists_parser_storage_read(request.source_data, fetched.data, fetched.size, &request.lists,
                                                request.context));
        *result = &request.lists;
        *free_result = nullptr;
        return vorn::ok;
    }
    VORN_TRY(vorn::lists::source_whole_get(source, request.source_data, name, fetched));
    VORN_TRY(read_whole(request, fetched));
    *result = &request.lists;
    *free_result = nullptr;
    return vorn::ok;
}

// Registers a list together with the callbacks that link it to its related lists and destroy it.
// Calling it again for a registered list gains one more holder, which vorn_lists_reload uses for
// the old list.
vorn_result enter(vorn_list* list) {
    return vorn_lists_manager_register(list, vorn_lists_related_link, vorn_list_destroy_cb);
}

// Every caller of one load enters its lists in the registry, and keeps each with a holder of its own.
vorn_result register_result(void* data, void* result) {
    Request& request = *static_cast<Request*>(data);
    auto* loaded = static_cast<Lists*>(result);
    const uint32_t count = loaded->size();
    for (uint32_t at = 0; at < count; ++at) {
        vorn_list* list = loaded->at(at);
        VORN_TRY(enter(list));
        // A different vector means that another caller did the loading, so this request has yet to
        // list the result. The loading request has the lists already, and adding them again would
        // enter each one twice.
        if (loaded != &request.lists) VORN_TRY(request.lists.add(vorn::Ref<vorn_list>(list)));
    }
    return vorn::ok;
}

constexpr vorn_lists_load_callbacks callbacks{.check = check, .load = load, .register_result = register_result};

// A list without a name matches nothing; the test for it comes first because a string view must
// not be made from null.
bool same_name(const vorn_list* list, const char* name) {
    return list->name && std::string_view(list->name.get()) == name;
}

// Of the lists of a load, the one of that name, with its holder; the others are given back. `nearest_front` picks
// the first of several of that name, else the last.
vorn::Ref<vorn_list> keep_named(Lists& lists, const char* name, bool nearest_front) {
    // The lists are taken from the back. With A1, B, A2 and the name A, A2 is kept first;
    // `nearest_front` lets A1 replace it when its turn comes, otherwise A2 stays. A replaced or
    // unmatched list gives its holder back as its Ref goes, and `lists` is empty afterwards.
    vorn::Ref<vorn_list> kept;
    while (!lists.empty()) {
        vorn::Ref<vorn_list> list = lists.take_at(lists.size() - 1);
        if (same_name(list.get(), name) && (!kept || nearest_front)) kept = std::move(list);
    }
    return kept;
}

struct Retrieved {
    vorn::Ref<vorn_list> list;
    uint32_t loaded = 0;  // lists that the load gave, 0 when the registry answered
};

// A registered list is answered at once and leaves `loaded` at 0. Otherwise the load runs with
// revision 0, and a load that succeeds without giving a list of exactly this name still counts as
// not found.
vorn_result retrieve_one(const char* name, const char* language_id, Request& request, Retrieved& retrieved) {
    vorn_list* registered = nullptr;
    if (find_newest(name, language_id, &registered) == vorn::ok) {
        retrieved.list.reset(registered);
        return vorn::ok;
    }
    if (!request.context->source) return VORN_STATUS(not_found);
    VORN_TRY(
        vorn_lists_load_manager_load(name, language_id, 0, request.context->source, &callbacks, &request, nullptr));
    // Counted before keep_named, which empties the vector.
    retrieved.loaded = request.lists.size();
    retrieved.list = keep_named(request.lists, name, false);
    return retrieved.list ? vorn::ok : VORN_STATUS(not_found);
}

vorn_result model_for(uint32_t load_flags, const vorn_lists_ram_model** model) {
    return vorn_lists_model_get(load_flags, model);
}

// Companions are optional: a null table, a name that the catalog does not know and a list that is
// found nowhere are all passed over. Any other failure ends the retrieve. The holder taken here
// lasts for one pass of the loop, as no handle is made for a companion.
vorn_result retrieve_companions(const vorn_lists_companion_table* companions, const char* language_id,
                                vorn_lists_load_context& context, void* source_data) {
    for (uint32_t at = 0; companions && at < companions->count; ++at) {
        const char* name = companions->rows[at].name;
        uint32_t catalog_flags = 0;
        if (vorn_lists_maps_catalog_info(name, nullptr, nullptr, nullptr, nullptr, &catalog_flags, nullptr) !=
            vorn::ok) {
            continue;
        }
        const bool per_language = catalog_flags & vorn::lists::catalog_flags::per_language;
        Request request{&context, source_data};
        Retrieved companion;
        const vorn_result result = retrieve_one(name, per_language ? language_id : nullptr, request, companion);
        if (vorn_not_found(result)) continue;
        VORN_TRY(result);
    }
    return vorn::ok;
}

}  // namespace

vorn_result vorn_lists_model_get(uint32_t load_flags, const vorn_lists_ram_model** model) {
    if (!model) return VORN_FAIL(invalid_argument);
    *model = (load_flags & vorn::lists::load_flags::partial) ? vorn_lists_partial_model() : vorn_lists_full_model();
    return vorn::ok;
}

namespace {

// The catalog's name of the list and the legacy number of the language (NULL without language). A language-free
// companion has no language however it is asked for: it is registered and stored without one.
vorn_result names_of(const char* list_key, const char* language, const char* region, const char* descriptor,
                     vorn_lists_key_translator translate, const char** name, const char** language_id) {
    if (!vorn_lists_is_started()) return VORN_REPORT(not_started);
    if (vorn_string_is_empty(list_key)) return VORN_FAIL(invalid_argument);
    // The name has to be known before the language is looked at, because it decides whether the
    // list is language-free.
    VORN_TRY(vorn_lists_maps_catalog_find(list_key, region, descriptor, translate, name));
    *language_id = nullptr;
    if (!language || vorn_lists_maps_is_language_free(*name)) return vorn::ok;
    if (vorn_lists_maps_legacy_get(language, language_id) != vorn::ok) return VORN_STATUS(not_found);
    return vorn::ok;
}

}  // namespace

vorn_result vorn_lists_find_registered(const char* list_key, const char* language, const char* region,
                                       const char* descriptor, vorn_lists_key_translator translate, vorn_list** list) {
    if (!vorn_lists_is_started()) return VORN_REPORT(not_started);
    if (!list) return VORN_FAIL(invalid_argument);
    const char* name = nullptr;
    const char* language_id = nullptr;
    VORN_TRY(names_of(list_key, language, region, descriptor, translate, &name, &language_id));
    // The holder that find_newest obtained goes straight to the caller, without a Ref in between.
    return find_newest(name, language_id, list);
}

vorn_result vorn_lists_retrieve(const char* list_key, const char* language, const char* region, const char* descriptor,
                                void* source_data, const sdkmgr_lists_source* source, uint32_t load_flags,
                                vorn_list_handle** handle) {
    if (!vorn_lists_is_started()) return VORN_REPORT(not_started);
    if (!handle) return VORN_FAIL(invalid_argument);
    const char* name = nullptr;
    const char* language_id = nullptr;
    VORN_TRY(names_of(list_key, language, region, descriptor, nullptr, &name, &language_id));
    // Without a source nothing is loaded, so there are no companions to bring in beside the list.
    const vorn_lists_companion_table* companions = nullptr;
    if (source) VORN_TRY(vorn_lists_maps_catalog_info(name, nullptr, nullptr, nullptr, nullptr, nullptr, &companions));

    vorn_lists_load_context context{name, source, nullptr, load_flags};
    VORN_TRY(model_for(load_flags, &context.model));
    Request request{&context, source_data};
    Retrieved retrieved;
    VORN_TRY(retrieve_one(name, language_id, request, retrieved));
    vorn_list_handle* made = nullptr;
    VORN_TRY(vorn_lists_handle_create(retrieved.list.get(), source_data, &made));
    // The new handle has taken over the holder, so the Ref must let go without giving it back.
    // Before this point a failure leaves it to the Ref.
    static_cast<void>(retrieved.list.take());
    vorn::Guarded<vorn_list_handle, vorn_lists_handle_free> guarded(made);
    // A load that gave two or more lists has brought others beside the one asked for, and no
    // companions are fetched. With 0, the registry's answer, or 1 they are still looked up. The
    // guard frees the handle if that fails, and `handle` is written only afterwards.
    if (retrieved.loaded < 2) VORN_TRY(retrieve_companions(companions, language_id, context, source_data));
    *handle = guarded.take();
    return vorn::ok;
}

vorn_result vorn_lists_load(void* source_data, const sdkmgr_lists_source* source, uint32_t load_flags,
                            vorn::Vector<vorn_list_handle>* handles) {
    if (!vorn_lists_is_started()) return VORN_REPORT(not_started);
    if (!source || !handles) return VORN_FAIL(invalid_argument);
    vorn_lists_load_context context{nullptr, source, nullptr, load_flags};
    VORN_TRY(model_for(load_flags, &context.model));
    Request request{&context, source_data};
    const uint32_t before = handles->size();
    // Handles that the vector held before the call are left alone; only those beyond `before` are
    // freed, from the back.
    const auto undo = [&] {
        while (handles->size() > before) vorn_lists_handle_free(handles->take_at(handles->size() - 1));
    };
    void* result = nullptr;
    void (*free_result)(void*) = nullptr;
    VORN_TRY(load(&request, nullptr, nullptr, 0, &result, &free_result));
    while (!request.lists.empty()) {
        // Taken from the front, so that the handles come in the order in which the source gave the
        // lists.
        vorn::Ref<vorn_list> list = request.lists.take_at(0);
        vorn_result entered = enter(list.get());
        vorn_list_handle* made = nullptr;
        if (entered == vorn::ok) entered = vorn_lists_handle_create(list.get(), source_data, &made);
        if (entered == vorn::ok) {
            static_cast<void>(list.take());
            // The handle owns the holder by now. If the vector cannot take it, it has to be freed
            // here, since undo sees only the handles that were added.
            entered = handles->add(made);
            if (entered != vorn::ok) vorn_lists_handle_free(made);
        }
        if (entered != vorn::ok) {
            undo();
            return VORN_REPORT(entered);
        }
    }
    return vorn::ok;
}

namespace {

// A copy newer than `revision` through the source alone, or none: the registry does not answer.
vorn_result load_newer(const char* name, const char* language_id, uint32_t revision, vorn_lists_load_context& context,
                       void* source_data, vorn::Ref<vorn_list>& fresh) {
    // One context serves the list and then each related list in turn, so the name is set anew for
    // every load.
    context.name = name;
    Request request{&context, source_data};
    request.force = true;
    VORN_TRY(vorn_lists_load_manager_load(name, language_id, revision, context.source, &callbacks, &request, nullptr));
    fresh = keep_named(request.lists, name, true);
    return vorn::ok;
}

// `fresh` stays empty, with an ok answer, when the load gives no list of that name. The old list
// is marked as updated only when a copy was found.
vorn_result reload_one(vorn_list* list, vorn_lists_load_context& context, void* source_data,
                       vorn::Ref<vorn_list>& fresh) {
    VORN_TRY(load_newer(list->name.get(), list->language_id.get(), list->revision, context, source_data, fresh));
    if (fresh) list->updated = true;
    return vorn::ok;
}

}  // namespace

vorn_result vorn_lists_retrieve_newer(const char* name, const char* language_id, uint32_t revision, void* source_data,
                                      const sdkmgr_lists_source* source, uint32_t load_flags,
                                      vorn_list_handle** fresh) {
    if (!vorn_lists_is_started()) return VORN_REPORT(not_started);
    if (vorn_string_is_empty(name) || !source || !fresh) return VORN_FAIL(invalid_argument);
    vorn_lists_load_context context{name, source, nullptr, load_flags};
    VORN_TRY(model_for(load_flags, &context.model));
    vorn::Ref<vorn_list> newer;
    VORN_TRY(load_newer(name, language_id, revision, context, source_data, newer));
    if (!newer) return vorn::ok;
    VORN_TRY(vorn_lists_handle_create(newer.get(), source_data, fresh));
    static_cast<void>(newer.take());
    return vorn::ok;
}

vorn_result vorn_lists_reload(vorn_list_handle* handle, void* source_data, const sdkmgr_lists_source* source,
                              uint32_t load_flags, vorn_list_handle** fresh) {
    VORN_TRY(VORN_REPORT(check_handle(handle)));
    if (!fresh) return VORN_FAIL(invalid_argument);
    vorn_lists_load_context context{nullptr, source, nullptr, load_flags};
    VORN_TRY(model_for(load_flags, &context.model));
    vorn_list* old = handle->list;

    vorn::Ref<vorn_list> newer;
    VORN_TRY(reload_one(old, context, source_data, newer));
    bool changed = static_cast<bool>(newer);
    // With nothing newer the result handle is made for the old list itself. That handle needs a
    // holder of its own, apart from the one of the caller's handle, and entering the list again
    // provides it.
    if (!newer) {
        VORN_TRY(enter(old));
        newer.reset(old);
    }
    vorn_list_handle* made = nullptr;
    VORN_TRY(vorn_lists_handle_create(newer.get(), source_data, &made));
    static_cast<void>(newer.take());
    vorn::Guarded<vorn_list_handle, vorn_lists_handle_free> guarded(made);

    // Runs until the old list has no further related list or one is not found. A newer related
    // list is not handed out: its Ref ends with the pass, and only `changed` remembers it.
    for (uint32_t at = 0;; ++at) {
        vorn::Ref<vorn_list> related;
        if (vorn_lists_related_get(old, at, related.out()) != vorn::ok) break;
        vorn::Ref<vorn_list> newer_related;
        const vorn_result result = reload_one(related.get(), context, source_data, newer_related);
        if (vorn_not_found(result)) break;
        VORN_TRY(result);
        changed = changed || newer_related;
    }
    // Without any change the guard frees the new handle and `fresh` is left as it was. A change in
    // a related list alone is enough to mark the old list and hand out the handle.
    if (!changed) return vorn::ok;
    old->updated = true;
    *fresh = guarded.take();
    return vorn::ok;
}
