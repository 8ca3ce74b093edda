#pragma once

#include "platform/stored_value.hpp"

namespace tvremote {

// The keys the ad code keeps in the persistent store.

// Returns to the app counted towards the next app-open ad.
inline constexpr StoredInt kOpenAdsTimes{"openAdsTimes", 0};
// The ironSource banner is shown only while this is 1.
inline constexpr StoredInt kShowBannerServerJson{"showBannerServerJson", 1};
// Rewards collected from rewarded videos.
inline constexpr StoredInt kCoins{"coins", 0};

// Ad unit ids from the last successful download.
inline constexpr StoredString kAppId{"AppId"};
inline constexpr StoredString kBannerId{"BannerId"};
inline constexpr StoredString kInterstitialId{"InterstitialId"};
inline constexpr StoredString kRewardId{"RewardId"};

}  // namespace tvremote
