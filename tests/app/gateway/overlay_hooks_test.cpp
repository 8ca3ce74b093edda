/*
 * Joins the hooks of two overlay lists and checks that the result lists overlays owner by owner
 * and passes an action on an id to the list that made it. Both lists raise the same counter, so
 * its final value covers the whole run.
 */
#include "app/gateway/overlay_hooks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvremote {
namespace {

std::vector<std::string> ids(const OverlayHooks& hooks) {
  std::vector<std::string> found;
  for (const OverlayView& view : hooks.list()) found.push_back(view.at("id"));
  return found;
}

TEST(OverlayHooksTest, JoinsTheOwnersInOrderAndSendsEachActionToTheOwnerOfTheId) {
  int changes = 0;
  int store_closed = 0;
  OverlayList store("store", [&changes] { ++changes; });
  OverlayList urls("url", [&changes] { ++changes; });
  store.add({{"kind", "store"}}, [&store_closed] { ++store_closed; });
  urls.add({{"kind", "open_url"}}, nullptr);
  // Added after url-1 yet listed before it: the joined list follows the order of the owners, not
  // the time of adding.
  store.add({{"kind", "store"}}, nullptr);

  // Empty hooks stand between the two owners, so listing url-1 and closing it both have to get
  // past them.
  const OverlayHooks joined =
      join_overlay_hooks({overlay_list_hooks(store), OverlayHooks{}, overlay_list_hooks(urls)});
  EXPECT_EQ(ids(joined), (std::vector<std::string>{"store-1", "store-2", "url-1"}));

  EXPECT_EQ(joined.act("store-1", OverlayAction::Click), OverlayOutcome::Done);
  EXPECT_EQ(store_closed, 0) << "a click is not a close";
  EXPECT_EQ(joined.act("url-1", OverlayAction::Close), OverlayOutcome::Done);
  EXPECT_EQ(joined.act("store-1", OverlayAction::Close), OverlayOutcome::Done);
  EXPECT_EQ(store_closed, 1);
  EXPECT_EQ(ids(joined), std::vector<std::string>{"store-2"});
  EXPECT_EQ(joined.act("store-1", OverlayAction::Close), OverlayOutcome::UnknownOverlay);
  EXPECT_EQ(joined.act("ad-1", OverlayAction::Click), OverlayOutcome::UnknownOverlay);
  EXPECT_EQ(changes, 5) << "three added, two closed";
}

}  // namespace
}  // namespace tvremote
