#pragma once

#include "platform/admob_sdk.hpp"
#include "platform/audience_network_sdk.hpp"
#include "platform/ironsource_sdk.hpp"

namespace tvremote {

// The three ad SDKs that one run of the engine hands out: the simulated networks in the app,
// scripted fakes in tests.
class AdNetworks {
 public:
  virtual ~AdNetworks() = default;
  virtual AdmobSdk& admob() = 0;
  virtual AudienceNetworkSdk& audience_network() = 0;
  virtual IronSourceSdk& ironsource() = 0;
};

}  // namespace tvremote
