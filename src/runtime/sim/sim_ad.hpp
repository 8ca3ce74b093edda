#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/sim/sim_host.hpp"
#include "runtime/sim/sim_outcomes.hpp"
#include "runtime/sim/sim_overlay_board.hpp"

namespace tvremote {

// What the three simulated networks share: the engine they run in, the screen their ads show
// on, and the dice of their loads.
struct SimContext {
  SimHost& host;
  SimOverlayBoard& board;
  SimOutcomes& outcomes;
};

// How a load ended. A unit id that is empty is refused by the networks' SDKs at load, whatever
// the fill.
enum class SimLoadEnd { Filled, NoFill, EmptyUnit };

// The part every simulated ad has in common: its loads on the run's timeline, its overlay
// while shown, its reward countdown, and the delivery of its events. None of it outlives the
// ad: once it is destroyed, its pending loads, reward and events are dropped and its overlay
// leaves the screen. Main thread only.
class SimAd {
 public:
  // Events without an owner: delivered while the ad lives. With
  // OwnerNeeded, they are delivered only once an owner was set, and only while it lives.
  enum class Delivery { WhileAlive, OwnerNeeded };

  SimAd(SimContext& context, SimNetwork network, SimFormat format, std::string unit,
        Delivery delivery = Delivery::WhileAlive);
  ~SimAd();
  SimAd(const SimAd&) = delete;
  SimAd& operator=(const SimAd&) = delete;

  void set_owner(ObjectId owner) { owner_ = owner; }

  // A load that ends after the network's latency: `done(end)` runs then, on the main thread.
  // Whether it fills is decided when it ends, so that an ad shown while it ran starts the
  // pacing that decides it.
  void start_load(std::function<void(SimLoadEnd end)> done);
  // A load that, once it ends, runs `ended(filled)` at once and then delivers `loaded` or, when
  // it did not fill, `failed(end)`.
  void load(std::function<void(bool filled)> ended, std::function<void()> loaded,
            std::function<void(SimLoadEnd end)> failed);
  // Hands `event` to the posted queue; it runs in the next frame if the ad (and its owner, when
  // it needs one) still lives. The event may destroy the ad.
  void deliver(std::function<void()> event);

  // Puts the ad on screen. A rewarded ad's `earned` runs after the network's reward time
  // while it is still on screen.
  void show(SimOverlayPosition position, SimOverlayActions actions,
            std::function<void()> earned = {});
  // Takes the ad off the screen; its reward, if still due, is dropped.
  void hide();
  bool shown() const { return overlay_.has_value(); }

 private:
  SimContext& context_;
  SimNetwork network_;
  SimFormat format_;
  std::string unit_;
  Delivery delivery_;
  ObjectId owner_ = kNoObject;
  std::optional<std::string> overlay_;
  // Work handed to the timeline or the queue checks this first: expired means the ad is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Runs an event handler if someone listens. It runs from a copy: a handler may destroy the ad
// that holds it.
template <class Handler, class... Args>
void call_handler(const Handler& handler, const Args&... args) {
  const Handler copy = handler;
  if (copy) copy(args...);
}

}  // namespace tvremote
