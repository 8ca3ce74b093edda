#pragma once

#include <string>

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
  // Where the full bar leads instead of the screen's own choice; empty: its own choice. Lets a
  // person open a scene that no screen leads to.
  std::string nextSceneOverride;

  void on_frame() override;
  // The bar fills with frame time, so the loop must not sleep while this screen is up.
  bool needs_every_frame() const override { return true; }
};

}  // namespace tvremote
