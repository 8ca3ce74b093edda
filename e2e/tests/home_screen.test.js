import { test } from 'node:test';
import assert from 'node:assert/strict';

import { screenshot } from '../support/browser.js';
import { object, walkToMain } from '../support/remote.js';
import { openRemote } from '../support/session.js';

test('the page can be added to the home screen as an app', { timeout: 120000 }, async (t) => {
  const { page } = await openRemote(t);
  await page.locator('#screen[data-scene]').waitFor();

  // Chromium itself fetches and parses the manifest.
  const cdp = await page.context().newCDPSession(page);
  const { url, errors, data } = await cdp.send('Page.getAppManifest');
  assert.equal(new URL(url).pathname, '/manifest.webmanifest');
  assert.deepEqual(errors, []);
  const manifest = JSON.parse(data);
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.name, 'TV Remote');
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);

  const served = await page.evaluate(async (address) => {
    const answer = await fetch(address);
    return { status: answer.status, type: answer.headers.get('content-type') };
  }, url);
  assert.deepEqual(served, { status: 200, type: 'application/manifest+json' });
  // Every icon is there, with an image type.
  for (const icon of manifest.icons) {
    const type = await page.evaluate(async (address) => {
      const answer = await fetch(address);
      return answer.ok ? answer.headers.get('content-type') : `HTTP ${answer.status}`;
    }, new URL(icon.src, url).href);
    assert.equal(type, icon.type, icon.src);
  }
  assert.equal(await page.locator('meta[name="theme-color"]').getAttribute('content'), manifest.theme_color);

  // Keys neither select text nor wait for a double-tap zoom.
  await walkToMain(page);
  const style = await object(page, 'volume_up').evaluate((key) => {
    const computed = getComputedStyle(key);
    return { select: computed.userSelect, touch: computed.touchAction };
  });
  assert.deepEqual(style, { select: 'none', touch: 'manipulation' });
});

test('a tap whose change could not be stored says why', { timeout: 120000 }, async (t) => {
  const { page } = await openRemote(t);
  await walkToMain(page);
  await object(page, 'closeUnlockPopUpBtn').click();
  await object(page, 'settingBtn').click();
  // The store's failure, as the server reports it.
  await page.route('**/api/click', (route) =>
    route.fulfill({ status: 500, contentType: 'application/json', body: '{"error":"the click on \\"hapticBtn\\" failed: database or disk is full","reason":"database or disk is full"}' }),
  );
  await object(page, 'hapticBtn').click();
  const failure = page.locator('#failure');
  await failure.waitFor({ state: 'visible' });
  assert.equal(await failure.locator('#failure-text').textContent(), 'Your setting could not be saved: database or disk is full');
  await screenshot(page, 'failure');
  await failure.locator('#failure-close').click();
  await failure.waitFor({ state: 'hidden' });
});
