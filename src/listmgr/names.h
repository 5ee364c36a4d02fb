// The list manager's name maps: public keys to the engine's keys and back, the service's short list names, and the
// data-object value key whose value is an element id of a list type. Built at the list manager's start and only read
// until its stop, so look-ups take no lock.
#pragma once

#include "runtime/core/result.h"

// NULL for an empty name; the partner of a name that the map holds; else the name itself. A public key gives its
// engine key, an engine key its public key, a short name its engine key.
const char* _sdkmgr_lists_name_translate(const char* name);

// Whether the maps are built, so that translate answers partners.
bool _sdkmgr_lists_names_running();

// One way only: the engine key of a public key (list type, correlates, region or descriptor), and the public key of an
// engine key; 0x10800003 for a key of the other side or of neither.
vorn_result _sdkmgr_lists_engine_key_get(const char* public_key, const char** engine_key);
vorn_result _sdkmgr_lists_public_key_get(const char* engine_key, const char** public_key);

// The data-object value key of a public list type; 0x100D0003 for a type that has none.
vorn_result _sdkmgr_lists_value_key_get(const char* list_type, const char** value_key);

// A failure to make the value-key map, or of its last insertion, is answered.
vorn_result _sdkmgr_lists_names_build();
void _sdkmgr_lists_names_destroy();
