import { test } from 'node:test';
import assert from 'node:assert/strict';

import { screenshot } from '../support/browser.js';
import { expectText, object, waitForScene, waitForToast } from '../support/remote.js';
import { openRemote } from '../support/session.js';

test('a new user goes from the loading screen to the remote', { timeout: 120000 }, async (t) => {
  // The page reads the state once; after that every snapshot comes with its event.
  const stateReads = [];
  const countStateReads = (page) =>
    page.on('request', (request) => {
      if (new URL(request.url()).pathname === '/api/state') stateReads.push(request.url());
    });
  // A slow bar, so the loading screen is still there when the page first looks.
  const { page } = await openRemote(t, {
    config: '[LoadingScriptMy]\nloadingSpeed = 0.25\n',
    beforeOpen: countStateReads,
  });
  assert.ok(!page.url().includes('token'), `the token leaves the address bar: ${page.url()}`);
  await waitForScene(page, 'loading');
  await expectText(page, 'title', 'TV Remote');
  await page.waitForFunction(() => {
    const fill = document.querySelector('[data-name="loadingSlider"] .slider-fill');
    return fill && parseFloat(fill.style.width) > 10;
  });
  await screenshot(page, 'loading');

  await waitForScene(page, 'test');
  await expectText(page, 'remoteCountText', '1/71');
  const counter = object(page, 'remoteCountText');
  assert.equal(
    await counter.locator('span').first().evaluate((e) => getComputedStyle(e).color),
    'rgb(0, 150, 136)',
    'the counter keeps its colour markup',
  );
  await object(page, 'nextBtn').click();
  await expectText(page, 'remoteCountText', '2/71');
  await screenshot(page, 'test');

  await object(page, 'testIrPowerBtn').click();
  await object(page, 'isRemoteWorkingPopUp').waitFor({ state: 'visible' });
  await screenshot(page, 'test-popup');
  await object(page, 'yesBtn').click();

  await waitForScene(page, 'model');
  await expectText(page, 'remoteNumber', 'Remote 2');
  await screenshot(page, 'model');
  await object(page, 'modelButton1').click();
  await waitForToast(page, 'Remote 2 Model 1 Selected ');

  await waitForScene(page, 'main');
  await expectText(page, 'remoteNumber', 'Remote 2');
  await object(page, 'unlockRemotePopUp').waitFor({ state: 'visible' });
  assert.equal(await object(page, 'moreBtn').isVisible(), false, 'the more pad starts locked');
  await screenshot(page, 'main-unlock-popup');
  await object(page, 'closeUnlockPopUpBtn').click();
  await object(page, 'unlockRemotePopUp').waitFor({ state: 'hidden' });
  await screenshot(page, 'main');
  assert.equal(stateReads.length, 0, 'the event stream brings every state, the first one included');
});
