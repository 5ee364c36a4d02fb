// XML-backed data objects: a provider whose object is a context name and a first-generation data tree, and whose every
// value and child is answered by the key map (key_map.h) through a path on that tree. Objects made from XML text, from
// an identifier or from a serialized text are of this kind, and so is every child taken from one.
#pragma once

#include <cstdint>

#include "kmo/xml/xml_object.h"
#include "mervo/kmo.h"
#include "runtime/core/result.h"

// The slots of the XML-backed provider table.
vorn_result _sdkmgr_kmo_map_context_name_get(void* object, const char** name);
vorn_result _sdkmgr_kmo_map_count(void* object, const char* key, uint32_t* count);
vorn_result _sdkmgr_kmo_map_child_get(void* object, const char* key, uint32_t ordinal, uint8_t flags, void** child,
                                      const sdkmgr_kmo_provider** child_table);
vorn_result _sdkmgr_kmo_map_value_get(void* object, const char* key, uint32_t ordinal, const char** value);

namespace sdkmgr::kmo_xml {

// Which group default locales are set, as the locale-group rule reads them.
enum DefaultLocales : uint32_t {
    music_default = 0x1,
    video_default = 0x2,
    epg_default = 0x4,
    playlist_default = 0x8,
};

// The locale group of a serialized object of `context` (NULL: none). A contributor's group follows the defaults that
// are set: music or playlist alone, video or EPG alone, and none when both kinds are set or none is.
const char* locale_group_of(const char* context, uint32_t defaults_set);

}  // namespace sdkmgr::kmo_xml
