#pragma once

#include "platform/stored_value.hpp"

namespace tvremote {

// Review prompts launched without error.
inline constexpr StoredInt kInAppReviewShown{"InAppReviewShown", 0};

}  // namespace tvremote
