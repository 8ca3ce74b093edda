#pragma once

#include "gateway/app_gateway.hpp"
#include "web/snapshot_feed.hpp"

namespace tvremote {

// The web server's way to the running app: every door's calls, and the snapshots that the page
// is drawn from, which only the page needs.
class WebGateway : public AppGateway {
 public:
  // The snapshots the main thread publishes, one per change.
  virtual SnapshotFeed& snapshots() = 0;
};

}  // namespace tvremote
