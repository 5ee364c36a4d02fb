// The field text of a user, which is serialized: "name=value" pairs joined by ",", in the order of the fields, without
// escaping. A field without a value is its name alone. Stored user texts rely on this form.
#pragma once

#include "runtime/containers/stringmap.h"
#include "runtime/text/format.h"

namespace sdkmgr::user_fields {

// What the form can carry: a name without "," or "=", a value without ",". An empty name cannot be stored.
bool name_fits(const char* name);
bool value_fits(const char* value);

void render(const vorn::StringMap& fields, vorn::TextBuilder<>& text);

// Adds the fields of a text, which it cuts up in place. Empty pieces, and pieces with an empty name, are skipped.
vorn_result parse(char* text, vorn::StringMap& fields);

}  // namespace sdkmgr::user_fields
