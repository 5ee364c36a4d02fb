// The partial model: the element groups of a stored list, fetched when a look-up needs them.
#pragma once

#include "lists/model/table.h"

const vorn_lists_ram_model* vorn_lists_partial_model();
