import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { screenshot } from '../support/browser.js';
import { object, waitForScene, waitForToast } from '../support/remote.js';
import { openRemote } from '../support/session.js';
import { closeFullScreenAdIfShown, fillingAdsConfig } from '../support/tour.js';
import { tvremoteBinary } from '../support/tvremote.js';

// Every simulated ad fills at once, unpaced, and a rewarded video that times its reward earns it
// after a second (Audience Network's pays when it is closed).
const fillingAds = [
  ['admob', ['interstitial', 'rewarded', 'banner', 'app_open']],
  ['audience_network', ['interstitial', 'rewarded', 'banner']],
  ['ironsource', ['interstitial', 'rewarded', 'banner']],
]
  .flatMap(([network, formats]) =>
    formats.map(
      (format) => `[sim.${network}.${format}]\nlatency_ms = 0\npacing_s = 0\n${format === 'rewarded' && network !== 'audience_network' ? 'reward_after_s = 1\n' : ''}`,
    ),
  )
  .join('');

const fullScreenAd = (page) => page.locator('#ad-layer .ad-full');

// Closes the full-screen ad that a step may bring up; a step that brings none costs a wait.
async function closeAdIfShown(page) {
  const ad = fullScreenAd(page);
  try {
    await ad.waitFor({ timeout: 2000 });
  } catch {
    return;
  }
  await ad.locator('.ad-close').click();
  await ad.waitFor({ state: 'detached' });
}

async function step(page, name) {
  await object(page, name).click();
  await closeAdIfShown(page);
}

// The bottom banner is there and every key of the screen lies whole above it, inside the
// screen (nothing clipped under it). Measured in one go: the page redraws its ads with every
// snapshot, so a handle to the banner may be gone a moment later.
async function expectBannerBelowEveryKey(page, scene) {
  await page.locator('#ad-layer .ad-banner.ad-bottom').waitFor();
  const { width, height, covered } = await page.evaluate(() => {
    const banner = document.querySelector('#ad-layer .ad-banner.ad-bottom').getBoundingClientRect();
    const screen = document.getElementById('screen').getBoundingClientRect();
    const under = [...document.querySelectorAll('#screen .kind-button')]
      .filter((key) => key.offsetParent !== null)
      .filter((key) => {
        const r = key.getBoundingClientRect();
        return r.bottom > banner.top + 0.5 || r.bottom > screen.bottom + 0.5;
      })
      .map((key) => key.dataset.name);
    return { width: banner.width, height: banner.height, covered: under };
  });
  assert.equal(Math.round(width), 320, `${scene}: a 320 by 50 banner`);
  assert.equal(Math.round(height), 50, `${scene}: a 320 by 50 banner`);
  assert.deepEqual(covered, [], `${scene}: no key under the banner`);
}

