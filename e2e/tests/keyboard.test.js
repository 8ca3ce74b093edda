import { test } from 'node:test';
import assert from 'node:assert/strict';

import { object, walkToMain } from '../support/remote.js';
import { openRemote } from '../support/session.js';
import { referenceCapture, waitForCapture } from '../support/tvremote.js';

// The objects the page clicks, in order.
function recordClicks(page) {
  const clicks = [];
  page.on('request', (request) => {
    if (request.method() === 'POST' && new URL(request.url()).pathname === '/api/click') {
      clicks.push(JSON.parse(request.postData()).object);
    }
  });
  return clicks;
}

test('the keyboard presses volume up and its code goes out', { timeout: 120000 }, async (t) => {
  const { work, page } = await openRemote(t);
  await walkToMain(page, { model: 2 });
  await object(page, 'closeUnlockPopUpBtn').click();
  await object(page, 'unlockRemotePopUp').waitFor({ state: 'hidden' });

  const expected = await referenceCapture('CMD_TV_VOLUME_UP', 2);
  await page.keyboard.press('+');
  assert.deepEqual(await waitForCapture(work.captureFile, expected.length), expected);
});

test('a key goes out only when a tap could reach its object', { timeout: 120000 }, async (t) => {
  const { page } = await openRemote(t);
  const clicks = recordClicks(page);
  await walkToMain(page);
  clicks.length = 0;

  // The unlock popup lies over the remote.
  await page.keyboard.press('PageUp');
  await object(page, 'closeUnlockPopUpBtn').click();
  await object(page, 'unlockRemotePopUp').waitFor({ state: 'hidden' });
  // Focus went back to the screen's first key, which would take Enter itself; with nothing
  // focused Enter is OK.
  await page.evaluate(() => document.activeElement.blur());

  // Every key of the remote body, and the ones held back: a modifier, a closed number pad.
  const presses = [
    ['ArrowUp', 'cursor_up'], ['ArrowDown', 'cursor_down'], ['ArrowLeft', 'cursor_left'],
    ['ArrowRight', 'cursor_right'], ['Enter', 'ok_btn'], ['+', 'volume_up'], ['-', 'volume_down'],
    ['PageUp', 'channel_up'], ['PageDown', 'channel_down'], ['m', 'muteBtn'], ['P', 'powerBtn'],
    ['Control+m', null], ['Alt+p', null], ['5', null],
  ];
  for (const [key] of presses) await page.keyboard.press(key);

  // With the number pad open its digits go out, and the keys under it do not.
  await object(page, 'numberBtn').click();
  await object(page, 'number5').waitFor({ state: 'visible' });
  await page.keyboard.press('5');
  await page.keyboard.press('+');
  await page.keyboard.press('0');
  const wanted = [
    'closeUnlockPopUpBtn',
    ...presses.map(([, name]) => name).filter(Boolean),
    'numberBtn',
    'number5',
    'number0',
  ];
  // The requests are seen in the order they went: a press that should have done nothing
  // shows up before the last one that went out.
  const giveUp = Date.now() + 10000;
  while (clicks.length < wanted.length && Date.now() < giveUp) await new Promise((resolve) => setTimeout(resolve, 20));
  assert.deepEqual(clicks, wanted);
});
