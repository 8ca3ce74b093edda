#pragma once

#include <string>

#include "platform/component.hpp"
#include "platform/ironsource_sdk.hpp"
#include "platform/key_value_store.hpp"
#include "platform/widgets.hpp"
#include "services/face_book_ads_my.hpp"
#include "services/is_test_my.hpp"
#include "services/ombra_ads_testing_my.hpp"
#include "services/pelmar_adx.hpp"

namespace tvremote {

// The ad lab's own controller: keeps a label per ad component showing its flags and counters,
// and leads back to the start screen on the back key.
class AdLabBoard : public Component {
 public:
  struct Watched {
    FaceBookAdsMy* faceBook = nullptr;
    IsTestMy* ironSource = nullptr;
    PelmarADX* adx = nullptr;
    OmbraAdsTestingMy* ombra = nullptr;
  };
  struct Labels {
    TextLabel* faceBook = nullptr;
    TextLabel* ironSource = nullptr;
    TextLabel* adx = nullptr;
    TextLabel* ombra = nullptr;
  };

  AdLabBoard(Watched watched, Labels labels) : watched_(watched), labels_(labels) {}

  void on_start() override { refresh(); }
  void on_frame() override;

 private:
  void refresh();

  Watched watched_;
  Labels labels_;
};

// What each label says, for the state the components are in now.
std::string face_book_state(const FaceBookAdsMy& ads);
std::string iron_source_state(const IsTestMy& ads, IronSourceSdk& sdk, KeyValueStore& store);
std::string adx_state(const PelmarADX& ads);
std::string ombra_state(const OmbraAdsTestingMy& ads);

}  // namespace tvremote
