#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/key_value_store.hpp"

namespace tvremote {

// Every key the app keeps in the persistent store, with the default that every read of it uses.
// Reading through these keys keeps a key's name and default in one place.
struct StoredInt {
  std::string_view name;
  std::int32_t default_value;

  std::int32_t read(KeyValueStore& store) const { return store.get_int(name, default_value); }
  void write(KeyValueStore& store, std::int32_t value) const { store.set_int(name, value); }
};

// The string keys have no fixed default: a reader passes the value it already holds.
struct StoredString {
  std::string_view name;

  std::string read(KeyValueStore& store, std::string_view fallback) const {
    return store.get_string(name, fallback);
  }
  void write(KeyValueStore& store, std::string_view value) const { store.set_string(name, value); }
};

// Set to 1 once the user confirms a remote on the testing screen; never cleared.
inline constexpr StoredInt kIsRemoteSelected{"isRemoteSelected", 0};
// The confirmed remote number, 1 to the testing screen's maximum; only ever shown.
inline constexpr StoredInt kRemoteNumberSelectedByUser{"remoteNumberSelectedByUser", 1};
// 1 or 2: which code of each command the main screen's keys send.
inline constexpr StoredInt kModelSelectByUser{"ModelSelectByUser", 1};
// 1 vibrates before every IR send; anything else does not.
inline constexpr StoredInt kSettingHapticPref{"SettingHapticPref", 1};
// Returns to the app counted towards the next app-open ad.
inline constexpr StoredInt kOpenAdsTimes{"openAdsTimes", 0};
// The ironSource banner is shown only while this is 1.
inline constexpr StoredInt kShowBannerServerJson{"showBannerServerJson", 1};
// Rewards collected from rewarded videos.
inline constexpr StoredInt kCoins{"coins", 0};
// Review prompts launched without error.
inline constexpr StoredInt kInAppReviewShown{"InAppReviewShown", 0};

// Ad unit ids from the last successful download.
inline constexpr StoredString kAppId{"AppId"};
inline constexpr StoredString kBannerId{"BannerId"};
inline constexpr StoredString kInterstitialId{"InterstitialId"};
inline constexpr StoredString kRewardId{"RewardId"};

}  // namespace tvremote
