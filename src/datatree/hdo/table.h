// The entries of one kind (children or values) of a node, in the tables that both generations share. They are read
// and changed only under the tree's lock.
#pragma once

#include "datatree/names/table.h"

namespace vorn::hdo {

namespace names = vorn::names;
using names::Cursor;
using names::none;
using names::Table;

// Names of children, values and attributes are the same when they differ only in the case of ASCII letters.
using names::same_name;

}  // namespace vorn::hdo
