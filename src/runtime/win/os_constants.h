// The constants of runtime/os.h that differ by platform.
#pragma once

namespace vorn::os {

// Whether the system takes two paths that differ only in the case of ASCII letters for the same file.
inline constexpr bool paths_fold_case = true;

}  // namespace vorn::os