test('interstitials, the rewarded video and the banner on the way to the remote and back', { timeout: 180000 }, async (t) => {
  const { work, page } = await openRemote(t, { config: fillingAds, ads: true });
  await waitForScene(page, 'test');
  await closeAdIfShown(page);
  await expectBannerBelowEveryKey(page, 'test');

  await step(page, 'testIrPowerBtn');
  await step(page, 'yesBtn');
  await waitForScene(page, 'model');
  await closeAdIfShown(page);
  await expectBannerBelowEveryKey(page, 'model');
  await step(page, 'modelButton1');
  await waitForScene(page, 'main');
  await closeAdIfShown(page);

  // The unlock popup's video is Audience Network's, which pays as soon as it is closed.
  await object(page, 'watchAdUnlockPopUpBtn').click();
  const video = fullScreenAd(page);
  await video.waitFor();
  assert.equal(await video.getAttribute('data-format'), 'rewarded');
  assert.equal(await video.getAttribute('data-network'), 'audience_network');
  assert.equal(await video.locator('.ad-reward').textContent(), 'Reward when you close');
  await video.locator('.ad-close').click();
  await waitForToast(page, 'More Fatures Unlocked \u{1F60A}');
  const { stdout } = await promisify(execFile)(tvremoteBinary(), ['prefs', '--data-dir', work.dataDir]);
  assert.match(stdout, /^coins\t217$/m);
  await expectBannerBelowEveryKey(page, 'main');

  // A key press with an ad ready: the interstitial covers the remote until it is closed.
  await object(page, 'volume_up').click();
  const ad = fullScreenAd(page);
  await ad.waitFor();
  assert.equal(await ad.getAttribute('data-format'), 'interstitial');
  await screenshot(page, 'ad-after-key');
  await ad.locator('.ad-close').click();
  await ad.waitFor({ state: 'detached' });
  await object(page, 'volume_up').waitFor({ state: 'visible' });
  await screenshot(page, 'ad-banner-main');

  // Back through the model screen to the start screen a returning user sees first.
  await page.keyboard.press('Escape');
  await waitForScene(page, 'model');
  await closeAdIfShown(page);
  await page.keyboard.press('Escape');
  await waitForScene(page, 'app_start');
  await closeAdIfShown(page);
  await expectBannerBelowEveryKey(page, 'app_start');
});

test('the fourth return to the page shows an app-open ad', { timeout: 120000 }, async (t) => {
  const { page } = await openRemote(t, { config: fillingAds, ads: true });
  await waitForScene(page, 'test');
  await closeAdIfShown(page);
  // The page tells the app that it went away or came back when its visibility changes.
  await page.evaluate(() => {
    window.pageHidden = false;
    Object.defineProperty(document, 'visibilityState', {
      configurable: true,
      get: () => (window.pageHidden ? 'hidden' : 'visible'),
    });
  });
  const appOpen = page.locator('#ad-layer .ad-full[data-format="app_open"]');
  for (let cycle = 1; cycle <= 4; cycle += 1) {
    for (const hidden of [true, false]) {
      // Each change reaches the app before the next.
      const answered = page.waitForResponse((response) => response.url().includes('/api/pause'));
      await page.evaluate((h) => {
        window.pageHidden = h;
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await answered;
    }
    if (cycle < 4) assert.equal(await appOpen.count(), 0, `no app-open ad after return ${cycle}`);
  }
  await appOpen.waitFor();
  await screenshot(page, 'ad-app-open');
});

// Each network's rewarded video says when it pays: AdMob and ironSource after their time on
// screen, Audience Network on its close.
test("each network's rewarded video says when it pays", { timeout: 120000 }, async (t) => {
  const { page } = await openRemote(t, { config: fillingAdsConfig, ads: true, args: ['--scene', 'ad_lab'] });
  await waitForScene(page, 'ad_lab');
  await closeFullScreenAdIfShown(page);
  const cases = [
    ['LoadRewardedVideoBtn', 'ShowRewardedVideoBtn', 'audience_network', /^Reward when you close$/],
    ['LoadISRewardedBtn', 'ShowISRewardedBtn', 'ironsource', /^Reward in [1-5] s$/],
    ['RequestrewardedADXBtn', 'ShowRewardedAdBtn', 'admob', /^Reward in [1-5] s$/],
  ];
  for (const [load, show, network, text] of cases) {
    await object(page, load).click();
    const video = page.locator(`#ad-layer .ad-full[data-format="rewarded"][data-network="${network}"]`);
    // A show before the load has ended asks for another load: the next one finds it ready.
    for (let attempt = 0; attempt < 5 && !(await video.count()); attempt += 1) {
      await object(page, show).click();
      await video.waitFor({ timeout: 1000 }).catch(() => {});
    }
    assert.match(await video.locator('.ad-reward').textContent(), text, network);
    await video.locator('.ad-close').click();
    await video.waitFor({ state: 'detached' });
    await closeFullScreenAdIfShown(page);
  }
});
