// Fuzz target: the text of an ad unit file, read into its record by the JSON reader.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json_reader.hpp"
#include "runtime/os/nlohmann_json_reader.hpp"

namespace {

struct AdUnits {
  std::string AppID = "unset";
  std::string BannerID;
  std::string InterstitialID;
  std::string RewardID;
};

constexpr std::array kMembers{
    tvremote::JsonMember<AdUnits>{"AppID", &AdUnits::AppID},
    tvremote::JsonMember<AdUnits>{"BannerID", &AdUnits::BannerID},
    tvremote::JsonMember<AdUnits>{"InterstitialID", &AdUnits::InterstitialID},
    tvremote::JsonMember<AdUnits>{"RewardID", &AdUnits::RewardID},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tvremote::NlohmannJsonReader reader;
  (void)tvremote::read_json_record(reader, text, kMembers);
  return 0;
}
