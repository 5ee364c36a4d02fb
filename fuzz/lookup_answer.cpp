// The input as the answer to a look-up request, whose kind its first byte picks: reading it by ident, restructuring it
// for its kind and handing it out ends for every input, and an answer that is handed out reads through and renders,
// also when it is asked for a second time.
#include <iterator>
#include <string>

#include "datatree/hdo/hdo.h"
#include "kmo/core/kmo.h"
#include "lookup/engine/engine.h"
#include "runtime/io/stream.h"
#include "service/query/query.h"
#include "support/kmo.h"
#include "support/target.h"

namespace {

// Album by TUI, TOC and text, track, lyric, the video kinds, acoustic, TV grid, album by id, a genre link, a list file.
constexpr uint32_t types[] = {0x103, 0x203, 0x303, 0x204, 0x305, 0x20A, 0x10B,     0x10C,
                              0x10D, 0x10E, 0x110, 0x713, 0x65,  0x166, 0x1000B30, 0x4000009};

void hand_out(sdkmgr_lookup_yelt_context* context) {
    void* object = nullptr;
    const sdkmgr_kmo_provider* table = nullptr;
    if (_sdkmgr_lookup_yelt_result_get(context, "q", &object, &table) != 0) return;
    mervo_kmo_handle kmo = nullptr;
    FUZZ_CHECK(_sdkmgr_kmo_create(sdkmgr_no_owner(), object, table, nullptr, nullptr, 0, &kmo) == 0);
    fuzz::read_through(kmo, 3);
    for (const uint32_t flags : {0x1u, 0x10001u}) {
        const char* text = nullptr;
        if (mervo_manager_kmo_render(kmo, flags, &text) == 0) mervo_manager_string_free(text);
    }
    FUZZ_CHECK(mervo_manager_kmo_release(kmo) == 0);
}

}  // namespace

FUZZ_TARGET(input, fuzz::library) {
    if (input.size() < 2) return;
    const uint32_t type = types[static_cast<uint8_t>(input[0]) % std::size(types)];
    input.remove_prefix(1);

    sdkmgr_lookup_yelt_context context;
    vorn::Owned<sdkmgr_lookup_yelt_request> request = vorn::create<sdkmgr_lookup_yelt_request>();
    FUZZ_CHECK(request);
    request->type_code = type;
    FUZZ_CHECK(request->side_values.insert("mervo_lookup_data_track_matched", "2") == 0);
    FUZZ_CHECK(request->side_values.insert("mervo_lookup_data_vid_match_locator", "/DVD_SET(1)/DVD_DISC(2)") == 0);
    FUZZ_CHECK(request->side_values.insert("mervo_lookup_data_vid_aspect_ratio", "widescreen") == 0);
    FUZZ_CHECK(context.requests.insert("q", std::move(request)) == 0);
    vorn::Ref<vorn_stream_record> answer;
    FUZZ_CHECK(vorn_stream_create_memory(answer.out(), input.data(), input.size(), nullptr, nullptr) == 0);
    FUZZ_CHECK(context.raw.insert("q", std::move(answer)) == 0);

    // Track answers are restructured once their follow-ups are merged, before they are handed out.
    if (vorn::yelt::kind_of(type) == vorn::yelt::kind::track) {
        vorn::Ref<vorn_hdo_node> tree;
        if (_sdkmgr_lookup_yelt_response_get(&context, "q", tree.out(), nullptr) == 0) {
            _sdkmgr_lookup_yelt_track_response_build(tree.get());
        }
    }
    hand_out(&context);
    hand_out(&context);
}
