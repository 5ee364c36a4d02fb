// The public header's owner of what nobody owns.
#pragma once

#include "mervo/interfaces.h"

namespace support {

// An address made from an integer, as the header makes it.
inline mervo_client_handle no_owner() { return MERVO_NO_OWNER; }  // NOLINT(performance-no-int-to-ptr)

}  // namespace support
