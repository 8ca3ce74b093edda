#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/component.hpp"
#include "platform/routine.hpp"

namespace tvremote {

// The AdMob ids of the last download in this run; each is absent until a download succeeds.
// Main thread only.
struct AdmobServerAdUnits {
  static inline std::optional<std::string> AppId;
  static inline std::optional<std::string> BannerId;
  static inline std::optional<std::string> InterstitialId;
  static inline std::optional<std::string> RewardId;

  // A run begins without downloaded ids (and with AdmobServer::adUnitsLoaded cleared): the
  // one assembly of a run calls this before its first scene.
  static void begin_run();
};

// Downloads the AdMob ad unit ids from a JSON file once per run, keeps them in
// AdmobServerAdUnits and copies them into the store ("AppId", "BannerId", "InterstitialId",
// "RewardId"), where the ad manager and the next runs find them.
//
// A failed download (network error, HTTP status 400 or above, a body that is not a JSON object
// or whose id members are not strings) logs "[AdmobServer] Error: " and why, and changes
// nothing. A member missing from the file counts as an empty id.
class AdmobServer : public Component {
 public:
  // The shape of the file; members are read by exact name.
  struct AdUnits {
    std::string AppID;
    std::string BannerID;
    std::string InterstitialID;
    std::string RewardID;
  };

  static constexpr std::string_view kLoadedLine =
      "<color=green>[AdmobServer] Ad units loaded successfully from server.</color>";
  static constexpr std::string_view kErrorPrefix = "[AdmobServer] Error: ";

  // A download has succeeded in this run.
  static inline bool adUnitsLoaded = false;

  explicit AdmobServer(std::string json_file_url) : jsonFileURL(std::move(json_file_url)) {}

  void on_start() override;

 private:
  Routine GetData(std::string url);

  std::string jsonFileURL;
};

}  // namespace tvremote
