import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { screenshot } from '../support/browser.js';
import { object, waitForScene, waitForToast, walkToMain } from '../support/remote.js';
import { openRemote } from '../support/session.js';
import { tvremoteBinary } from '../support/tvremote.js';

const run = promisify(execFile);

// The stored settings as `tvremote prefs` lists them beside the running app.
async function listedPrefs(work) {
  const { stdout } = await run(tvremoteBinary(), ['prefs', '--data-dir', work.dataDir]);
  return stdout;
}

// Polls `tvremote prefs` until it lists `line`, or for `timeoutMs`; the last listing.
async function waitForListedLine(work, line, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  let listed = await listedPrefs(work);
  while (!listed.split('\n').includes(line) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    listed = await listedPrefs(work);
  }
  return listed;
}

test('Rate us shows the store review prompt; closing it counts one shown prompt', { timeout: 120000 }, async (t) => {
  const config = '[InAppReviewMy]\nstartAtStart = false\n[sim.review]\nlatency_ms = 100\n[sim.update]\nlatency_ms = 60000\n';
  const { work, page } = await openRemote(t, { config, store: true });
  await walkToMain(page);
  await object(page, 'closeUnlockPopUpBtn').click();
  await object(page, 'settingBtn').click();
  await object(page, 'rateUsBtn').click();

  const prompt = page.locator('#store-layer .store-prompt[data-flow="review"]');
  await prompt.waitFor();
  await screenshot(page, 'store-review');
  await prompt.locator('.store-close').click();
  await prompt.waitFor({ state: 'detached' });
  await waitForScene(page, 'main');

  const shownOnce = 'InAppReviewShown\t1';
  const listed = await waitForListedLine(work, shownOnce);
  assert.ok(listed.split('\n').includes(shownOnce), `tvremote prefs listed:\n${listed}`);
});

test('an available update shows the store update flow at start until closed', { timeout: 120000 }, async (t) => {
  const config = '[InAppReviewMy]\nstartAtStart = false\n[sim.update]\navailability = 2\nlatency_ms = 0\n';
  const { page } = await openRemote(t, { config, store: true });
  await waitForToast(page, 'UpdateAvailable');
  const flow = page.locator('#store-layer .store-prompt[data-flow="update"]');
  await flow.waitFor();
  assert.match(await flow.textContent(), /Asset packs are kept/);
  await screenshot(page, 'store-update');
  await flow.locator('.store-close').click();
  await flow.waitFor({ state: 'detached' });
  await waitForScene(page, 'test');
});
