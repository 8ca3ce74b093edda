import { test } from 'node:test';
import assert from 'node:assert/strict';

import { object, unlockMorePad, walkToMain } from '../support/remote.js';
import { openRemote } from '../support/session.js';
import { closeFullScreenAdIfShown, fillingAdsConfig, tourStoreConfig } from '../support/tour.js';

// The page's posts, as "path object-or-action" in the order they went.
function recordPosts(page) {
  const posts = [];
  page.on('request', (request) => {
    if (request.method() !== 'POST') return;
    const body = request.postDataJSON() ?? {};
    posts.push(`${new URL(request.url()).pathname} ${body.object ?? body.action ?? ''}`.trim());
  });
  return posts;
}

async function waitForPosts(posts, count) {
  const giveUp = Date.now() + 10000;
  while (posts.length < count && Date.now() < giveUp) await new Promise((resolve) => setTimeout(resolve, 20));
}

const focusedName = (page) =>
  page.evaluate(() => document.activeElement?.dataset.name ?? document.activeElement?.className ?? null);

test('the settings sheet takes focus and keys under it are out of reach; Enter presses the focused key', { timeout: 120000 }, async (t) => {
  const { page } = await openRemote(t, { config: tourStoreConfig, store: true });
  const posts = recordPosts(page);
  await walkToMain(page);
  await object(page, 'closeUnlockPopUpBtn').click();
  await object(page, 'unlockRemotePopUp').waitFor({ state: 'hidden' });

  await object(page, 'settingBtn').click();
  await object(page, 'hapticBtn').waitFor({ state: 'visible' });
  await page.waitForFunction(() => document.activeElement?.dataset.name === 'hapticBtn');
  assert.equal(await object(page, 'volume_up').evaluate((e) => e.closest('[inert]') !== null), true, 'VOL+ is inert');
  // Tab goes round the sheet, the back key and the side; never to a key under the sheet.
  for (let press = 0; press < 12; press += 1) {
    await page.keyboard.press('Tab');
    const under = await page.evaluate(() => {
      const focused = document.activeElement;
      return focused.closest('#screen') !== null && focused.closest('[data-name="settingPanel"]') === null;
    });
    assert.equal(under, false, `Tab ${press + 1} reached a key under the sheet`);
  }

  // The store's prompt over the sheet: it takes focus, and the back key closes it, not the sheet.
  await object(page, 'rateUsBtn').focus();
  await page.keyboard.press('Enter');
  const prompt = page.locator('#store-layer .store-prompt');
  await prompt.waitFor();
  await page.waitForFunction(() => document.activeElement?.classList.contains('store-close'));
  await page.keyboard.press('Escape');
  await prompt.waitFor({ state: 'detached' });
  await page.waitForFunction(() => document.activeElement?.dataset.name === 'rateUsBtn');
  assert.equal(await object(page, 'settingPanel').isVisible(), true, 'the sheet stays open');

  // Closing the sheet gives focus back to ⚙, and Enter presses ⚙ again, not OK.
  await page.keyboard.press('Escape');
  await object(page, 'settingPanel').waitFor({ state: 'hidden' });
  assert.equal(await focusedName(page), 'settingBtn');
  posts.length = 0;
  await page.keyboard.press('Enter');
  await object(page, 'settingPanel').waitFor({ state: 'visible' });
  await page.keyboard.press('Escape');
  await object(page, 'settingPanel').waitFor({ state: 'hidden' });
  // The back key focused: Enter is the back key. Nothing focused: Enter is OK.
  await page.locator('#back').focus();
  await page.keyboard.press('Enter');
  await page.locator('#screen[data-scene="model"]').waitFor();
  await waitForPosts(posts, 3);
  assert.deepEqual(posts, ['/api/click settingBtn', '/api/back', '/api/back']);
});

test("a full-screen ad takes focus, its ✕ lies in the status bar, and the back key closes it", { timeout: 120000 }, async (t) => {
  const { page } = await openRemote(t, { config: fillingAdsConfig, ads: true, args: ['--scene', 'ad_lab'] });
  await page.locator('#screen[data-scene="ad_lab"]').waitFor();
  await closeFullScreenAdIfShown(page);
  const ad = page.locator('#ad-layer .ad-full');
  await object(page, 'LoadInterstitialBtn').click();
  await page.waitForFunction(() => /isLoaded yes/.test(document.querySelector('[data-name="faceBookAdsState"]').textContent));
  await object(page, 'ShowInterstitialBtn').focus();
  await page.keyboard.press('Enter');
  await ad.waitFor();
  await page.waitForFunction(() => document.activeElement?.classList.contains('ad-close'));

  for (const [width, height] of [[320, 568], [390, 844], [844, 390], [1280, 720]]) {
    await page.setViewportSize({ width, height });
    const { inBar, barKeys } = await page.evaluate(() => {
      const close = document.querySelector('#ad-layer .ad-close').getBoundingClientRect();
      const bar = document.querySelector('.status-bar');
      const edge = bar.getBoundingClientRect();
      return {
        inBar: close.top >= edge.top && close.bottom <= edge.bottom && close.left >= edge.left && close.right <= edge.right,
        barKeys: bar.querySelectorAll('button, a[href]').length,
      };
    });
    assert.equal(inBar, true, `the ✕ lies in the status bar at ${width}×${height}`);
    assert.equal(barKeys, 0, 'the status bar holds no key');
  }
  assert.equal(await object(page, 'ShowInterstitialBtn').evaluate((e) => e.closest('[inert]') !== null), true, 'the lab is inert under the ad');

  await page.keyboard.press('Escape');
  await ad.waitFor({ state: 'detached' });
  await page.waitForFunction(() => document.activeElement?.dataset.name === 'ShowInterstitialBtn');
});

test('beside the open number pad a real tap on MORE opens the more pad, both shown, at phone and desktop sizes', { timeout: 120000 }, async (t) => {
  const { page } = await openRemote(t);
  await walkToMain(page);
  await unlockMorePad(page);
  const more = object(page, 'moreBtn');
  for (const [width, height] of [[320, 568], [390, 664], [568, 320], [932, 430], [1280, 720]]) {
    const size = `${width}×${height}`;
    await page.setViewportSize({ width, height });
    await object(page, 'numberBtn').click();
    await object(page, 'number5').waitFor({ state: 'visible' });
    await more.scrollIntoViewIfNeeded();
    const clear = await page.evaluate(() => {
      const row = document.querySelector('[data-name="padRow"]').getBoundingClientRect();
      const sheet = document.querySelector('[data-name="numberPanel"] > .panel-card').getBoundingClientRect();
      // Below it, or beside it when the remote lies in columns.
      return sheet.top >= row.bottom || sheet.bottom <= row.top || sheet.left >= row.right || sheet.right <= row.left;
    });
    assert.equal(clear, true, `the number pad clears the row of 123, OK and MORE at ${size}`);
    const box = await more.boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await object(page, 'GUIDE').waitFor({ state: 'visible' });
    assert.equal(await object(page, 'numberPanel').isVisible(), true, `the number pad stays open at ${size}`);
    // The back key keeps the app's order: the number pad first, then the more pad.
    await page.keyboard.press('Escape');
    await object(page, 'numberPanel').waitFor({ state: 'hidden' });
    assert.equal(await object(page, 'morePanel').isVisible(), true, `the more pad outlasts the number pad at ${size}`);
    await page.keyboard.press('Escape');
    await object(page, 'morePanel').waitFor({ state: 'hidden' });
  }
});
