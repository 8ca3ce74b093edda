import { test } from 'node:test';
import assert from 'node:assert/strict';

import { openBrowser, screenshot } from '../support/browser.js';
import { expectText, waitForScene, walkToMain } from '../support/remote.js';
import { makeWorkDir, startApp } from '../support/tvremote.js';

test('a restart lands on the start screen with the stored remote', { timeout: 120000 }, async (t) => {
  const work = await makeWorkDir();
  t.after(() => work.remove());
  const browser = await openBrowser();
  t.after(() => browser.close());
  const { page } = browser;

  const first = await startApp(work);
  await page.goto(first.url);
  await walkToMain(page, { remote: 3 });
  assert.deepEqual(await first.stop(), { code: 0, signal: null }, 'SIGTERM ends it cleanly');
  await page.locator('#connection[data-state="offline"]').waitFor();

  const second = await startApp(work, { port: first.port });
  t.after(() => second.stop());
  // The open page waits for the new address; once it has been opened, the page is back.
  await page.locator('#connection[data-state="locked"]').waitFor();
  const other = await browser.context.newPage();
  await other.goto(second.url);
  await waitForScene(other, 'app_start');
  await expectText(other, 'remoteNumber', '3');
  await other.close();

  await waitForScene(page, 'app_start');
  await page.locator('#connection[data-state="connected"]').waitFor();
  await expectText(page, 'remoteNumber', '3');
  await screenshot(page, 'restart-app-start');
});
