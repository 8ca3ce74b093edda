import { test } from 'node:test';
import assert from 'node:assert/strict';

import { screenshot } from '../support/browser.js';
import { object, waitForScene, waitForToast } from '../support/remote.js';
import { openRemote } from '../support/session.js';

// Every simulated ad fills at once, unpaced; the build shows its test toasts.
const instantAds = [
  '[GameConstants]',
  'isTesting = true',
  ...[
    ['admob', ['interstitial', 'rewarded', 'banner', 'app_open']],
    ['audience_network', ['interstitial', 'rewarded', 'banner']],
    ['ironsource', ['interstitial', 'rewarded', 'banner']],
  ].flatMap(([network, formats]) => formats.map((format) => `[sim.${network}.${format}]\nlatency_ms = 0\npacing_s = 0`)),
].join('\n');

test('an interstitial covers the screen until closed, over a banner that stays', { timeout: 120000 }, async (t) => {
  const { page } = await openRemote(t, { config: instantAds, ads: true });
  await waitForToast(page, 'Using Test Ad Units ');
  await waitForScene(page, 'test');

  // The loading screen's request found the Audience Network interstitial ready.
  const ad = page.locator('#ad-layer .ad-full');
  await ad.waitFor();
  const text = await ad.textContent();
  assert.match(text, /Audience Network/);
  assert.match(text, /Interstitial/);
  assert.match(text, /PLAYABLE/);
  const banner = page.locator('#ad-layer .ad-banner.ad-bottom');
  await banner.waitFor();
  assert.match(await banner.textContent(), /IMG_16_9_APP_INSTALL/);
  await screenshot(page, 'ad-interstitial');

  await page.locator('#ad-layer .ad-full .ad-card').click();
  await waitForToast(page, 'FB InterstitialAdDidClick');
  await page.locator('#ad-layer .ad-close').click();
  await ad.waitFor({ state: 'detached' });
  await waitForToast(page, 'FB interstitialAdDidClose');

  await object(page, 'nextBtn').click();
  await page.waitForFunction(
    () => document.querySelector('[data-name="remoteCountText"]')?.textContent.startsWith('2/'),
  );
  assert.equal(await banner.count(), 1, 'the banner stays');
  await screenshot(page, 'ad-banner');
});
