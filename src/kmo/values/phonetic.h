// Phonetic names: readings (yomi) and alternative names (betsumei) turned into plain katakana.
#pragma once

#include "runtime/core/result.h"

// Converts a UTF-8 text in the mode of a key: "_sdkmgr_val_yomi", "_sdkmgr_val_betsumei-primary" or
// "_sdkmgr_val_betsumei-all" (another: 0x9080000B). The out is a new text that the caller frees with vorn_memory_free;
// when the conversion yields nothing it stays NULL and the result is 0.
vorn_result _sdkmgr_kmo_phonetic_convert(const char* text, const char* mode, char** converted);
