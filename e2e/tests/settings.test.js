import { test } from 'node:test';
import assert from 'node:assert/strict';

import { screenshot } from '../support/browser.js';
import { object, walkToMain } from '../support/remote.js';
import { openRemote } from '../support/session.js';

test('the settings toggle switches vibration off and on', { timeout: 120000 }, async (t) => {
  // Counts the page's calls of the browser's vibration.
  const countVibrations = (page) =>
    page.addInitScript(() => {
      window.vibrations = 0;
      navigator.vibrate = () => {
        window.vibrations += 1;
        return true;
      };
    });
  const { page } = await openRemote(t, { beforeOpen: countVibrations });
  await walkToMain(page);
  await object(page, 'closeUnlockPopUpBtn').click();

  await object(page, 'settingBtn').click();
  const haptic = object(page, 'hapticBtn');
  await haptic.waitFor({ state: 'visible' });
  assert.equal(await haptic.evaluate((e) => e.classList.contains('highlight')), true, 'on by default');
  await screenshot(page, 'settings');

  await haptic.click();
  await page.waitForFunction(() => !document.querySelector('[data-name="hapticBtn"]').classList.contains('highlight'));
  assert.equal(await page.evaluate(() => window.vibrations), 0, 'switching off does not vibrate');

  await haptic.click();
  await page.waitForFunction(() => document.querySelector('[data-name="hapticBtn"]').classList.contains('highlight'));
  await page.waitForFunction(() => window.vibrations === 1);

  // A tap on the panel beside its keys closes it.
  await object(page, 'settingPanel').click({ position: { x: 20, y: 20 } });
  await object(page, 'settingPanel').waitFor({ state: 'hidden' });
});
