#include <cstdint>
#include <string>

#include "comparison.h"
#include "kmo/core/kmo.h"
#include "manager/handles/types.h"
#include "manager/interfaces/serialization.h"
#include "mervo/lists.h"
#include "mervo/manager.h"

namespace {

struct Started {
    Started() { bench::require(manager_init_inc() == 0, "the library starts"); }
    ~Started() { manager_init_dec(); }
};

// An album whose mood id and title are the same for every ordinal.
constexpr sdkmgr_kmo_provider album{
    .context_name_get =
        [](void*, const char** name) {
            *name = "mervo_ctx_album";
            return mervo_result{0};
        },
    .value_get =
        [](void*, const char* key, uint32_t, const char** value) {
            *value = std::string_view(key) == "_sdkmgr_val_list_mood_id" ? "11" : "A Title";
            return mervo_result{0};
        },
};

// A music locale of the moods alone, which it holds in memory.
mervo_locale_handle moods_locale() {
    const std::string text =
        "MERVO_LOCALE|1.0|MUSIC|DEFAULT|DEFAULT|eng\n<LIST_SET>"
        R"(<LIST ID="77" NAME="MOODS-VX-DEFAULT" LANG="1" REV="3">)"
        R"(<ITEM ID="10" ORD="1"><DISPLAY>Calm</DISPLAY></ITEM>)"
        R"(<ITEM ID="11" ORD="1"><PARENT_ID>10</PARENT_ID><DISPLAY>Peaceful</DISPLAY></ITEM>)"
        R"(<ITEM ID="20" ORD="2"><DISPLAY>Bright</DISPLAY></ITEM></LIST></LIST_SET>)";
    char* serialized = nullptr;
    bench::require(_sdkmgr_serialization_encode_string(text.c_str(), &serialized) == 0, "the locale text is sealed");
    mervo_locale_handle locale = nullptr;
    bench::require(mervo_manager_locale_deserialize(serialized, &locale) == 0, "the locale reads back");
    vorn_memory_free(serialized);
    return locale;
}

void read(benchmark::State& state, const char* key) {
    const Started started;
    mervo_locale_handle locale = moods_locale();
    int object = 0;
    mervo_kmo_handle kmo = nullptr;
    bench::require(_sdkmgr_kmo_create(sdkmgr_no_owner(), &object, &album, nullptr, nullptr, 0, &kmo) == 0,
                   "a data object is made");
    bench::require(mervo_manager_kmo_set_locale(kmo, locale) == 0, "the object takes the locale");
    const char* text = nullptr;
    bench::require(mervo_manager_kmo_value_get(kmo, key, 1, &text) == 0, "the value is answered");
    for (auto _ : state) {
        benchmark::DoNotOptimize(mervo_manager_kmo_value_get(kmo, key, 1, &text));
    }
    _sdkmgr_kmo_release(kmo);
    mervo_manager_locale_release(locale);
}

const bool resident = bench::compare({
    .title = "Read a list-based value of a list the locale holds",
    .library = [](benchmark::State& state) { read(state, "mervo_val_l2mood"); },
    .reference_title = "a plain value",
    .reference = [](benchmark::State& state) { read(state, "mervo_val_title"); },
    .at_most = 5,
});

}  // namespace
