#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace tvremote {

// Ad objects the manager has replaced by new ones while they may still be busy: loading, or
// showing. They are kept alive so that a load that ends late still acts on the manager (its
// loaded callback sets the manager's ready flag, say) and a shown ad still reports its close.
// A kept object that has settled is released at the next replacement; the rest go with the
// manager. The manager tells it, for the current object and the kept ones alike, when an ad
// starts showing and when it settles (its load ended, or its showing ended).
template <class Ad>
class ReplacedAds {
 public:
  // Keeps the object being replaced, if any, and releases the kept ones that have settled.
  // The new current object starts busy: it is about to load.
  void keep(std::unique_ptr<Ad> replaced) {
    std::erase_if(kept_, [](const Kept& kept) { return !kept.busy; });
    if (replaced) kept_.push_back(Kept{std::move(replaced), current_busy_});
    current_busy_ = true;
  }
  void showing(const Ad* ad) { set_busy(ad, true); }
  void settled(const Ad* ad) { set_busy(ad, false); }

 private:
  struct Kept {
    std::unique_ptr<Ad> ad;
    bool busy;
  };
  void set_busy(const Ad* ad, bool busy) {
    for (Kept& kept : kept_) {
      if (kept.ad.get() == ad) {
        kept.busy = busy;
        return;
      }
    }
    current_busy_ = busy;
  }

  std::vector<Kept> kept_;
  bool current_busy_ = true;
};

}  // namespace tvremote
