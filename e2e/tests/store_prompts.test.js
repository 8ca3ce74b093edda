import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';

import { screenshot } from '../support/browser.js';
import { object, waitForScene, waitForToast, walkToMain } from '../support/remote.js';
import { openRemote } from '../support/session.js';

const run = promisify(execFile);

// An integer of the app's store file, read beside the running app (the store is in WAL mode).
async function storedInt(work, key) {
  const file = path.join(work.dataDir, 'store.sqlite3');
  const { stdout } = await run('sqlite3', ['-readonly', file,
    `SELECT value FROM entries WHERE key = '${key}'`]);
  return stdout.trim() === '' ? null : Number(stdout.trim());
}

async function waitForStoredInt(work, key, expected, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  let value = await storedInt(work, key);
  while (value !== expected && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    value = await storedInt(work, key);
  }
  return value;
}

const hasSqlite = await run('sqlite3', ['-version']).then(() => true, () => false);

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

  if (!hasSqlite) {
    t.skip('sqlite3 is not installed (scripts/deps --test installs it): the stored count is not read');
    return;
  }
  assert.equal(await waitForStoredInt(work, 'InAppReviewShown', 1), 1);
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
