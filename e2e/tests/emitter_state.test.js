// Beside the phone, the emitter's state as the server tells it: a first run without a
// transmitter says so and how to fix it, and each press still shows in the monitor.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { object, walkToMain } from '../support/remote.js';
import { openRemote } from '../support/session.js';

test('without an emitter the page says so, with the fix, and lists each press as not sent', { timeout: 120000 }, async (t) => {
  const { page } = await openRemote(t, { ir: 'none' });
  const notice = page.locator('#emitter-state');
  await notice.waitFor();
  assert.equal(await page.locator('#emitter-name').textContent(), 'none');
  assert.equal(await page.locator('#emitter-can-send').textContent(), 'cannot send');
  assert.match(await page.locator('#emitter-fix').textContent(), /connect an IR transmitter .*--ir capture:FILE/s);

  await walkToMain(page);
  await object(page, 'closeUnlockPopUpBtn').click();
  await object(page, 'powerBtn').click();
  const entry = page.locator('#monitor-list .signal').first();
  await page.waitForFunction(() => document.querySelector('#monitor-list .signal .signal-keys')?.textContent.includes('CMD_TV_POWER'));
  assert.match(await entry.locator('.signal-state').textContent(), /^not sent: IR emitter: there is none/);
  assert.equal(await entry.getAttribute('data-state'), 'failed');
});

test('an emitter that can send is named, with no fix', { timeout: 60000 }, async (t) => {
  const { work, page } = await openRemote(t);
  await page.locator('#emitter-state').waitFor();
  assert.equal(await page.locator('#emitter-name').textContent(), `capture ${work.captureFile}`);
  assert.equal(await page.locator('#emitter-can-send').textContent(), 'can send');
  assert.equal(await page.locator('#emitter-fix').isVisible(), false);
});
