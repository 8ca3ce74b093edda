import { test } from 'node:test';
import assert from 'node:assert/strict';

import { screenshot } from '../support/browser.js';
import { object, unlockMorePad, waitForScene, walkToMain } from '../support/remote.js';
import { openRemote } from '../support/session.js';

test('the back key closes panels in order, then leaves the remote', { timeout: 120000 }, async (t) => {
  const { page } = await openRemote(t);
  await walkToMain(page);
  await unlockMorePad(page);

  await object(page, 'numberBtn').click();
  await object(page, 'number5').waitFor({ state: 'visible' });
  await screenshot(page, 'number-pad');
  // The panel lies over the remote; opening the more pad needs it out of the way first.
  await page.keyboard.press('Escape');
  await object(page, 'numberPanel').waitFor({ state: 'hidden' });

  await object(page, 'moreBtn').click();
  await object(page, 'GUIDE').waitFor({ state: 'visible' });
  await screenshot(page, 'more-pad');
  await page.locator('#back').click();
  await object(page, 'morePanel').waitFor({ state: 'hidden' });
  assert.equal(await page.locator('#screen').getAttribute('data-scene'), 'main');

  await page.keyboard.press('Escape');
  await waitForScene(page, 'model');
  await page.locator('#back').click();
  await waitForScene(page, 'app_start');
});

// Headless chromium never hides a page by itself, so the page is told it was hidden.
async function setVisibility(page, state) {
  await page.evaluate((visibility) => {
    Object.defineProperty(document, 'visibilityState', { value: visibility, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
}

test('hiding the page pauses the app and showing it resumes', { timeout: 60000 }, async (t) => {
  const { page } = await openRemote(t);
  await waitForScene(page, 'test');

  for (const [visibility, paused] of [['hidden', true], ['visible', false]]) {
    const [response] = await Promise.all([
      page.waitForResponse('**/api/pause'),
      setVisibility(page, visibility),
    ]);
    assert.deepEqual(response.request().postDataJSON(), { paused }, visibility);
    assert.equal(response.status(), 200, visibility);
  }
});
