#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tvremote {

// How the app's own simulated ad networks behave: per network and ad format, how often a load
// fills, how long it takes and how long a rewarded video must stay open for its reward.

enum class SimNetwork { Admob, AudienceNetwork, IronSource };
enum class SimFormat { Interstitial, Rewarded, Banner, AppOpen };

inline constexpr std::array kSimNetworks{SimNetwork::Admob, SimNetwork::AudienceNetwork,
                                         SimNetwork::IronSource};
inline constexpr std::array kSimFormats{SimFormat::Interstitial, SimFormat::Rewarded,
                                        SimFormat::Banner, SimFormat::AppOpen};

// "admob", "audience_network", "ironsource": the names in the configuration and the overlays.
std::string_view sim_network_name(SimNetwork network);
// "interstitial", "rewarded", "banner", "app_open".
std::string_view sim_format_name(SimFormat format);
// App-open ads are AdMob's alone.
bool sim_network_has_format(SimNetwork network, SimFormat format);
// Whether the network's rewarded video reports a reward after a time on screen. Audience
// Network reports none: its video has only a close, and the app pays on that.
bool sim_network_times_reward(SimNetwork network);

inline constexpr std::int32_t kMaxSimLatencyMs = 600'000;
inline constexpr double kMaxSimRewardAfterSeconds = 3600;
inline constexpr double kMaxSimPacingSeconds = 86400;

// How long after one of its interstitials was shown a network fills none, as the pacing a
// publisher sets on a real network's ad unit: without it every key press of the remote would
// show one, and a person would not keep the app.
inline constexpr double kDefaultInterstitialPacingSeconds = 240;

struct SimFormatSettings {
  // The chance from 0 to 1 that a load fills; exactly 0 and 1 never draw.
  double fill = 1.0;
  // How long a load takes, 0 to kMaxSimLatencyMs.
  std::int32_t latency_ms = 800;
  // Rewarded only, on a network that times its reward: how long a shown video must stay open
  // before the reward, 0 to kMaxSimRewardAfterSeconds.
  double reward_after_s = 5.0;
  // For this long after one of the network's ads of this format was shown, its loads of this
  // format end in no fill; 0 to kMaxSimPacingSeconds.
  double pacing_s = 0.0;

  bool operator==(const SimFormatSettings&) const = default;
};

struct SimSettings {
  SimSettings() {
    for (SimNetwork network : kSimNetworks) {
      at(network, SimFormat::Interstitial).pacing_s = kDefaultInterstitialPacingSeconds;
    }
  }
  // No network fills anything: a run without ads.
  void turn_off_ads() {
    for (auto& network : formats_) {
      for (SimFormatSettings& format : network) format.fill = 0.0;
    }
  }

  // Seeds the draws of fills between 0 and 1; none: a random seed per run.
  std::optional<std::uint64_t> seed;

  SimFormatSettings& at(SimNetwork network, SimFormat format) {
    return formats_[index(network)][index(format)];
  }
  const SimFormatSettings& at(SimNetwork network, SimFormat format) const {
    return formats_[index(network)][index(format)];
  }

  bool operator==(const SimSettings&) const = default;

 private:
  template <class Enum>
  static constexpr std::size_t index(Enum value) {
    return static_cast<std::size_t>(value);
  }
  std::array<std::array<SimFormatSettings, kSimFormats.size()>, kSimNetworks.size()> formats_{};
};

}  // namespace tvremote
