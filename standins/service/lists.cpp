#include "lists.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "service/query/response_codes.h"

namespace mervo::standin {

namespace {

// The service answers a list it has no newer revision of, or does not have, as no match.
constexpr unsigned newer_revision = vorn::yelt::code::success;
constexpr unsigned nothing_newer = vorn::yelt::code::no_match;

}  // namespace

ListShelf::ListShelf(const std::string& folder, unsigned highest_revision) {
    std::error_code failed;
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/lists", failed)) {
        if (entry.path().extension() == ".xml") names.push_back(entry.path());
    }
    std::ranges::sort(names);
    for (const auto& name : names) {
        auto document = std::make_unique<pugi::xml_document>();
        if (!document->load_file(name.c_str()) || !document->child("lists")) continue;
        for (const pugi::xml_node list : document->child("lists").children("LIST")) {
            if (list.attribute("REV").as_uint() <= highest_revision) lists_.push_back(list);
        }
        files_.push_back(std::move(document));
    }
}

ListShelf::~ListShelf() = default;

bool ListShelf::answer(const pugi::xml_node& request, const std::string& language, QueryAnswer& out) const {
    if (std::string_view(request.attribute("CMD").value()) != "LIST") return false;
    const std::string_view name = request.attribute("TYPE").value();
    const unsigned held = request.child("REV").child("LEVEL").text().as_uint();

    // The newest revision of that name in the language asked for; a list without language serves every language.
    pugi::xml_node newest;
    for (const pugi::xml_node& list : lists_) {
        if (name != list.attribute("NAME").value()) continue;
        const pugi::xml_attribute written = list.attribute("LANG");
        if (written && language != written.value()) continue;
        if (!newest || list.attribute("REV").as_uint() > newest.attribute("REV").as_uint()) newest = list;
    }
    if (!newest || newest.attribute("REV").as_uint() <= held) {
        out = {.code = nothing_newer, .children = {}};
        return true;
    }
    std::ostringstream text;
    newest.print(text, "", pugi::format_raw | pugi::format_no_declaration);
    out = {.code = newer_revision, .children = text.str()};
    return true;
}

}  // namespace mervo::standin
