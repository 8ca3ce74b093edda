/*
 * Runs the life of a simulated ad: a load waits for the network's latency and then settles its
 * outcome, a showing puts an overlay on the board, and events leave as posted tasks. The delayed
 * and posted tasks hold a weak reference to `alive_` and do nothing once the ad is gone, so none
 * has to be cancelled. `overlay_` keeps the board's id of the current showing, which ties a reward
 * to that showing.
 */
#include "runtime/sim/sim_ad.hpp"

#include <utility>

namespace tvremote {
namespace {

const char* load_end_text(SimLoadEnd end) {
  switch (end) {
    case SimLoadEnd::Filled:
      return "loaded";
    case SimLoadEnd::NoFill:
      return "no fill";
    case SimLoadEnd::EmptyUnit:
      return "refused: no ad unit id";
  }
  return "?";
}

}  // namespace

SimAd::SimAd(SimContext& context, SimNetwork network, SimFormat format, std::string unit,
             Delivery delivery)
    : context_(context),
      network_(network),
      format_(format),
      unit_(std::move(unit)),
      delivery_(delivery) {}

SimAd::~SimAd() {
  hide();
}

void SimAd::start_load(std::function<void(SimLoadEnd end)> done) {
  context_.host.after(context_.outcomes.latency_seconds(network_, format_),
                      [this, alive = std::weak_ptr<int>(alive_), done = std::move(done)] {
                        // `this` is a plain pointer here, so the check has to come before any
                        // member is touched.
                        if (alive.expired()) return;
                        SimLoadEnd end = SimLoadEnd::EmptyUnit;
                        if (!unit_.empty()) {
                          end = context_.outcomes.fills(network_, format_, context_.host.now())
                                    ? SimLoadEnd::Filled
                                    : SimLoadEnd::NoFill;
                        }
                        // Which ad unit the load was for, as an SDK's own log says.
                        if (context_.host.logs_debug()) {
                          context_.host.debug("[sim " + std::string(sim_network_name(network_)) +
                                              "] " + std::string(sim_format_name(format_)) + " " +
                                              unit_ + ": " + load_end_text(end));
                        }
                        done(end);
                      });
}

void SimAd::load(std::function<void(bool filled)> ended, std::function<void()> loaded,
                 std::function<void(SimLoadEnd end)> failed) {
  // `ended` runs before the event is queued, so the caller's state is settled when a handler hears
  // of the load. It must leave the ad alive, because `deliver` is called on it next.
  start_load([this, ended = std::move(ended), loaded = std::move(loaded),
              failed = std::move(failed)](SimLoadEnd end) {
    const bool filled = end == SimLoadEnd::Filled;
    ended(filled);
    if (filled) {
      deliver(loaded);
    } else {
      deliver([failed, end] { failed(end); });
    }
  });
}

void SimAd::deliver(std::function<void()> event) {
  // An event that finds no owner is dropped, not held until one is set.
  if (delivery_ == Delivery::OwnerNeeded && owner_ == kNoObject) return;
  // The task owns its copy of the event, so the ad may be destroyed while it runs.
  context_.host.post(
      [alive = std::weak_ptr<int>(alive_), event = std::move(event)] {
        if (!alive.expired()) event();
      },
      owner_);
}

void SimAd::show(SimOverlayPosition position, SimOverlayActions actions,
                 std::function<void()> earned) {
  hide();
  context_.outcomes.shown(network_, format_, context_.host.now());
  std::optional<double> reward_after;
  // Drawn once and used twice: the overlay carries the same delay that the timer below waits.
  if (earned) reward_after = context_.outcomes.reward_after_seconds(network_, format_);
  const std::string id = context_.board.add(
      SimOverlayAd{network_, format_, unit_, position, reward_after}, std::move(actions));
  overlay_ = id;
  if (!earned) return;
  // With a reward due after 5 s, an ad shown at 0 s, hidden, and shown again at 3 s has two
  // timers. The one at 5 s finds the second showing's id and does nothing; the one at 8 s pays
  // out.
  context_.host.after(*reward_after,
                      [this, alive = std::weak_ptr<int>(alive_), id, earned = std::move(earned)] {
                        // A later showing has an overlay of its own: this reward belonged to one
                        // that was closed.
                        if (alive.expired() || overlay_ != id) return;
                        context_.board.reward_earned(id);
                        earned();
                      });
}

void SimAd::hide() {
  if (!overlay_) return;
  // Moving the string out leaves the optional engaged, hence the reset. Both come before the board
  // is called, so the ad already counts as hidden during `remove`.
  const std::string id = std::move(*overlay_);
  overlay_.reset();
  context_.board.remove(id);
}

}  // namespace tvremote
