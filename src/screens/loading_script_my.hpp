#pragma once

#include "platform/component.hpp"
#include "platform/widgets.hpp"

namespace tvremote {

// The loading screen: fills the bar with frame time, then leads on to the start screen for a
// user who has confirmed a remote, else to the testing screen.
class LoadingScriptMy : public Component {
 public:
  Slider* loadingSlider = nullptr;
  // Bar units added per second of frame time.
  float loadingSpeed = 2.1f;

  void on_frame() override;
  // The bar fills with frame time, so the loop must not sleep while this screen is up.
  bool needs_every_frame() const override { return true; }
};

}  // namespace tvremote
