// The ads of the app's ad networks, drawn over the phone's screen from the snapshot's
// overlays of kind "ad": a full-screen ad covers the screen with its network, format and unit,
// a close button and, for a rewarded ad, when it pays: the countdown to its reward where the
// network times it, else on its close; a banner is a bar at the bottom (or top) of the screen.
// A tap on an ad is its click. Nothing is parsed as HTML.

export const adLayer = (() => {
  const layer = document.createElement('aside');
  layer.setAttribute('aria-label', 'Ads');
  layer.className = 'ad-layer';
  layer.id = 'ad-layer';
  document.getElementById('screen-frame').after(layer);
  return layer;
})();

const adNetworkNames = { admob: 'AdMob', audience_network: 'Audience Network', ironsource: 'ironSource' };
const adFormatNames = { interstitial: 'Interstitial', rewarded: 'Rewarded video', banner: 'Banner', app_open: 'App open' };

// Countdowns run here between snapshots: the server says how many seconds were left when it
// took the snapshot, and says again once the reward is earned.
const adCountdowns = new Map();

function adText(className, text) {
  const element = document.createElement('span');
  element.className = className;
  element.textContent = text;
  return element;
}

function rewardLine(seconds) {
  return seconds > 0 ? `Reward in ${seconds} s` : 'Reward earned';
}

function startCountdown(id, line, seconds) {
  let left = seconds;
  line.textContent = rewardLine(left);
  if (left <= 0) return;
  const timer = setInterval(() => {
    left = Math.max(0, left - 1);
    line.textContent = rewardLine(left);
    if (left === 0) clearInterval(timer);
  }, 1000);
  adCountdowns.set(id, timer);
}

function drawFullScreenAd(ad, post) {
  const element = document.createElement('div');
  element.className = 'ad ad-full';
  element.setAttribute('role', 'dialog');
  element.setAttribute('aria-label', `${adNetworkNames[ad.network] || ad.network} ad`);
  const card = document.createElement('button');
  card.type = 'button';
  card.className = 'ad-card';
  card.append(
    adText('ad-network', adNetworkNames[ad.network] || ad.network),
    adText('ad-format', adFormatNames[ad.format] || ad.format),
    adText('ad-unit', ad.unit),
  );
  if (typeof ad.reward_in_s === 'number') {
    const line = adText('ad-reward', '');
    card.append(line);
    startCountdown(ad.id, line, ad.reward_in_s);
  } else if (ad.format === 'rewarded') {
    card.append(adText('ad-reward', 'Reward when you close'));
  }
  card.addEventListener('click', () => post(ad.id, 'click'));
  const close = document.createElement('button');
  close.type = 'button';
  close.className = 'ad-close';
  close.setAttribute('aria-label', 'Close ad');
  close.textContent = '✕';
  close.addEventListener('click', () => post(ad.id, 'close'));
  element.append(card, close);
  return element;
}

function drawBanner(ad, post) {
  const element = document.createElement('button');
  element.type = 'button';
  element.className = `ad ad-banner ad-${ad.position === 'top' ? 'top' : 'bottom'}`;
  element.append(
    adText('ad-network', adNetworkNames[ad.network] || ad.network),
    adText('ad-unit', ad.unit),
  );
  element.addEventListener('click', () => post(ad.id, 'click'));
  return element;
}

// Banners of one edge stand in a column there, each in full view: the screen gives up the
// room they take, so that no key lies under one.
function bannerStack(position, banners) {
  const stack = document.createElement('div');
  stack.className = `ad-banner-stack ad-${position}`;
  stack.append(...banners);
  document.getElementById('phone').style.setProperty(`--ad-room-${position}`, `${50 * banners.length}px`);
  return stack;
}

// Draws `overlays` (the snapshot's, of any kind; only ads are drawn) into the ad layer, the
// full-screen ads over the banners. `post(id, action)` sends POST /api/overlay with action
// "close" or "click".
export function renderAdOverlays(overlays, post) {
  for (const timer of adCountdowns.values()) clearInterval(timer);
  adCountdowns.clear();
  const banners = { top: [], bottom: [] };
  const fullScreen = [];
  for (const ad of overlays) {
    if (ad.kind !== 'ad') continue;
    const element = ad.position === 'full' ? drawFullScreenAd(ad, post) : drawBanner(ad, post);
    element.dataset.id = ad.id;
    element.dataset.network = ad.network;
    element.dataset.format = ad.format;
    if (ad.position === 'full') fullScreen.push(element);
    else banners[ad.position === 'top' ? 'top' : 'bottom'].push(element);
  }
  adLayer.replaceChildren(bannerStack('top', banners.top), bannerStack('bottom', banners.bottom), ...fullScreen);
}
