import { test } from 'node:test';
import assert from 'node:assert/strict';

import { screenshot } from '../support/browser.js';
import { object, waitForScene, walkToMain } from '../support/remote.js';
import { openRemote } from '../support/session.js';
import { waitForExit } from '../support/tvremote.js';

test("the exit dialog's yes ends the app with status 0", { timeout: 120000 }, async (t) => {
  const { app, page } = await openRemote(t);
  await walkToMain(page);
  await page.keyboard.press('Escape');
  await waitForScene(page, 'model');
  await page.keyboard.press('Escape');
  await waitForScene(page, 'app_start');
  await screenshot(page, 'app-start');

  await page.keyboard.press('Escape');
  await object(page, 'exitDialog').waitFor({ state: 'visible' });
  await screenshot(page, 'exit-dialog');
  await object(page, 'noBtn').click();
  await object(page, 'exitDialog').waitFor({ state: 'hidden' });

  await page.keyboard.press('Escape');
  await object(page, 'yesBtn').click();
  // The page is told before the process goes.
  await page.locator('#phone.ended').waitFor();
  await page.locator('#notice', { hasText: 'tvremote is not running' }).waitFor();
  await page.locator('#connection[data-state="offline"]').waitFor();
  await screenshot(page, 'quit');
  assert.deepEqual(await waitForExit(app), { code: 0, signal: null });
});
