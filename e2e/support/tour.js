// Every screen a person can meet, each with what lies over it: a walk through the app that
// stops at each and hands it to `visit(name)`, which may look at the page as it likes (resize
// it too) but leaves the screen as it found it.
import { object, unlockMorePad, waitForScene } from './remote.js';
import { openRemote } from './session.js';
import { adNetworkFormats } from './tvremote.js';

// The store answers a review request at once; no update is found during a test.
export const tourStoreConfig = '[InAppReviewMy]\nstartAtStart = false\n[sim.review]\nlatency_ms = 100\n[sim.update]\nlatency_ms = 60000\n';

// Every simulated ad fills at once.
export const fillingAdsConfig = adNetworkFormats
  .flatMap(([network, formats]) => formats.map((format) => `[sim.${network}.${format}]\nlatency_ms = 0\npacing_s = 0\n`))
  .join('');

async function closeWithBack(page, name) {
  await page.keyboard.press('Escape');
  await object(page, name).waitFor({ state: 'hidden' });
}

// The screens of a first run and of a returning user, without ads.
export async function tourScreens(t, visit) {
  const { page } = await openRemote(t, { config: tourStoreConfig, store: true });
  await waitForScene(page, 'test');
  await visit(page, 'test');
  await object(page, 'testIrPowerBtn').click();
  await object(page, 'isRemoteWorkingPopUp').waitFor({ state: 'visible' });
  await visit(page, 'test, is it working?');
  await object(page, 'yesBtn').click();
  await waitForScene(page, 'model');
  await visit(page, 'model');
  await walkToMainFromModel(page);
  await visit(page, 'main, unlock popup');
  await unlockMorePad(page);
  await visit(page, 'main');

  await object(page, 'numberBtn').click();
  await object(page, 'number5').waitFor({ state: 'visible' });
  await visit(page, 'main, number pad');
  await closeWithBack(page, 'numberPanel');
  await object(page, 'moreBtn').click();
  await object(page, 'GUIDE').waitFor({ state: 'visible' });
  await visit(page, 'main, more pad');
  await closeWithBack(page, 'morePanel');
  await object(page, 'settingBtn').click();
  await object(page, 'hapticBtn').waitFor({ state: 'visible' });
  await visit(page, 'main, settings');
  await object(page, 'rateUsBtn').click();
  const review = page.locator('#store-layer .store-prompt');
  await review.waitFor();
  await visit(page, 'main, review prompt');
  await review.locator('.store-close').click();
  await review.waitFor({ state: 'detached' });
  await closeWithBack(page, 'settingPanel');

  await page.keyboard.press('Escape');
  await waitForScene(page, 'model');
  await page.keyboard.press('Escape');
  await waitForScene(page, 'app_start');
  await visit(page, 'start');
  await page.keyboard.press('Escape');
  await object(page, 'exitDialog').waitFor({ state: 'visible' });
  await visit(page, 'start, exit dialog');
  await object(page, 'noBtn').click();
  await object(page, 'exitDialog').waitFor({ state: 'hidden' });
}

// The loading screen, held there by a bar that fills in 100 s.
export async function tourLoading(t, visit) {
  const config = `[LoadingScriptMy]\nloadingSpeed = 0.01\n${tourStoreConfig}`;
  const { page } = await openRemote(t, { config, store: true });
  await waitForScene(page, 'loading');
  await visit(page, 'loading');
}

// The ad lab with every network filling: its own screen, then with a banner of each network
// that shows one, then under a full-screen ad.
export async function tourAdLab(t, visit) {
  const { page } = await openRemote(t, { config: fillingAdsConfig, ads: true, args: ['--scene', 'ad_lab'] });
  await waitForScene(page, 'ad_lab');
  await closeFullScreenAdIfShown(page);
  await visit(page, 'ad lab');
  for (const name of ['LoadBannerBtn', 'LoadISBannerBtn', 'ShowISBannerBtn', 'RequestBannerBtn']) {
    await object(page, name).click();
  }
  await page.waitForFunction(() => document.querySelectorAll('#ad-layer .ad-banner').length >= 3);
  await visit(page, 'ad lab, banners');
  await object(page, 'LoadInterstitialBtn').click();
  await page.waitForFunction(() => /isLoaded yes/.test(document.querySelector('[data-name="faceBookAdsState"]').textContent));
  await object(page, 'ShowInterstitialBtn').click();
  await page.locator('#ad-layer .ad-full').waitFor();
  await visit(page, 'ad lab, full-screen ad');
}

// The app-open ad of a start with filling networks, if one comes.
export async function closeFullScreenAdIfShown(page) {
  const ad = page.locator('#ad-layer .ad-full');
  try {
    await ad.waitFor({ timeout: 1500 });
  } catch {
    return;
  }
  await ad.locator('.ad-close').click();
  await ad.waitFor({ state: 'detached' });
}

async function walkToMainFromModel(page) {
  await object(page, 'modelButton1').click();
  await waitForScene(page, 'main');
  await object(page, 'unlockRemotePopUp').waitFor({ state: 'visible' });
}

