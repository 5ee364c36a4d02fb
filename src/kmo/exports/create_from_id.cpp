// Data objects that describe an identifier given as a TUI with its tag, TUI and tag joined by '-', a tag id, or a
// vxuid. The object's tree holds one element that names the identifier, so that its values can be read and the object
// handed to a look-up.
#include "kmo/exports/create_from_id.h"

#include <string_view>

#include "datatree/hdo/hdo.h"
#include "kmo/core/kmo.h"
#include "kmo/values/ids.h"
#include "runtime/codec/identifiers.h"
#include "runtime/core/guards.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"
#include "runtime/xml/escape.h"

// Turns an identifier text into a small XML document and that into a data object. create_from_id
// finds the source, lets read_rovuid or read_other fill a Reading, has identifier_xml write it
// out, parses the text into a tree and passes the tree to create_over_tree. The Reading's form
// must be settled before the XML is written, because it picks the element and decides whether a
// tag is required. A failure on the way returns at once, and the guards free what was made so far.
VORN_SOURCE(manager, "mervo_manager_kmo");

namespace sdkmgr::kmo {
namespace {

// The context serves twice: as the type of the new object and as the name of its root element.
struct IdSource {
    std::string_view source;
    const char* context;
    const char* locale_group;
};

constexpr const char* music = "mervo_locale_music";
constexpr const char* video = "mervo_locale_video";

constexpr std::string_view rovuid_source = "mervo_id_source_rovuid";

// The rovuid row has to stay first, since create_from_id takes it as id_sources[0] without
// searching.
constexpr IdSource id_sources[] = {
    {rovuid_source, "mervo_ctx_album", music},
    {"mervo_id_source_album", "mervo_ctx_album", music},
    {"mervo_id_source_track", "mervo_ctx_track", music},
    {"mervo_id_source_contributor", "mervo_ctx_contributor", music},
    {"mervo_id_source_lyric", "mervo_ctx_lyric", music},
    {"mervo_id_source_videowork", "mervo_ctx_video_work", video},
    {"mervo_id_source_tvprogram", "mervo_ctx_tvprogram", video},
    {"mervo_id_source_tvprovider", "mervo_ctx_tvprovider", video},
    {"mervo_id_source_tvchannel", "mervo_ctx_tvchannel", video},
    {"mervo_id_source_videoseason", "mervo_ctx_video_season", video},
    {"mervo_id_source_videoseries", "mervo_ctx_video_series", video},
    {"mervo_id_source_videoprod", "mervo_ctx_video_product", video},
    {"mervo_id_source_videodisc", "mervo_ctx_video_disc", video},
};

constexpr const char* invalid_tag = "Invalid tag value provided";
constexpr const char* invalid_id = "Invalid id value provided";
constexpr uint64_t longest_tag = 32;

// Without bytes up to 0x20 at either end.
std::string_view trimmed(std::string_view text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be -61 there and be
    // cut off as blank.
    const auto blank = [](char byte) { return static_cast<uint8_t>(byte) <= 0x20; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Length and digits are judged after trimming, so " 1A2b " passes as four digits, while a tag of
// blanks alone or of 33 digits fails. copy_both trims the same way, so the stored tag is the one
// that was checked.
bool valid_tag(std::string_view tag) {
    const std::string_view digits = trimmed(tag);
    if (digits.empty() || digits.size() > longest_tag) return false;
    return digits.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

vorn::Block<char> copy_of(std::string_view text) {
    return vorn::Block<char>(vorn_string_dup_n(text.data(), text.size()));
}

// What the identifier is read as.
enum class Form { tui, mui, vxuid };

// The context stays null unless a vxuid brings its own; create_from_id then fills it from the
// source. The vxuid form needs no tag.
struct Reading {
    vorn::Block<char> tui, tag;
    Form form = Form::tui;
    const char* context = nullptr;
    const char* locale_group = nullptr;
};

vorn_result copy_both(std::string_view tui, std::string_view tag, Reading& reading) {
    reading.tui = copy_of(trimmed(tui));
    reading.tag = copy_of(trimmed(tag));
    return reading.tui && reading.tag ? vorn::ok : VORN_FAIL(out_of_memory);
}

vorn_result read_rovuid(const char* id, const char* tag, Reading& reading, const char** description) {
    reading.form = Form::mui;
    if (!vorn_string_is_empty(tag)) return copy_both(id, tag, reading);
    if (vorn_tagid_split(id, nullptr, reading.tui.out(), reading.tag.out()) != vorn::ok) {
        *description = invalid_id;
        return VORN_FAIL(invalid_format);
    }
    return vorn::ok;
}

// Tries the readings in a fixed order: a given tag makes the whole id the TUI, dashes included;
// then comes a split at the first dash, then a tag id, last a vxuid. Without a tag, "12345-AB"
// gives TUI 12345 and tag AB.
vorn_result read_other(const char* id, const char* tag, Reading& reading, const char** description) {
    const std::string_view text(id);
    if (!vorn_string_is_empty(tag)) return copy_both(text, tag, reading);
    if (const size_t dash = text.find('-'); dash != text.npos) {
        return copy_both(text.substr(0, dash), text.substr(dash + 1), reading);
    }
    if (vorn_tagid_decode(id, reading.tui.out(), reading.tag.out()) == vorn::ok) return vorn::ok;

    uint32_t value = 0, type = 0;
    const char* context = nullptr;
    // The parse has to run first because it fills type. A vxuid whose type has no context is
    // refused like an unreadable one.
    if (vorn_vxuid_parse(id, &value, &type) != vorn::ok || !(context = context_of_vxuid_type(type))) {
        *description = invalid_id;
        return VORN_FAIL(invalid_format);
    }
    reading.form = Form::vxuid;
    reading.context = context;
    // The TUI is the 32-bit number of the vxuid, written unsigned as the vxuid's own reading takes it.
    reading.tui.reset(vorn_string_printf_alloc("%u", value));
    return reading.tui ? vorn::ok : VORN_FAIL(out_of_memory);
}

// The element that names the identifier, under a root named by the context. Caller texts are escaped.
vorn_result identifier_xml(const char* id, const Reading& reading, char** xml) {
    vorn::TextBuilder text;
    const std::string_view context(reading.context);
    text.append("<");
    text.append(context);
    text.append(">");
    if (reading.form == Form::vxuid) {
        // The vxuid goes in as the caller wrote it; its number in reading.tui only has to pass the
        // check for an empty TUI.
        text.append("<VXUID>");
        vorn::xml::append_escaped(text, id);
        text.append("</VXUID>");
    } else {
        // For id 12345, tag AB and source mervo_id_source_track, the result is a mervo_ctx_track
        // root with one TUI element whose TAG is AB and whose text is 12345.
        const std::string_view element = reading.form == Form::mui ? "MUI" : "TUI";
        text.append("<");
        text.append(element);
        vorn::xml::append_attribute(text, "TAG", vorn::view_of(reading.tag.get()));
        text.append(">");
        vorn::xml::append_escaped(text, reading.tui.get());
        text.append("</");
        text.append(element);
        text.append(">");
    }
    text.append("</");
    text.append(context);
    text.append(">");
    return text.detach(xml);
}

}  // namespace

vorn_result create_from_id(const char* id, const char* tag, const char* id_source, mervo_kmo_handle* kmo,
                           const char** description) {
    if (vorn_string_is_empty(id) || vorn_string_is_empty(id_source) || !kmo) return VORN_FAIL(invalid_argument);
    if (!vorn_string_is_empty(tag) && !valid_tag(tag)) {
        *description = invalid_tag;
        return VORN_FAIL(invalid_format);
    }

    Reading reading;
    const IdSource* source = nullptr;
    // data() can pass as a C string only because the view covers a whole literal.
    if (vorn_string_equal(id_source, rovuid_source.data(), true)) {
        source = &id_sources[0];
        VORN_TRY(read_rovuid(id, tag, reading, description));
    } else {
        // An unknown source leaves the pointer null. A vxuid still works then, without a locale
        // group, while the other forms fail the context check below.
        for (const IdSource& known : id_sources) {
            if (known.source == id_source) source = &known;
        }
        VORN_TRY(read_other(id, tag, reading, description));
    }
    if (source) {
        // A context from the vxuid's type outranks the source's, so the source then adds only the
        // locale group.
        if (!reading.context) reading.context = source->context;
        reading.locale_group = source->locale_group;
    }
    if (vorn_string_is_empty(reading.tui.get()) || vorn_string_is_empty(reading.context) ||
        (reading.form != Form::vxuid && vorn_string_is_empty(reading.tag.get()))) {
        return VORN_FAIL(invalid_argument);
    }

    vorn::Block<char> xml;
    VORN_TRY(identifier_xml(id, reading, xml.out()));
    vorn::Ref<vorn_hdo_node> tree;
    TreeText root_name;
    VORN_TRY(vorn_hdo_from_xml(xml.get(), tree.out(), root_name.out()));
    return create_over_tree(sdkmgr_no_owner(), reading.context, tree.get(), nullptr, reading.locale_group, 0, kmo);
}

}  // namespace sdkmgr::kmo
