/*
 * Checks the JSON that takes a client from one snapshot to the next. Each case builds the same
 * screen twice, alters the second copy and compares the exact text, so the order of the keys
 * counts too. Where a change cannot be told as a patch, change_json returns no value and the whole
 * snapshot has to be sent instead.
 */
#include "web/snapshot_change.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tvremote {
namespace {

// The parent is the main screen unless stated; the root itself passes std::nullopt.
ObjectView object(std::string name, std::optional<std::string> parent = "main") {
  ObjectView view;
  view.name = std::move(name);
  view.parent = std::move(parent);
  return view;
}

// The main screen with a volume label and a key, one toast and one ad.
Snapshot screen() {
  Snapshot snapshot;
  // The expected texts build on these values: version 10 is their "since", "volume" is object 1,
  // and the toast and the overlay go by the ids 1 and "ad-1".
  snapshot.version = 10;
  snapshot.scene = "main";
  snapshot.objects = {object("main", std::nullopt), object("volume"), object("volume_up")};
  snapshot.objects[1].kind = ObjectKind::Label;
  snapshot.objects[1].text = "5";
  snapshot.objects[2].kind = ObjectKind::Button;
  snapshot.toasts = {{.id = 1, .text = "hello", .duration_seconds = 2}};
  snapshot.overlays = {{{"id", "ad-1"}, {"kind", "ad"}, {"reward_in_s", 5}}};
  snapshot.vibrations = 3;
  return snapshot;
}

// A plain function pointer suffices because the lambdas capture nothing. The closing brace is
// added by the test, so the expected text leaves it out.
struct ChangeCase {
  const char* what;
  void (*change)(Snapshot&);
  std::string expected;  // after {"version":11,"since":10
};

class ChangeJsonTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeJsonTest, SaysOnlyWhatChanged) {
  const Snapshot before = screen();
  Snapshot after = screen();
  // Even the case that changes nothing gets a new version, and its result is the two version
  // numbers alone.
  after.version = 11;
  GetParam().change(after);
  const std::optional<std::string> change = change_json(before, after);
  ASSERT_TRUE(change.has_value());
  EXPECT_EQ(*change, R"({"version":11,"since":10)" + GetParam().expected + "}");
}

// An object is patched by its index and sent with all its fields, even if only the text changed.
// Toasts and overlays are patched by id, with the ids gone listed apart from the entries set.
// Doors, vibrations and quit carry their new value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeJsonTest,
    ::testing::Values(
        ChangeCase{"nothing", [](Snapshot&) {}, ""},
        ChangeCase{"a label's text", [](Snapshot& s) { s.objects[1].text = "6"; },
                   R"(,"objects":[[1,{"name":"volume","kind":"label","shown":true,"visible":true,)"
                   R"("clickable":false,"text":"6","value":null,"min":null,"max":null,)"
                   R"("highlight":false,"parent":"main","covered_by":null}]])"},
        ChangeCase{"a toast added, the old one gone",
                   [](Snapshot& s) { s.toasts = {{.id = 2, .text = "IR", .duration_seconds = 2}}; },
                   R"(,"toasts_gone":[1],"toasts_set":[{"id":2,"text":"IR","duration":2.0}])"},
        ChangeCase{"an overlay's countdown, a new one after it",
                   [](Snapshot& s) {
                     s.overlays[0]["reward_in_s"] = 4;
                     // Added at the end, so entries set by id still leave the client with the
                     // right order.
                     s.overlays.push_back({{"id", "store-1"}, {"kind", "store"}});
                   },
                   R"(,"overlays_set":[{"id":"ad-1","kind":"ad","reward_in_s":4},)"
                   R"({"id":"store-1","kind":"store"}])"},
        ChangeCase{"a new overlay before the old one: the whole list",
                   [](Snapshot& s) {
                     // An entry in overlays_set names no position, so an insertion at the front
                     // could not be told from one at the end.
                     s.overlays.insert(s.overlays.begin(),
                                       OverlayView{{"id", "url-1"}, {"kind", "open_url"}});
                   },
                   R"(,"overlays":[{"id":"url-1","kind":"open_url"},)"
                   R"({"id":"ad-1","kind":"ad","reward_in_s":5}])"},
        ChangeCase{"every overlay gone", [](Snapshot& s) { s.overlays.clear(); },
                   R"(,"overlays_gone":["ad-1"])"},
        ChangeCase{"a door's state", [](Snapshot& s) { s.doors = R"({"mqtt":{"link":"away"}})"; },
                   R"(,"doors":{"mqtt":{"link":"away"}})"},
        ChangeCase{"a vibration and the quit",
                   [](Snapshot& s) {
                     s.vibrations = 4;
                     s.quit = true;
                   },
                   R"(,"vibrations":4,"quit":true)"}),
    [](const ::testing::TestParamInfo<ChangeCase>& param_info) {
      std::string name;
      // Test names may hold no spaces or punctuation: "a label's text" becomes "alabelstext". The
      // descriptions must still differ once stripped, as names within a suite have to be unique.
      for (const char c : std::string(param_info.param.what)) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      }
      return name;
    });

TEST(ChangeJsonTreeTest, LeavesANewSceneOrTreeToTheWholeSnapshot) {
  const Snapshot before = screen();
  Snapshot scene = screen();
  scene.scene = "model";
  EXPECT_FALSE(change_json(before, scene));
  Snapshot grown = screen();
  // Patches address objects by index, which only works while both sides hold the same tree.
  grown.objects.push_back(object("numpad"));
  EXPECT_FALSE(change_json(before, grown));
  Snapshot moved = screen();
  // The count and the names stay the same here; a new parent alone makes it another tree.
  moved.objects[2].parent = "volume";
  EXPECT_FALSE(change_json(before, moved));
}

}  // namespace
}  // namespace tvremote
