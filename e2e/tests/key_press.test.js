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

// Holds the next POST /api/click until the test answers it. Once the route is in place:
// { request }, a promise of the held route, which fails naming `what` when no click comes.
async function holdNextClick(page, what) {
  let held;
  const request = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${what}: no click was sent within 10 s`)), 10000);
    held = (route) => {
      clearTimeout(timer);
      resolve(route);
    };
  });
  await page.route('**/api/click', (route) => held(route), { times: 1 });
  return { request };
}

// Whether the key looks pressed: its class, and the look that app.css gives a pressed key.
const looksPressed = (key) =>
  key.evaluate((element) => element.classList.contains('pressed') && getComputedStyle(element).transform !== 'none');
const waitUntilReleased = async (page, key) =>
  page.waitForFunction((element) => !element.classList.contains('pressed'), await key.elementHandle());

// The main screen with nothing over it, and its power key.
async function powerKeyOnMain(t) {
  const { page } = await openRemote(t);
  await walkToMain(page);
  await object(page, 'closeUnlockPopUpBtn').click();
  await object(page, 'unlockRemotePopUp').waitFor({ state: 'hidden' });
  return { page, power: object(page, 'powerBtn') };
}

test('a key looks pressed from the moment it goes down until its press is answered, whatever presses it', { timeout: 120000 }, async (t) => {
  const { page, power } = await powerKeyOnMain(t);
  const box = await power.boundingBox();
  const ways = [
    // The request goes when the button comes up.
    { by: 'the mouse', down: () => page.mouse.down(), up: () => page.mouse.up(), before: () => page.mouse.move(box.x + box.width / 2, box.y + box.height / 2) },
    // The desktop key and Enter press at once; Space when it comes up.
    { by: 'the desktop key P', down: () => page.keyboard.down('p'), up: () => page.keyboard.up('p') },
    { by: 'Enter on the focused key', down: () => page.keyboard.down('Enter'), up: () => page.keyboard.up('Enter'), before: () => power.focus() },
    { by: 'Space on the focused key', down: () => page.keyboard.down(' '), up: () => page.keyboard.up(' '), before: () => power.focus() },
  ];
  let sent = 0;
  for (const way of ways) {
    if (way.before) await way.before();
    const click = await holdNextClick(page, way.by);
    await way.down();
    assert.ok(await looksPressed(power), `${way.by}: pressed as it goes down`);
    await way.up();
    const route = await click.request;
    assert.ok(await looksPressed(power), `${way.by}: still pressed, its press not answered yet`);
    await route.continue();
    await waitUntilReleased(page, power);
    sent += 1;
    await page.locator('#monitor-list .signal').nth(sent - 1).waitFor();
  }
  assert.equal(await page.locator('#monitor-list .signal').count(), ways.length, 'each press went out once');
});

test('a refused press loses its pressed look at once, though the key is still down, and says why', { timeout: 120000 }, async (t) => {
  const { page, power } = await powerKeyOnMain(t);
  const failure = page.locator('#failure');

  // Answered and taken, the key held down keeps its look until it comes up.
  const taken = await holdNextClick(page, 'taken');
  await page.keyboard.down('p');
  await (await taken.request).continue();
  await page.locator('#monitor-list .signal').first().waitFor();
  assert.ok(await looksPressed(power), 'held down after its answer');
  await page.keyboard.up('p');
  await waitUntilReleased(page, power);

  const refusals = [
    { status: 500, body: { error: 'the click on "powerBtn" failed: database or disk is full', reason: 'database or disk is full' }, says: 'Your setting could not be saved: database or disk is full' },
    // Refused as out of reach: nothing for the person to do, the page carries on.
    { status: 409, body: { error: '"powerBtn" is covered by "exitDialog"' }, says: null },
  ];
  for (const { status, body, says } of refusals) {
    const refused = await holdNextClick(page, status);
    await page.keyboard.down('p');
    assert.ok(await looksPressed(power), `${status}: pressed as it goes down`);
    await (await refused.request).fulfill({ status, contentType: 'application/json', body: JSON.stringify(body) });
    // Undone while the key is still down.
    await waitUntilReleased(page, power);
    await page.keyboard.up('p');
    if (says) {
      await failure.waitFor({ state: 'visible' });
      assert.equal(await failure.locator('#failure-text').textContent(), says);
      await failure.locator('#failure-close').click();
    } else {
      assert.equal(await failure.isVisible(), false, `${status}: no failure shown`);
    }
  }
});
