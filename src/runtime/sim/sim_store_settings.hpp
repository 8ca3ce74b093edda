#pragma once

#include <optional>

#include "platform/store_review_service.hpp"
#include "platform/store_update_service.hpp"

namespace tvremote {

// How long a simulated store operation may be made to take.
inline constexpr int kLongestStoreLatencyMs = 60000;

// How the simulated review service answers. Each operation answers after `latency_ms` of frame
// time: a request with `request_error` (a token when it is NoError), a launch with
// `launch_error`, or, when that is NoError, with the review prompt, which answers NoError once
// the user closes it.
struct ReviewSimSettings {
  ReviewErrorCode request_error = ReviewErrorCode::NoError;
  ReviewErrorCode launch_error = ReviewErrorCode::NoError;
  int latency_ms = 500;

  bool operator==(const ReviewSimSettings&) const = default;
};

// How the simulated update service answers. A request answers after `latency_ms` of frame time,
// failing with `request_error` when one is set, else with `availability`. Starting an update
// when one is available shows the update flow after `latency_ms`; it ends, canceled, when the
// user closes it. With no update available the start fails after `latency_ms`.
struct UpdateSimSettings {
  UpdateAvailability availability = UpdateAvailability::NoUpdate;
  std::optional<UpdateErrorCode> request_error{};
  int latency_ms = 500;

  bool operator==(const UpdateSimSettings&) const = default;
};

struct StoreSimSettings {
  ReviewSimSettings review{};
  UpdateSimSettings update{};

  bool operator==(const StoreSimSettings&) const = default;
};

}  // namespace tvremote
