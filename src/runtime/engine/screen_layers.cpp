/*
 * Keeps the open layers in a vector, the last on top, with at most one entry per id because open()
 * first closes the same id.
 */
#include "runtime/engine/screen_layers.hpp"

#include <algorithm>
#include <utility>

namespace tvremote {

void ScreenLayers::open(std::string id, std::function<void()> on_back) {
  close(id);
  layers_.push_back(Layer{std::move(id), std::move(on_back)});
}

void ScreenLayers::close(std::string_view id) {
  std::erase_if(layers_, [id](const Layer& layer) { return layer.id == id; });
}

bool ScreenLayers::contains(std::string_view id) const {
  return std::ranges::find(layers_, id, &Layer::id) != layers_.end();
}

// Points into the list, so it holds until a layer is opened or closed.
const std::string* ScreenLayers::top() const {
  return layers_.empty() ? nullptr : &layers_.back().id;
}

// With a, b and c open in that order, above b lies c, above c nothing, and above an id that is not
// open, c.
const std::string* ScreenLayers::above(std::string_view id) const {
  const auto found = std::ranges::find(layers_, id, &Layer::id);
  if (found == layers_.end()) return top();
  const auto next = std::next(found);
  return next == layers_.end() ? nullptr : &next->id;
}

bool ScreenLayers::take_back_key() {
  if (layers_.empty()) return false;
  // A copy: closing the layer takes it, with its function, off the list.
  const std::function<void()> on_back = layers_.back().on_back;
  if (on_back) on_back();
  return true;
}

}  // namespace tvremote
