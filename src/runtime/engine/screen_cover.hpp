#pragma once

namespace tvremote {

// Something that covers the whole screen for a while, as a full-screen ad does on a phone.
// While it covers the screen, taps on the scene's objects do nothing and the back key goes to
// it instead of to the screens. Main thread only.
class ScreenCover {
 public:
  virtual ~ScreenCover() = default;
  virtual bool covers_screen() const = 0;
  // The back key went down while the screen was covered.
  virtual void take_back_key() = 0;
};

}  // namespace tvremote
