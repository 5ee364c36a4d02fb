// The input as the service's RESPONSE to a look-up, read with the engine's response filter: matches selected in it,
// track, video and ACR answers built of it, and merged, as the follow-up answer of every merge, into the answers of
// albums, videos, contributors, TV and ACR that the merged answer's request then hands out. Every object made renders,
// also with the album template that the engine writes albums with. Whatever the input, nothing crashes or stays
// allocated. (The answer handed out as each kind's own result is the target lookup_answer's.)
#include <memory>
#include <string>

#include "datatree/hdo/hdo.h"
#include "lookup/engine/engine.h"
#include "lookup/merge/merge.h"
#include "lookup/responses/response.h"
#include "runtime/io/stream.h"
#include "service/query/query.h"
#include "support/kmo.h"
#include "support/target.h"

namespace {

using Node = vorn::Ref<vorn_hdo_node>;

struct ContextDelete {
    void operator()(sdkmgr_lookup_yelt_context* context) const { delete context; }
};
using Context = std::unique_ptr<sdkmgr_lookup_yelt_context, ContextDelete>;

constexpr const char* ident = "q";

// Renders the object, as XML and as JSON, and reads it through.
void render_and_read(mervo_kmo_handle kmo, const sdkmgr_kmo_render_entry* album_template) {
    for (const uint32_t flags : {0x1u, 0xEFFFFu, 0x10001u}) {
        const char* text = nullptr;
        if (mervo_manager_kmo_render(kmo, flags, &text) == 0) mervo_manager_string_free(text);
    }
    if (album_template) {
        for (const uint32_t flags : {sdkmgr::lookup::album_render_flags, sdkmgr::lookup::album_cache_render_flags}) {
            const char* text = nullptr;
            if (_sdkmgr_kmo_render(kmo, flags, album_template, &text) == 0) _sdkmgr_kmo_render_free(text);
        }
    }
    fuzz::read_through(kmo, 3);
}

// A response data object of the context over the tree, rendered and read.
void deliver(const char* context, vorn_hdo_node* tree) {
    sdkmgr_yelt_response* object = nullptr;
    if (_sdkmgr_lookup_yelt_response_create(&object, context, nullptr, tree, nullptr, nullptr) != 0) return;
    object->match_count = 2;
    mervo_kmo_handle kmo = nullptr;
    if (_sdkmgr_kmo_create(sdkmgr_no_owner(), object, _sdkmgr_lookup_yelt_response_provider(), nullptr, nullptr, 0,
                           &kmo) != 0) {
        _sdkmgr_lookup_yelt_response_provider()->object_release(object);
        return;
    }
    render_and_read(kmo, sdkmgr::lookup::album_template());
    FUZZ_CHECK(mervo_manager_kmo_release(kmo) == 0);
}

// The tree as the kept response of a request of the type, handed out twice: the second time from what the first kept.
void hand_out(vorn_hdo_node* tree, uint32_t type_code) {
    const Context context(new sdkmgr_lookup_yelt_context);
    vorn::Owned<sdkmgr_lookup_yelt_request> request = vorn::create<sdkmgr_lookup_yelt_request>();
    FUZZ_CHECK(request);
    request->type_code = type_code;
    FUZZ_CHECK(context->requests.insert(ident, std::move(request)) == 0);
    FUZZ_CHECK(vorn_hdo_addref(tree) == 0);
    FUZZ_CHECK(context->parsed.insert(ident, Node(tree)) == 0);

    for (int round = 0; round < 2; ++round) {
        void* object = nullptr;
        const sdkmgr_kmo_provider* table = nullptr;
        if (_sdkmgr_lookup_yelt_result_get(context.get(), ident, &object, &table) != 0) return;
        mervo_kmo_handle kmo = nullptr;
        FUZZ_CHECK(_sdkmgr_kmo_create(sdkmgr_no_owner(), object, table, nullptr, nullptr, 0, &kmo) == 0);
        render_and_read(kmo, sdkmgr::lookup::album_template());
        FUZZ_CHECK(mervo_manager_kmo_release(kmo) == 0);
    }
}

// The input read as the engine reads a response: with the filter that renames and drops elements.
Node read_filtered(const std::string_view input) {
    Node tree;
    vorn::Ref<vorn_stream_record> stream;
    if (vorn_stream_create_memory(stream.out(), input.data(), input.size(), nullptr, nullptr) != 0) return Node();
    char* root = nullptr;
    if (vorn_hdo_from_xml_stream(stream.get(), _sdkmgr_lookup_yelt_response_element_filter, tree.out(), &root) != 0) {
        return Node();
    }
    vorn_hdo_free(root);
    return tree;
}

Node copy_of(vorn_hdo_node* node) {
    Node copy;
    FUZZ_CHECK(vorn_hdo_copy(node, copy.out(), 1) == 0);
    return copy;
}

// Match selection over the first matches, and the track, video and ACR answers built of the tree.
void select_and_build(vorn_hdo_node* tree) {
    const Node selected = copy_of(tree);
    for (uint32_t index = 1; index <= 3; ++index) {
        Node album, locator;
        if (_sdkmgr_lookup_yelt_match_select(selected.get(), index, album.out(), locator.out()) != 0) break;
        FUZZ_CHECK(album);
    }
    const Node tracks = copy_of(tree);
    if (_sdkmgr_lookup_yelt_track_response_build(tracks.get()) == 0) deliver("mervo_ctx_response_track", tracks.get());
    {
        const Node video = copy_of(tree);
        Node built;
        if (_sdkmgr_lookup_yelt_video_response_build(nullptr, video.get(), "mervo_ctx_response_video_product",
                                                     built.out()) == 0) {
            deliver("mervo_ctx_response_video_product", built.get());
        }
    }
    const Node acr = copy_of(tree);
    Node built;
    if (_sdkmgr_lookup_yelt_acr_response_build(nullptr, acr.get(), "_sdkmgr_ctx_response_acr_service_match",
                                               built.out()) == 0) {
        deliver("_sdkmgr_ctx_response_acr_service_match", built.get());
    }
}

// Answers of the stand-in's catalogue that follow-up answers are merged into.
constexpr char album_primary[] =
    R"(<RESPONSE CODE="10002"><ALBUM_MATCH><ALBUM_LOCATOR RANK="1"><TUI><ID>204817</ID><TAG>3fa9c1d2e5b70416</TAG>)"
    R"(</TUI><XPATH>/ALBUM(1)</XPATH></ALBUM_LOCATOR><ALBUM_LOCATOR RANK="2"><TUI><ID>310001</ID><TAG>a04c7e11</TAG>)"
    R"(</TUI><XPATH>/ALBUM(2)/TRACK(2)</XPATH></ALBUM_LOCATOR></ALBUM_MATCH><ALBUM><TUI><ID>204817</ID>)"
    R"(<TAG>3fa9c1d2e5b70416</TAG></TUI><TITLE><DISPLAY>Harbour Lights</DISPLAY></TITLE><ARTIST><NAME>)"
    R"(<DISPLAY>The Quiet Tides</DISPLAY></NAME></ARTIST><TRACK><ORD>1</ORD><TUI><ID>204818</ID><TAG>3fa9c1d2e5b70417)"
    R"(</TAG></TUI><TITLE><DISPLAY>Low Water</DISPLAY></TITLE></TRACK></ALBUM><ALBUM><TUI><ID>310001</ID>)"
    R"(<TAG>a04c7e11</TAG></TUI><TITLE><DISPLAY>Northern Roads</DISPLAY></TITLE><TRACK><ORD>1</ORD><TUI><ID>310002)"
    R"(</ID><TAG>a04c7e12</TAG></TUI></TRACK><TRACK><ORD>2</ORD><TUI><ID>310003</ID><TAG>a04c7e13</TAG></TUI>)"
    R"(</TRACK></ALBUM></RESPONSE>)";
constexpr char video_primary[] =
    R"(<RESPONSE CODE="10001"><DVD_MATCH><DVD_LOCATOR RANK="1"><TUI><ID>600101</ID><TAG>d1e2f3</TAG></TUI>)"
    R"(<XPATH>/DVD_SET(1)</XPATH></DVD_LOCATOR></DVD_MATCH><DVD_SET><TUI><ID>600101</ID><TAG>d1e2f3</TAG></TUI>)"
    R"(<TITLE><DISPLAY>The Long Crossing</DISPLAY></TITLE><DVD_DISC><ORD>1</ORD></DVD_DISC></DVD_SET></RESPONSE>)";
constexpr char work_primary[] =
    R"(<RESPONSE CODE="10001"><MATCH><MATCH_LOCATOR RANK="1"><TUI><ID>600201</ID><TAG>d1e2f4</TAG></TUI><XPATH>)"
    R"(/MEDIA_OBJECT(1)</XPATH></MATCH_LOCATOR></MATCH><MEDIA_OBJECT TYPE="AV_WORK"><TUI><ID>600201</ID><TAG>d1e2f4)"
    R"(</TAG></TUI><AV_WORK><TUI><ID>600201</ID><TAG>d1e2f4</TAG></TUI><TITLE TYPE="official"><DISPLAY>The Long )"
    R"(Crossing</DISPLAY></TITLE><CREDIT><ROLE ID="15942"/><NAME><DISPLAY>Edda Vorn</DISPLAY></NAME></CREDIT>)"
    R"(</AV_WORK></MEDIA_OBJECT></RESPONSE>)";
constexpr char series_primary[] =
    R"(<RESPONSE CODE="10001"><MATCH><MATCH_LOCATOR RANK="1"><TUI><ID>600301</ID><TAG>d1e2f5</TAG></TUI><XPATH>)"
    R"(/SERIES(1)</XPATH></MATCH_LOCATOR></MATCH><SERIES><TUI><ID>600301</ID><TAG>d1e2f5</TAG></TUI><TITLE>)"
    R"(<DISPLAY>Harbour Watch</DISPLAY></TITLE><SEASON><TUI><ID>600311</ID><TAG>d1e2f6</TAG></TUI></SEASON>)"
    R"(</SERIES></RESPONSE>)";
constexpr char contributor_primary[] =
    R"(<RESPONSE CODE="10001"><MATCH><MATCH_LOCATOR RANK="1"><TUI><ID>600401</ID><TAG>d1e2f7</TAG></TUI><XPATH>)"
    R"(/CONTRIBUTOR(1)</XPATH></MATCH_LOCATOR></MATCH><CONTRIBUTOR><TUI><ID>600401</ID><TAG>d1e2f7</TAG></TUI>)"
    R"(<NAME><DISPLAY>Edda Vorn</DISPLAY></NAME></CONTRIBUTOR></RESPONSE>)";
constexpr char tv_primary[] =
    R"(<RESPONSE CODE="10000"><TVGRID><TVGRIDITEM><DATE TYPE="START">2026-01-01T20:00</DATE><DATE TYPE="END">)"
    R"(2026-01-01T21:00</DATE><TVCHANNEL><TUI><ID>700201</ID><TAG>e1f2a4</TAG></TUI></TVCHANNEL><TVPROGRAM><TUI>)"
    R"(<ID>700101</ID><TAG>e1f2a3</TAG></TUI></TVPROGRAM></TVGRIDITEM></TVGRID></RESPONSE>)";
constexpr char acr_primary[] =
    R"(<RESPONSE CODE="10001"><ACR_MATCH><ACR_LOCATOR TYPE="AV_WORK"><ORD>1</ORD><TUI><ID>600201</ID></TUI>)"
    R"(</ACR_LOCATOR></ACR_MATCH><MEDIA_OBJECT TYPE="AV_WORK"><AV_WORK><TUI><ID>600201</ID><TAG>d1e2f4</TAG></TUI>)"
    R"(<TITLE><DISPLAY>The Long Crossing</DISPLAY></TITLE></AV_WORK></MEDIA_OBJECT></RESPONSE>)";

Node primary_of(const char* xml) { return read_filtered(xml); }

// The input merged as each kind of follow-up answer, each merge into a fresh primary that is then handed out.
void merge(vorn_hdo_node* answer) {
    {
        const Node primary = primary_of(album_primary);
        Node album;
        FUZZ_CHECK(_sdkmgr_lookup_yelt_match_select(primary.get(), 1, album.out(), nullptr) == 0);
        _sdkmgr_lookup_yelt_merge_album_extra(album.get(), answer);
        _sdkmgr_lookup_yelt_merge_album_link(album.get(), answer);
        _sdkmgr_lookup_yelt_merge_extra_by_id(primary.get(), answer);
        _sdkmgr_lookup_yelt_merge_link_single(primary.get(), answer);
        _sdkmgr_lookup_yelt_merge_work(primary.get(), answer, answer);
        hand_out(primary.get(), 0x203);
    }
    struct Kind {
        uint32_t kind;
        const char* primary;
        const char* element;  // that the element merges go into
        uint32_t type_code;   // of the request that the merged primary answers
    };
    static constexpr Kind kinds[] = {
        {0x0A, video_primary, "DVD_SET", 0x20A},
        {0x0B, work_primary, "MEDIA_OBJECT", 0x10B},
        {0x0C, series_primary, "SERIES", 0x10C},
        {0x0D, series_primary, "SERIES/SEASON", 0x10D},
        {0x0E, contributor_primary, "CONTRIBUTOR", 0x10E},
        {0x11, tv_primary, "TVGRID/TVGRIDITEM/TVPROGRAM", 0x111},
        {0x60, tv_primary, "TVGRID/TVGRIDITEM/TVCHANNEL", 0x160},
        {0x13, acr_primary, "MEDIA_OBJECT", 0x713},
    };
    for (const Kind& kind : kinds) {
        const Node primary = primary_of(kind.primary);
        _sdkmgr_lookup_yelt_merge_object(kind.kind, primary.get(), answer);
        _sdkmgr_lookup_yelt_merge_object_extra(kind.kind, primary.get(), answer);
        _sdkmgr_lookup_yelt_merge_object_link(kind.kind, primary.get(), answer);
        Node element;
        if (vorn_hdo_vxpath_get_node(primary.get(), kind.element, nullptr, 1, element.out()) == 0 && element) {
            _sdkmgr_lookup_yelt_merge_element_extra(kind.kind, element.get(), answer);
            _sdkmgr_lookup_yelt_merge_element_link(kind.kind, element.get(), answer);
        }
        hand_out(primary.get(), kind.type_code);
    }
}

}  // namespace

FUZZ_TARGET(input, fuzz::library) {
    const Node tree = read_filtered(input);
    if (!tree) return;
    select_and_build(tree.get());
    merge(tree.get());
}
