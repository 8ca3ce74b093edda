#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/overlay_actions.hpp"
#include "runtime/engine/screen_layers.hpp"

namespace tvremote {

// Overlays of one owner, drawn over the screen in the order they were added, each a JSON
// object for the snapshot with an id unique within the list ("PREFIX-1", "PREFIX-2", …) and the
// owner's fields. Every change calls `changed`. Main thread only.
//
// With `layers`, each overlay lies over the whole screen while it is open (the store's prompts):
// it is a layer there, and the back key closes it as the user's close does. `layers` may answer
// null (no engine yet, or none any more): the overlay then covers nothing.
class OverlayList {
 public:
  using Layers = std::function<ScreenLayers*()>;
  OverlayList(std::string id_prefix, std::function<void()> changed, Layers layers = {})
      : prefix_(std::move(id_prefix)), changed_(std::move(changed)), layers_(std::move(layers)) {}

  // `fields` must be a JSON object; "id" goes first. `on_close` runs when the user closes it,
  // after it has left the list. Returns the new id.
  std::string add(nlohmann::ordered_json fields, std::function<void()> on_close);

  std::vector<nlohmann::ordered_json> list() const;
  // A close removes the overlay and runs its close action; a click does nothing. Every overlay
  // of the list can be closed.
  OverlayOutcome act(const std::string& id, OverlayAction action);

 private:
  struct Entry {
    std::string id;
    nlohmann::ordered_json view;
    std::function<void()> on_close;
  };

  std::string prefix_;
  std::function<void()> changed_;
  ScreenLayers* layers() const { return layers_ ? layers_() : nullptr; }

  Layers layers_;
  std::vector<Entry> entries_;
  std::uint64_t next_id_ = 1;
};

}  // namespace tvremote
