import { test } from 'node:test';
import assert from 'node:assert/strict';

import { object, waitForScene } from '../support/remote.js';
import { openRemote } from '../support/session.js';

// What has focus: its scene name, else its label, else its tag; and whether it has a name that
// assistive technology reads out.
const focused = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    const name = element.getAttribute('aria-label') || element.textContent.trim();
    return { key: element.dataset.name ?? element.getAttribute('aria-label') ?? element.tagName, named: name !== '', body: element === document.body };
  });

// Presses Tab until `name` has focus, checking that every stop on the way has a name and that
// focus never rests on the page's body but where the document wraps round. `within` (a CSS
// selector), when given, holds every stop.
async function tabTo(page, name, { within, key = 'Tab' } = {}) {
  for (let press = 0; press < 40; press += 1) {
    await page.keyboard.press(key);
    const now = await focused(page);
    if (now.key === name) return;
    if (now.body) {
      assert.equal(within, undefined, `Tab left ${within} for the page's body`);
      continue;
    }
    assert.ok(now.named, `a focusable element without a name: ${now.key}`);
    if (within) {
      const inside = await page.evaluate((selector) => document.activeElement.closest(selector) !== null, within);
      assert.ok(inside, `Tab left ${within} for ${now.key}`);
    }
  }
  assert.fail(`Tab never reached ${name}`);
}

async function expectFocus(page, name) {
  await page.waitForFunction((wanted) => {
    const element = document.activeElement;
    return (element?.dataset.name ?? element?.getAttribute('aria-label')) === wanted;
  }, name);
}

for (const [width, height] of [[390, 844], [1366, 768]]) {
  test(`a first run and the remote by keyboard alone at ${width}×${height}`, { timeout: 120000 }, async (t) => {
    const { page } = await openRemote(t, { beforeOpen: (p) => p.setViewportSize({ width, height }) });
    await waitForScene(page, 'test');
    await tabTo(page, 'testIrPowerBtn');
    await page.keyboard.press('Enter');
    await object(page, 'isRemoteWorkingPopUp').waitFor({ state: 'visible' });
    // Tab goes round the popup's answers only, either way.
    await tabTo(page, 'yesBtn', { within: '[data-name="isRemoteWorkingPopUp"]' });
    await tabTo(page, 'noBtn', { within: '[data-name="isRemoteWorkingPopUp"]', key: 'Shift+Tab' });
    await tabTo(page, 'yesBtn', { within: '[data-name="isRemoteWorkingPopUp"]' });
    await page.keyboard.press('Space');
    await waitForScene(page, 'model');
    // The popup closed with its screen: focus is on the new screen's first key.
    await expectFocus(page, 'modelButton1');
    await page.keyboard.press('Enter');
    await waitForScene(page, 'main');
    await object(page, 'unlockRemotePopUp').waitFor({ state: 'visible' });
    await object(page, 'closeUnlockPopUpBtn').waitFor({ state: 'visible' });
    await tabTo(page, 'closeUnlockPopUpBtn', { within: '[data-name="unlockRemotePopUp"]' });
    await page.keyboard.press('Enter');
    await object(page, 'unlockRemotePopUp').waitFor({ state: 'hidden' });
    await expectFocus(page, 'settingBtn');

    // The settings sheet opens on Space and closes on Escape, focus back on ⚙.
    await page.keyboard.press('Space');
    await object(page, 'hapticBtn').waitFor({ state: 'visible' });
    await tabTo(page, 'rateUsBtn', { within: '[data-name="settingPanel"]' });
    await page.keyboard.press('Escape');
    await object(page, 'settingPanel').waitFor({ state: 'hidden' });
    await expectFocus(page, 'settingBtn');

    // A key of the remote, by Tab and Enter: its signal goes out.
    await tabTo(page, 'volume_up');
    const sent = page.waitForRequest((request) => request.url().endsWith('/api/click') && request.postDataJSON().object === 'volume_up');
    await page.keyboard.press('Enter');
    await sent;

    // Back to the start screen, and the exit dialog opens on the answer that stays.
    await page.keyboard.press('Escape');
    await waitForScene(page, 'model');
    await page.keyboard.press('Escape');
    await waitForScene(page, 'app_start');
    await page.keyboard.press('Escape');
    await object(page, 'exitDialog').waitFor({ state: 'visible' });
    await expectFocus(page, 'noBtn');
    await page.keyboard.press('Enter');
    await object(page, 'exitDialog').waitFor({ state: 'hidden' });
    assert.equal((await focused(page)).body, false, 'focus is on the screen, not the page');
  });
}
