// The code tables as the rest of the library reaches them. Each function answers 0x90170007 while the lists package
// is not running, 0x90170001 for an empty code or a missing out-parameter, and otherwise what its table answers
// (codes.h). Texts belong to the tables.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

// The catalog row of a service list name. Every out-parameter may be NULL.
vorn_result vorn_lists_catalog_info(const char* name, const char** list_key, const char** region,
                                    const char** descriptor, const char** storage, uint32_t* flags);

// The service list name that serves a list key for a region and descriptor, either of which may be NULL.
vorn_result vorn_lists_catalog_find(const char* list_key, const char* region, const char* descriptor,
                                    const char** name);

vorn_result vorn_lists_language_get(const char* code, const char** mapped);
vorn_result vorn_lists_language_find(const char* code, const char** mapped);
vorn_result vorn_lists_legacy_language_get(const char* code, const char** mapped);
vorn_result vorn_lists_legacy_language_find(const char* code, const char** mapped);
vorn_result vorn_lists_script_find(const char* code, const char** mapped);
