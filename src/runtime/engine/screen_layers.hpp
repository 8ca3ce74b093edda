#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tvremote {

// What lies over the whole screen, in the order it opened (the last on top): full-screen ads
// and the app store's prompts, each by its overlay id. While any is open, taps on the scene
// reach nothing, and the back key goes to the top one instead of to the screens. Main thread
// only.
class ScreenLayers {
 public:
  // `on_back` runs when the back key goes down while this layer is on top; it usually closes
  // the layer. An id already open moves to the top.
  void open(std::string id, std::function<void()> on_back);
  // Nothing happens for an id that is not open.
  void close(std::string_view id);

  bool empty() const { return layers_.empty(); }
  bool contains(std::string_view id) const;
  // The top layer's id; null when none is open.
  const std::string* top() const;
  // What lies over the overlay `id`: for an open layer, the one opened next after it; for any
  // other overlay (a banner), the top layer. Null: nothing.
  const std::string* above(std::string_view id) const;

  // The back key went down: the top layer's `on_back` runs. False when no layer is open.
  bool take_back_key();

 private:
  struct Layer {
    std::string id;
    std::function<void()> on_back;
  };
  std::vector<Layer> layers_;
};

}  // namespace tvremote
