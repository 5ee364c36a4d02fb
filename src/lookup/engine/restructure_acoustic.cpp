// Acoustic matches restructured: each match's locator gathered with its work or advert, or its program and channel.
#include <string_view>

#include "lookup/engine/restructure_kit.h"
#include "runtime/containers/hashtable.h"
#include "runtime/containers/vector.h"
#include "runtime/core/memory.h"

// Builds a fresh result tree from an acoustic answer in two passes. acr_resolve reads the
// response, still unmoved, and collects for each ACR_LOCATOR the nodes it refers to. acr_place
// then moves locators and grid items into the result and hangs copies of works, adverts, programs
// and channels below them. The order matters because the lookups run against the response, and an
// early detach would change what later ones find. On failure the response may already have lost
// nodes, while the caller's pointer stays unwritten.
VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

using namespace sdkmgr::lookup;
using namespace sdkmgr::lookup::restructure;

namespace {

struct AcrMatch {
    Node locator;
    const char* type = nullptr;
    Node attached;  // the work or advert that goes below the locator
    Node grid;      // the grid item of a channel match
    Node program;
    Node channel;
};

vorn_result acr_resolve(vorn_hdo_node* response, vorn::Vector<vorn::Owned<AcrMatch>>& matches) {
    const uint32_t count = node_count(response, "ACR_MATCH/ACR_LOCATOR");
    // Both tables are keyed by node address and serve as a "seen before" test. The matches hold
    // references to the nodes, so an address cannot be reused while the loop runs.
    vorn::Table<AcrMatch> first_locator, first_grid;
    for (uint32_t k = 1; k <= count; ++k) {
        vorn::Owned<AcrMatch> match = vorn::create<AcrMatch>();
        if (!match) return VORN_FAIL(out_of_memory);
        Node variables;
        // Locators are picked by their ORD value, 1 up to the count, and not by position, so the
        // matches come out in ORD order.
        VORN_TRY(variables_number(variables, "ORD", k));
        VORN_TRY(vorn_hdo_vxpath_get_node(response, "ACR_MATCH/ACR_LOCATOR[ORD=%ORD]", variables.get(), 0,
                                          match->locator.out()));
        vorn_hdo_node* locator = match->locator.get();
        const char* tui = text_at(locator, "TUI/$ID");
        // The VXUID is read just when there is no TUI. The path chosen below must use the same
        // variable: an AV_ADVERT with a TUI is sought by [TUI/$ID=%TUI], one without by
        // [$VXUID=%VXUID].
        const char* vxuid = tui ? nullptr : text_at(locator, "$VXUID");
        match->type = text_at(locator, "@TYPE");
        if ((!tui && !vxuid) || !match->type) return VORN_FAIL(query_error);
        VORN_TRY(variables_with(variables, tui ? "TUI" : "VXUID", tui ? tui : vxuid));

        const std::string_view type = match->type;
        if (type == "AV_WORK" || type == "AV_ADVERT") {
            const bool work = type == "AV_WORK";
            const char* path =
                tui ? (work ? "MEDIA_OBJECT/AV_WORK[TUI/$ID=%TUI]" : "MEDIA_OBJECT/AV_ADVERT[TUI/$ID=%TUI]")
                    : (work ? "MEDIA_OBJECT/AV_WORK[$VXUID=%VXUID]" : "MEDIA_OBJECT/AV_ADVERT[$VXUID=%VXUID]");
            // The result is ignored on purpose of flow: a work or advert that is not found leaves
            // attached empty, and acr_place then adds the locator without it.
            node_at(response, path, variables.get(), match->attached);
        } else if (type == "TVCHANNEL") {
            const char* xpath = text_at(locator, "$XPATH");
            if (!xpath) return VORN_FAIL(query_error);
            VORN_TRY(vorn_hdo_vxpath_get_node(response, xpath, nullptr, 0, match->grid.out()));
            Node ids;
            if (const char* program = text_at(match->grid.get(), "TVPROGRAM/TUI/$ID")) {
                VORN_TRY(variables_with(ids, "TUI", program));
                node_at(response, "TVPROGRAM[TUI/$ID=%TUI]", ids.get(), match->program);
            }
            if (const char* channel = text_at(match->grid.get(), "TVCHANNEL/TUI/$ID")) {
                VORN_TRY(variables_with(ids, "TUI", channel));
                node_at(response, "TVCHANNEL[TUI/$ID=%TUI]", ids.get(), match->channel);
            }
        }

        // acr_place gives each locator and grid item a new parent, so no two matches may share
        // one. If two channel matches name the same grid item, the first keeps the original and
        // the second gets a copy.
        for (auto [node, table] : {std::pair{&match->locator, &first_locator}, std::pair{&match->grid, &first_grid}}) {
            if (!*node) continue;
            const Identity identity(node->get());
            if (table->find(identity.text)) {
                Node copy;
                VORN_TRY(vorn_hdo_copy(node->get(), copy.out(), 1));
                *node = std::move(copy);
            } else {
                VORN_TRY(table->insert(identity.text, match.get()));
            }
        }
        VORN_TRY(matches.add(std::move(match)));
    }
    return vorn::ok;
}

vorn_result acr_place(AcrMatch& match, vorn_hdo_node* result) {
    vorn_hdo_node* locator = match.locator.get();
    VORN_TRY(vorn_hdo_detach(locator));
    // A copy, because several locators may name the same work and the original has to stay
    // available to each.
    if (match.attached) VORN_TRY(add_copy(locator, match.type, match.attached.get()));
    if (vorn_hdo_node* grid = match.grid.get()) {
        // The service's stubs give way to copies of the full program and channel.
        for (auto [name, full] :
             {std::pair{"TVPROGRAM", match.program.get()}, std::pair{"TVCHANNEL", match.channel.get()}}) {
            if (full && kit::has(grid, name)) VORN_TRY(add_copy(grid, name, full, vorn::hdo::replace));
        }
        VORN_TRY(vorn_hdo_detach(grid));
        VORN_TRY(vorn_hdo_child_add(locator, "TVGRIDITEM", grid, 0));
    }
    return vorn_hdo_child_add(result, "ACR_MATCH", locator, 0);
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_acr_response_build(const sdkmgr_lookup_yelt_request* /* request */,
                                                   vorn_hdo_node* response, const char* /* context_name */,
                                                   vorn_hdo_node** built) {
    if (!response || !built) return VORN_FAIL(invalid_argument);
    // Owns the new tree until take() hands it over, so an early return releases it.
    Node result;
    VORN_TRY(vorn_hdo_create(result.out()));
    vorn::Vector<vorn::Owned<AcrMatch>> matches;
    VORN_TRY(acr_resolve(response, matches));
    for (AcrMatch* match : matches) VORN_TRY(acr_place(*match, result.get()));
    *built = result.take();
    return vorn::ok;
}
