#pragma once

namespace tisk {

// The two editions built from one tree; code that differs takes this as a value.
enum class Edition { Full, Classic };

}  // namespace tisk
