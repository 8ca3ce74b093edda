import { test } from 'node:test';
import assert from 'node:assert/strict';

import { screenshot } from '../support/browser.js';
import { object, toastTexts, waitForToast, walkToMain } from '../support/remote.js';
import { openRemote } from '../support/session.js';
import { referenceCapture, waitForCapture } from '../support/tvremote.js';

test('a key press writes its code to the capture file', { timeout: 120000 }, async (t) => {
  const { work, page } = await openRemote(t);
  await walkToMain(page, { model: 2 });
  await object(page, 'closeUnlockPopUpBtn').click();

  const expected = await referenceCapture('CMD_TV_VOLUME_UP', 2);
  assert.ok(expected.length > 10, 'the reference capture holds a signal');
  await object(page, 'volume_up').click();
  assert.deepEqual(await waitForCapture(work.captureFile, expected.length), expected);
  assert.deepEqual(await toastTexts(page), [], 'a sent code shows no toast');
});

test('a key press with no emitter shows the failure toast', { timeout: 120000 }, async (t) => {
  const { page } = await openRemote(t, { ir: 'none' });
  await walkToMain(page);
  await object(page, 'closeUnlockPopUpBtn').click();

  await object(page, 'powerBtn').click();
  await waitForToast(page, 'IR Sensor NOT AVAILABLE ');
  await screenshot(page, 'main-toast');
});
