// The full in-memory model: every element of a list in memory, indexed by id, mc, level, range and text, with fuzzy
// matching over a word index. Its table fills every slot but those of the partial model (loader, options) and the
// mapped mcs, which it keeps as stub children.
#pragma once

#include "lists/model/table.h"

const vorn_lists_ram_model* vorn_lists_full_model();
