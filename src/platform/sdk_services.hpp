#pragma once

#include "platform/admob_sdk.hpp"
#include "platform/audience_network_sdk.hpp"
#include "platform/ironsource_sdk.hpp"
#include "platform/store_review_service.hpp"
#include "platform/store_update_service.hpp"

namespace tvremote {

// The SDKs a phone build links beside the engine: the three ad networks' and the app store's
// review and update services. Kept out of engine.hpp, so that a component that only needs the
// engine does not see them. Main-thread only, as the engine is.
class SdkServices {
 public:
  virtual ~SdkServices() = default;
  virtual AdmobSdk& admob() = 0;
  virtual AudienceNetworkSdk& audience_network() = 0;
  virtual IronSourceSdk& ironsource() = 0;
  virtual StoreReviewService& review_service() = 0;
  virtual StoreUpdateService& update_service() = 0;
};

}  // namespace tvremote
