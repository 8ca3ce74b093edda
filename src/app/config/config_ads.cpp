/*
 * Reads the four ad sections of the configuration into AdComponentValues. Each section has a table
 * that pairs its TOML keys with pointers to members; read_fields looks up each key found in the
 * file and stores the value through the member its row names. read_ad_section chooses table and
 * record by the section's name and checks the web addresses. check_ad_values holds a rule that
 * joins two sections, so it must run after all of them are read.
 */
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <variant>

#include "app/config/config_sections.hpp"

namespace tvremote {
namespace {

// One key of a section and the field it sets.
template <class Record>
struct Field {
  std::string_view name;
  // The alternative held is the field's type, and so the type the TOML value must have. A new
  // alternative works only if ConfigSlot can be made from a pointer to that type.
  std::variant<std::string Record::*, bool Record::*, int Record::*, float Record::*> member;
};

// Keys are matched exactly, upper and lower case included. The count must equal the rows, or an
// empty name would join the table.
constexpr std::array<Field<GameConstantsFlags>, 9> kGameConstantsFields{{
    {"ONESIGNAL_APP_ID", &GameConstantsFlags::ONESIGNAL_APP_ID},
    {"isTestingMediation", &GameConstantsFlags::isTestingMediation},
    {"isTesting", &GameConstantsFlags::isTesting},
    {"resetSavedData", &GameConstantsFlags::resetSavedData},
    {"isTestAdEnabled", &GameConstantsFlags::isTestAdEnabled},
    {"msToWait", &GameConstantsFlags::msToWait},
    {"showFirstClaimAfterLevel", &GameConstantsFlags::showFirstClaimAfterLevel},
    {"sceneOffset", &GameConstantsFlags::sceneOffset},
    {"privacy_policy_url", &GameConstantsFlags::privacy_policy_url},
}};

using Manager = GoogleAdmobAdMySettings;
constexpr std::array<Field<Manager>, 16> kAdManagerFields{{
    {"serverAdUnitsEnabled", &Manager::serverAdUnitsEnabled},
    {"admobBannerId", &Manager::admobBannerId},
    {"admobInterstitialId", &Manager::admobInterstitialId},
    {"admobRewardedVideoId", &Manager::admobRewardedVideoId},
    {"showBannerAd", &Manager::showBannerAd},
    {"AppOpenAdAfterTimesX", &Manager::AppOpenAdAfterTimesX},
    {"fbTestAds", &Manager::fbTestAds},
    {"fbBannerAdId", &Manager::fbBannerAdId},
    {"fbInterstitialAdId", &Manager::fbInterstitialAdId},
    {"fbVideoAdId", &Manager::fbVideoAdId},
    {"IronSource_APP_KEY", &Manager::IronSource_APP_KEY},
    {"ombraAdsGameId", &Manager::ombraAdsGameId},
    {"ombraAdsTestMode", &Manager::ombraAdsTestMode},
    {"ombraInterstialAdId", &Manager::ombraInterstialAdId},
    {"ombraRewardedAdId", &Manager::ombraRewardedAdId},
    {"ombraBannerAdId", &Manager::ombraBannerAdId},
}};

// The record is AdComponentValues itself, not a part of it, because this field lies directly in
// it; the same holds for the next table.
constexpr std::array<Field<AdComponentValues>, 1> kAdmobServerFields{{
    {"jsonFileURL", &AdComponentValues::jsonFileURL},
}};

// The key and the field differ in name: `adUnitId` in the file sets app_open_ad_unit_id.
constexpr std::array<Field<AdComponentValues>, 1> kAppOpenHelperFields{{
    {"adUnitId", &AdComponentValues::app_open_ad_unit_id},
}};

template <class Record>
std::string known_keys(std::span<const Field<Record>> fields) {
  std::string known;
  for (const Field<Record>& field : fields)
    known += (known.empty() ? "" : ", ") + std::string(field.name);
  return known;
}

// Callers must spell out Record: it cannot be deduced from a std::array, which only converts to
// the span once the type is known. Keys read before a failure stay written in the record, so a
// caller must drop it on an Error, as parse_config does.
template <class Record>
Expected<void> read_fields(const ConfigReader& reader, std::string_view section,
                           const toml::table& table, std::span<const Field<Record>> fields,
                           Record& record) {
  for (const auto& [name, node] : table) {
    const std::string key = dotted(section, name.str());
    const auto field = std::ranges::find(fields, name.str(), &Field<Record>::name);
    if (field == fields.end()) {
      return reader.fail(key, "unknown key (known: " + known_keys(fields) + ")");
    }
    // visit recovers the member's static type, so that a bool field yields a bool pointer and an
    // int field an int pointer. The slot points into the caller's record, and read_into writes
    // there directly.
    TRY(reader.read_into(
        key, node,
        std::visit([&](auto member) { return ConfigSlot(&(record.*member)); }, field->member)));
  }
  return {};
}

// An address the app opens or fetches: empty (none) or http(s). A `javascript:` or `data:`
// address, or a relative one, would run or resolve against the page itself.
Expected<void> check_web_address(const ConfigReader& reader, std::string_view key,
                                 std::string_view text) {
  if (text.empty() || text.starts_with("http://") || text.starts_with("https://")) return {};
  return reader.fail(key, "must be an http:// or https:// address");
}

}  // namespace

Expected<void> read_ad_section(const ConfigReader& reader, std::string_view section,
                               const toml::table& table, AdComponentValues& values) {
  if (section == "GameConstants") {
    TRY(read_fields<GameConstantsFlags>(reader, section, table, kGameConstantsFields,
                                        values.game_constants));
    // Checks the value as it stands after the section is read, so a section that leaves this key
    // out has the built-in value checked.
    return check_web_address(reader, "GameConstants.privacy_policy_url",
                             values.game_constants.privacy_policy_url);
  }
  if (section == "GoogleAdmobAdMy") {
    return read_fields<Manager>(reader, section, table, kAdManagerFields, values.ad_manager);
  }
  if (section == "AdmobServer") {
    TRY(read_fields<AdComponentValues>(reader, section, table, kAdmobServerFields, values));
    return check_web_address(reader, "AdmobServer.jsonFileURL", values.jsonFileURL);
  }
  // Every remaining name ends here. kTopKeys sends only AppOpenAdHelper this way, so another ad
  // section needs its own branch above, or its keys would be looked up in the wrong table.
  return read_fields<AdComponentValues>(reader, section, table, kAppOpenHelperFields, values);
}

Expected<void> check_ad_values(const ConfigReader& reader, const AdComponentValues& values) {
  // The flag and the address come from different sections, either of which may be absent or read
  // first. The failure names the address, the key that has to be added.
  if (values.ad_manager.serverAdUnitsEnabled && values.jsonFileURL.empty()) {
    return reader.fail("AdmobServer.jsonFileURL",
                       "must be set when GoogleAdmobAdMy.serverAdUnitsEnabled is true (the "
                       "address of the ad unit file)");
  }
  return {};
}

}  // namespace tvremote
