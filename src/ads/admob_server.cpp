#include "ads/admob_server.hpp"

#include <array>
#include <string>

#include "ads/stored_ad_keys.hpp"
#include "platform/engine.hpp"
#include "platform/json_reader.hpp"

namespace tvremote {
namespace {

using AdUnits = AdmobServer::AdUnits;

constexpr std::array kAdUnitsMembers{
    JsonMember<AdUnits>{"AppID", &AdUnits::AppID},
    JsonMember<AdUnits>{"BannerID", &AdUnits::BannerID},
    JsonMember<AdUnits>{"InterstitialID", &AdUnits::InterstitialID},
    JsonMember<AdUnits>{"RewardID", &AdUnits::RewardID},
};

constexpr long kFirstHttpError = 400;

// The request's error text: the transport's, else the HTTP status.
std::string request_error(const HttpResponse& response) {
  if (!response.error.empty()) return response.error;
  if (response.status >= kFirstHttpError) return "HTTP status " + std::to_string(response.status);
  return {};
}

}  // namespace

void AdmobServerAdUnits::begin_run() {
  AppId.reset();
  BannerId.reset();
  InterstitialId.reset();
  RewardId.reset();
  AdmobServer::adUnitsLoaded = false;
}

void AdmobServer::on_start() {
  if (adUnitsLoaded) return;
  // A component's routines start in its own steps, so none can be running before its start.
  engine().start_routine(object(), GetData(jsonFileURL));
}

Routine AdmobServer::GetData(std::string url) {
  // The transfer belongs to the engine's HTTP client; if this object ends first, the routine
  // ends with it and the result is dropped.
  const HttpResponse response = co_await engine().http().get(std::move(url));
  Log& log = engine().log();
  if (const std::string error = request_error(response); !error.empty()) {
    log.error(std::string(kErrorPrefix) + error);
    co_return;
  }
  const Expected<AdUnits> units = read_json_record(engine().json(), response.body, kAdUnitsMembers);
  if (!units) {
    log.error(std::string(kErrorPrefix) + units.error());
    co_return;
  }
  AdmobServerAdUnits::AppId = units->AppID;
  AdmobServerAdUnits::BannerId = units->BannerID;
  AdmobServerAdUnits::InterstitialId = units->InterstitialID;
  AdmobServerAdUnits::RewardId = units->RewardID;
  adUnitsLoaded = true;
  KeyValueStore& store = engine().store();
  // A next start must not mix the ids of two downloads.
  store.write_together([&] {
    kAppId.write(store, units->AppID);
    kBannerId.write(store, units->BannerID);
    kInterstitialId.write(store, units->InterstitialID);
    kRewardId.write(store, units->RewardID);
  });
  log.info(kLoadedLine);
}

}  // namespace tvremote
