/*
 * Builds a scene for trying four ad components by hand. A component gets a group holding a title,
 * a state label and a row of buttons, and a click on a button calls one method of that component
 * directly. The ids come from the ad manager's settings or from the lab's own values. An
 * AdLabBoard on the root then receives pointers to the components and their state labels and keeps
 * the texts current.
 */
#include <functional>
#include <string>

#include "app/scenes/ad_lab_board.hpp"
#include "app/scenes/scene_builders.hpp"
#include "app/scenes/scene_widgets.hpp"

namespace tvremote {
namespace {

// A button named after the operation it calls, "<operation>Btn", captioned with it.
void add_operation(SceneObject& group, const std::string& operation, std::function<void()> call) {
  // For the operation "LoadBanner" the button is named "LoadBannerBtn" and captioned "LoadBanner",
  // and add_button names its caption label "LoadBannerBtnLabel".
  add_button(group, operation + "Btn", operation).add_click_listener(std::move(call));
}

}  // namespace

void build_ad_lab_scene(SceneObject& root, const SceneValues& values) {
  const GoogleAdmobAdMySettings& manager = values.ads.ad_manager;
  add_label(root, "title", "Ad lab");

  SceneObject& fb_group = add_group(root, "faceBookAds");
  add_label(fb_group, "faceBookAdsTitle", "FaceBookAdsMy (Audience Network)");
  auto& fb = fb_group.add_component<FaceBookAdsMy>(manager.fbBannerAdId, manager.fbInterstitialAdId,
                                                   manager.fbVideoAdId);
  fb.isTesting = values.ad_lab.fb_is_testing;
  // Starts empty; the board writes the first text in its on_start().
  TextLabel& fb_state = add_label(fb_group, "faceBookAdsState", "");
  // The lambdas hold a reference to the component, not a copy, so the component must stay alive
  // for as long as its buttons can be clicked.
  add_operation(fb_group, "LoadInterstitial", [&fb] { fb.LoadInterstitial(); });
  add_operation(fb_group, "ShowInterstitial", [&fb] { fb.ShowInterstitial(); });
  add_operation(fb_group, "LoadRewardedVideo", [&fb] { fb.LoadRewardedVideo(); });
  add_operation(fb_group, "ShowRewardedVideo", [&fb] { fb.ShowRewardedVideo(); });
  add_operation(fb_group, "LoadBanner", [&fb] { fb.LoadBanner(); });

  SceneObject& is_group = add_group(root, "isTest");
  add_label(is_group, "isTestTitle", "IsTestMy (ironSource)");
  auto& is = is_group.add_component<IsTestMy>(manager.IronSource_APP_KEY);
  TextLabel& is_state = add_label(is_group, "isTestState", "");
  add_operation(is_group, "LoadISBanner", [&is] { is.LoadISBanner(); });
  add_operation(is_group, "ShowISBanner", [&is] { is.ShowISBanner(); });
  add_operation(is_group, "LoadISInterstitial", [&is] { is.LoadISInterstitial(); });
  add_operation(is_group, "ShowISInterstitial", [&is] { is.ShowISInterstitial(); });
  add_operation(is_group, "LoadISRewarded", [&is] { is.LoadISRewarded(); });
  add_operation(is_group, "ShowISRewarded", [&is] { is.ShowISRewarded(); });

  SceneObject& adx_group = add_group(root, "pelmarAdx");
  add_label(adx_group, "pelmarAdxTitle", "PelmarADX (Ad Manager sample units)");
  // Made without arguments: unlike the other three components, it receives nothing from the scene
  // values here.
  auto& adx = adx_group.add_component<PelmarADX>();
  // Within this function the name hides the free function adx_state() from the board's header, as
  // ombra_state does below; calling either function here would need a qualified name.
  TextLabel& adx_state = add_label(adx_group, "pelmarAdxState", "");
  add_operation(adx_group, "RequestBanner", [&adx] { adx.RequestBanner(); });
  add_operation(adx_group, "RequestinterstitialADX", [&adx] { adx.RequestinterstitialADX(); });
  add_operation(adx_group, "ShowInterstitialADX", [&adx] { adx.ShowInterstitialADX(); });
  add_operation(adx_group, "RequestrewardedADX", [&adx] { adx.RequestrewardedADX(); });
  add_operation(adx_group, "ShowRewardedAd", [&adx] { adx.ShowRewardedAd(); });
  add_operation(adx_group, "AppOpenRequest", [&adx] { adx.AppOpenRequest(); });

  SceneObject& ombra_group = add_group(root, "ombraAds");
  add_label(ombra_group, "ombraAdsTitle", "OmbraAdsTestingMy (Ombra ad network, log only)");
  auto& ombra = ombra_group.add_component<OmbraAdsTestingMy>(values.ad_lab.ombra_game_id);
  TextLabel& ombra_state = add_label(ombra_group, "ombraAdsState", "");
  add_operation(ombra_group, "initializeOmbraAds", [&ombra] { ombra.initializeOmbraAds(); });
  add_operation(ombra_group, "showOmbraBannerAd", [&ombra] { ombra.showOmbraBannerAd(); });
  add_operation(ombra_group, "OnInitializationComplete",
                [&ombra] { ombra.OnInitializationComplete(); });
  // The placement callbacks name the interstitial placement, as its events would.
  add_operation(ombra_group, "OnOmbraAdsAdLoaded",
                [&ombra] { ombra.OnOmbraAdsAdLoaded(ombra.ombraInterstialAdId); });
  add_operation(ombra_group, "OnOmbraAdsShowStart",
                [&ombra] { ombra.OnOmbraAdsShowStart(ombra.ombraInterstialAdId); });
  add_operation(ombra_group, "OnOmbraAdsShowClick",
                [&ombra] { ombra.OnOmbraAdsShowClick(ombra.ombraInterstialAdId); });

  // Comes last because it needs the addresses of what was made above. The initialisers go by
  // position, in the order faceBook, ironSource, adx, ombra. The labels share one type, so
  // swapping two of them would still compile and would show one component's state under another's
  // title.
  root.add_component<AdLabBoard>(
      AdLabBoard::Watched{&fb, &is, &adx, &ombra},
      AdLabBoard::Labels{&fb_state, &is_state, &adx_state, &ombra_state});
}

}  // namespace tvremote
