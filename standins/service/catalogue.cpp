#include "catalogue.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string_view>

namespace mervo::standin {

namespace {

using pugi::xml_node;

constexpr unsigned success = 10000;
constexpr unsigned single_match = 10001;
constexpr unsigned exact_matches = 10002;
constexpr unsigned fuzzy_matches = 10003;
constexpr unsigned no_match = 10004;
constexpr unsigned same_revision = 10005;
constexpr unsigned chained_input_not_found = 50002;

// The element that a request's TYPE, or a link's TYPE without its "CONTENT" ending, asks for.
std::string element_of(std::string type) {
    if (type.ends_with("CONTENT")) type.resize(type.size() - 7);
    if (type == "DVD" || type == "DVDCASE") return "DVD_SET";
    if (type == "MEDIA") return "MEDIA_OBJECT";
    return type;
}

// The element that a search's PRESET asks for; a search without one asks for albums.
std::string searched_element(std::string_view preset) {
    struct Row {
        std::string_view preset;
        const char* element;
    };
    static constexpr Row rows[] = {
        {"LYRICS-1", "LYRIC"},
        {"DVD-MORE-1", "DVD_SET"},
        {"DVD-TITLE-1", "DVD_SET"},
        {"DVD-TITLE-SUGGEST-1", "DVD_SET"},
        {"AV_WORK-1", "MEDIA_OBJECT"},
        {"AV_WORK-SUGGEST-1", "MEDIA_OBJECT"},
        {"SERIES-1", "SERIES"},
        {"SERIES-SUGGEST-1", "SERIES"},
        {"VIDEO_CONTRIBUTOR-1", "CONTRIBUTOR"},
        {"VIDEO_CONTRIBUTOR-SUGGEST-1", "CONTRIBUTOR"},
    };
    for (const Row& row : rows) {
        if (row.preset == preset) return row.element;
    }
    return "ALBUM";
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool contains_blind(std::string_view text, std::string_view fragment) {
    return !fragment.empty() && lower(text).find(lower(fragment)) != std::string::npos;
}

// Offsets compare as numbers in order, whatever blanks separate them.
std::string normalised(std::string_view text) {
    std::istringstream words{std::string(text)};
    std::string word, out;
    while (words >> word) out.append(out.empty() ? "" : " ").append(word);
    return out;
}

std::string raw(const xml_node& node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

std::string children_of(const xml_node& node) {
    std::string out;
    for (const xml_node child : node.children()) out += raw(child);
    return out;
}

std::string tui_of(const xml_node& node) { return node.child("TUI").child_value("ID"); }

// An OPTION that the request sets to a true value.
bool option_set(const xml_node& request, std::string_view name) {
    for (const xml_node option : request.children("OPTION")) {
        if (name != option.child_value("PARAMETER")) continue;
        const std::string value = lower(option.child_value("VALUE"));
        return value == "1" || value == "y" || value == "yes" || value == "true";
    }
    return false;
}

// The record's object: its first element other than its link and extra data.
xml_node object_of(const xml_node& record) {
    for (const xml_node child : record.children()) {
        if (child.type() == pugi::node_element && std::string_view(child.name()) != "link" &&
            std::string_view(child.name()) != "extra") {
            return child;
        }
    }
    return {};
}

struct Match {
    xml_node record;
    xml_node object;
    int track = 0;        // the matched track's position among the album's tracks, from 1; 0 for the whole object
    std::string context;  // the text that matched a search
};

// Where the service lists its matches for each kind of object.
struct LocatorForm {
    const char* container;
    const char* locator;
};

LocatorForm form_of(std::string_view element, bool search) {
    if (search) return {"SEARCH_MATCH", "MATCH_LOCATOR"};
    if (element == "ALBUM") return {"ALBUM_MATCH", "ALBUM_LOCATOR"};
    if (element == "DVD_SET") return {"DVD_MATCH", "DVD_LOCATOR"};
    return {"MATCH", "MATCH_LOCATOR"};
}

// The children of an answer that lists its matches: locators with a TUI and an XPATH counted from 1 ("/ALBUM(1)",
// "/ALBUM(1)/TRACK(2)"), then each object matched once.
std::string located(const std::vector<Match>& matches, std::string_view element, bool search) {
    pugi::xml_document built;
    const LocatorForm form = form_of(element, search);
    xml_node container = built.append_child(form.container);
    std::vector<xml_node> objects;
    int rank = 0;
    for (const Match& match : matches) {
        auto found = std::ranges::find(objects, match.object);
        if (found == objects.end()) found = objects.insert(objects.end(), match.object);
        std::string xpath("/");
        xpath.append(element).append("(").append(std::to_string(found - objects.begin() + 1)).append(")");
        if (match.track > 0) xpath += "/TRACK(" + std::to_string(match.track) + ")";

        xml_node locator = container.append_child(form.locator);
        locator.append_attribute("RANK") = ++rank;
        if (const xml_node tui = match.object.child("TUI")) locator.append_copy(tui);
        locator.append_child("XPATH").text() = xpath.c_str();
    }
    std::string out = raw(container);
    for (const xml_node& object : objects) out += raw(object);
    return out;
}

// Suggestions name what matched and where; they carry no objects.
std::string suggested(const std::vector<Match>& matches) {
    pugi::xml_document built;
    xml_node container = built.append_child("SEARCH_MATCH");
    int rank = 0;
    for (const Match& match : matches) {
        xml_node locator = container.append_child("MATCH_LOCATOR");
        locator.append_attribute("RANK") = ++rank;
        if (const xml_node tui = match.object.child("TUI")) locator.append_copy(tui);
        locator.append_child("OBJECT_TYPE").text() = match.object.name();
        xml_node context = locator.append_child("MATCH_CONTEXT");
        context.append_attribute("ELEMENT") = "TITLE";
        context.append_child("TEXT").text() = match.context.c_str();
    }
    return raw(container);
}

QueryAnswer chained_not_found() {
    return {.code = chained_input_not_found,
            .children =
                "<ERROR><RETRY>N</RETRY><MESSAGE>YELT: Chained input not found</MESSAGE><CODE>50002</CODE>"
                "</ERROR>"};
}

// The TUIs that a chained request takes from the answer it names, in the order in which the client looks for
// them; empty when there is no answer or no TUI in it.
std::vector<std::string> input_tuis(const std::string& ident, const std::map<std::string, QueryAnswer>& earlier) {
    const auto found = earlier.find(ident);
    if (found == earlier.end()) return {};
    pugi::xml_document document;
    if (!document.load_string(("<RESPONSE>" + found->second.children + "</RESPONSE>").c_str())) return {};
    static constexpr const char* paths[] = {
        "MATCH/MATCH_LOCATOR/TUI",
        "ACR_MATCH/ACR_LOCATOR/TUI",
        "SEARCH_MATCH/MATCH_LOCATOR/TUI",
        "ALBUM_MATCH/ALBUM_LOCATOR/TUI",
        "DVD_MATCH/DVD_LOCATOR/TUI",
        "TUI",
        "IDRELATION/TUI",
        "TVPROGRAM/TUI",
        "TVCHANNEL/TUI",
    };
    for (const char* path : paths) {
        std::vector<std::string> tuis;
        for (const pugi::xpath_node& hit : document.child("RESPONSE").select_nodes(path)) {
            tuis.emplace_back(hit.node().child_value("ID"));
        }
        if (!tuis.empty()) return tuis;
    }
    return {};
}

// The terms of a search, every one of which must hold: a track's title, the title, an artist's name, or any
// displayed text. The match notes the track and the text that held.
bool searched(const xml_node& request, Match& match) {
    for (const xml_node term : request.children("SEARCHTERM")) {
        const std::string fragment = term.child_value("FRAGMENT");
        const std::string field = term.child("SEARCHTARGET").child_value("FIELDNAME");
        bool held = false;
        if (field == "TRACK") {
            int position = 0;
            for (const xml_node track : match.object.children("TRACK")) {
                ++position;
                const std::string title = track.child("TITLE").child_value("DISPLAY");
                if (!contains_blind(title, fragment)) continue;
                match.track = position;
                match.context = title;
                held = true;
                break;
            }
        } else {
            const char* path = field == "ALBUM"    ? "TITLE/DISPLAY"
                               : field == "ARTIST" ? ".//ARTIST//DISPLAY | .//CREDIT//DISPLAY"
                                                   : ".//DISPLAY";
            for (const pugi::xpath_node& hit : match.object.select_nodes(path)) {
                if (!contains_blind(hit.node().text().get(), fragment)) continue;
                if (match.context.empty()) match.context = hit.node().text().get();
                held = true;
                break;
            }
        }
        if (!held) return false;
    }
    return static_cast<bool>(request.child("SEARCHTERM"));
}

QueryAnswer search_answer(const std::vector<xml_node>& records, const xml_node& request) {
    const std::string preset = request.child_value("PRESET");
    const std::string element = searched_element(preset);
    std::vector<Match> matches;
    for (const xml_node& record : records) {
        Match match{.record = record, .object = object_of(record)};
        if (element == match.object.name() && searched(request, match)) matches.push_back(match);
    }
    if (matches.empty()) return {.code = no_match, .children = {}};
    return {.code = matches.size() == 1 ? single_match : fuzzy_matches,
            .children = preset.ends_with("-SUGGEST-1") ? suggested(matches) : located(matches, element, true)};
}

// The objects of that element with the TOC, or with one of the TUIs: an album also by one of its tracks'.
std::vector<Match> found(const std::vector<xml_node>& records, const std::string& element, const xml_node& request,
                         const std::vector<std::string>& tuis) {
    const std::string toc = normalised(request.child("TOC").child_value("OFFSETS"));
    std::vector<Match> matches;
    for (const xml_node& record : records) {
        const xml_node object = object_of(record);
        if (element != object.name()) continue;
        if (!toc.empty() && toc == normalised(record.attribute("toc").value())) {
            matches.push_back({.record = record, .object = object});
        }
        for (const std::string& tui : tuis) {
            if (tui.empty()) continue;
            if (tui == tui_of(object)) {
                matches.push_back({.record = record, .object = object});
                continue;
            }
            int position = 0;
            for (const xml_node track : object.children("TRACK")) {
                ++position;
                if (tui != tui_of(track)) continue;
                matches.push_back({.record = record, .object = object, .track = position});
                break;
            }
        }
    }
    return matches;
}

// A link for one input is its children; extra data, and links for several inputs, go into a copy of each object's
// identity.
QueryAnswer linked_answer(std::vector<Match> matches, const char* part) {
    std::erase_if(matches, [](const Match& match) { return match.track > 0; });
    if (matches.empty()) return {.code = no_match, .children = {}};
    if (matches.size() == 1 && std::string_view(part) == "link") {
        return {.code = success, .children = children_of(matches.front().record.child(part))};
    }
    pugi::xml_document built;
    for (const Match& match : matches) {
        xml_node object = built.append_child(match.object.name());
        if (const xml_node tui = match.object.child("TUI")) object.append_copy(tui);
        for (const xml_node child : match.record.child(part).children()) object.append_copy(child);
    }
    return {.code = matches.size() == 1 ? success : exact_matches, .children = children_of(built)};
}

// A TV grid gathers the items of the grids of every channel asked for, in the order of the catalogue.
QueryAnswer grid_answer(const std::vector<xml_node>& records, const xml_node& request) {
    std::vector<std::string> channels;
    for (const pugi::xpath_node& hit : request.select_nodes("TVCHANNEL/TUI/ID")) {
        channels.emplace_back(hit.node().text().get());
    }
    pugi::xml_document built;
    xml_node grid = built.append_child("TVGRID");
    for (const xml_node& record : records) {
        const xml_node object = object_of(record);
        if (std::string_view(object.name()) != "TVGRID" ||
            std::ranges::find(channels, record.attribute("channel").value()) == channels.end()) {
            continue;
        }
        for (const xml_node child : object.children()) grid.append_copy(child);
    }
    if (!grid.first_child()) return {.code = no_match, .children = {}};
    return {.code = success, .children = raw(grid)};
}

QueryAnswer lookup_answer(const std::vector<Match>& matches, const std::string& element, const xml_node& request) {
    if (matches.empty()) return {.code = no_match, .children = {}};
    // A request that carries the stored revision of the one object it finds learns that nothing changed.
    const xml_node revision = request.child("REV");
    const xml_node stored = matches.front().object.child("REV");
    if (revision && stored && matches.size() == 1 &&
        std::string_view(revision.child_value("LEVEL")) == stored.child_value("LEVEL") &&
        std::string_view(revision.child_value("TAG")) == stored.child_value("TAG")) {
        return {.code = same_revision, .children = {}};
    }
    return {.code = matches.size() == 1 ? single_match : exact_matches, .children = located(matches, element, false)};
}

}  // namespace

Catalogue::Catalogue(const std::string& folder) {
    std::error_code failed;
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
        if (entry.path().extension() == ".xml") names.push_back(entry.path());
    }
    // Records are met in the same order however the folder lists them.
    std::ranges::sort(names);
    for (const auto& name : names) {
        auto document = std::make_unique<pugi::xml_document>();
        if (!document->load_file(name.c_str()) || !document->child("catalogue")) continue;
        for (const xml_node record : document->child("catalogue").children("record")) records_.push_back(record);
        for (const xml_node answer : document->child("catalogue").children("answer")) answers_.push_back(answer);
        files_.push_back(std::move(document));
    }
}

Catalogue::~Catalogue() = default;

bool Catalogue::answer(const xml_node& request, const std::map<std::string, QueryAnswer>& earlier,
                       QueryAnswer& out) const {
    const std::string command = request.attribute("CMD").value();
    if (command != "LOOKUP" && command != "SEARCH" && command != "LINK" && command != "EXTRA") return false;
    const std::string input = request.attribute("INPUT").value();

    // Fingerprints are answered as the catalogue writes the answer out.
    if (input == "FINGERPRINT" || request.child("FP_DATA")) {
        const std::string data = request.child("FP_DATA") ? request.child_value("FP_DATA")
                                                          : request.child("FINGERPRINT").child_value("DATA");
        out = {.code = no_match, .children = {}};
        for (const xml_node& answer : answers_) {
            if (data != answer.attribute("fingerprint").value()) continue;
            out = {.code = answer.attribute("code").as_uint(success), .children = children_of(answer)};
            break;
        }
        return true;
    }
    if (command == "SEARCH") {
        out = search_answer(records_, request);
        return true;
    }

    if (command == "LOOKUP" && input == "TVCHANNEL") {
        out = grid_answer(records_, request);
        return true;
    }
    std::vector<std::string> tuis;
    if (input == "CHAINED") {
        tuis = input_tuis(request.child("INPUT_LOCATOR").child_value("IDENT"), earlier);
        if (tuis.empty() || (tuis.size() > 1 && !option_set(request, "ALLOW_MULTIPLE"))) {
            out = chained_not_found();
            return true;
        }
    } else if (input == "TUI_ID") {
        tuis.emplace_back(tui_of(request));
    } else if (input != "TOC" || command != "LOOKUP") {
        return false;
    }
    const std::string element = element_of(request.attribute("TYPE").value());
    const std::vector<Match> matches = found(records_, element, request, tuis);
    if (command == "LINK") {
        out = linked_answer(matches, "link");
    } else if (command == "EXTRA") {
        out = linked_answer(matches, "extra");
    } else {
        out = lookup_answer(matches, element, request);
    }
    return true;
}

}  // namespace mervo::standin
