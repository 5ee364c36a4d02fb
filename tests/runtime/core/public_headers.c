/* The public headers are C99. */
#include "mervo/runtime.h"
