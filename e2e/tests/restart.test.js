import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';

import { openBrowser, screenshot } from '../support/browser.js';
import { expectText, waitForScene, walkToMain } from '../support/remote.js';
import { makeWorkDir, startApp, tokenOf, tvremoteBinary } from '../support/tvremote.js';

const notRunning = page => page.locator('#notice', { hasText: 'tvremote is not running' });

function newToken(work) {
  return new Promise((resolve, reject) => {
    const child = spawn(tvremoteBinary(), ['token', '--new', '--data-dir', work.dataDir], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
    });
    child.on('exit', (code) => (code === 0 ? resolve(out) : reject(new Error(`tvremote token --new exited ${code}`))));
  });
}

// The browser's cookies and the page's own storage, as a foreign server on another port would
// see them: no cookie may carry the token.
async function assertNoTokenInCookies(browser, token) {
  const cookies = await browser.context.cookies();
  assert.deepEqual(cookies.filter((cookie) => cookie.value.includes(token)), []);
  assert.equal(await browser.page.evaluate(() => document.cookie), '');
}

// A data directory, a browser and a first app on it, each gone after the test.
async function startWithBrowser(t) {
  const work = await makeWorkDir();
  t.after(() => work.remove());
  const browser = await openBrowser();
  t.after(() => browser.close());
  const first = await startApp(work);
  t.after(() => first.stop());
  return { work, browser, page: browser.page, first };
}

test('a stopped app is told within 2 s and a restarted one found again, by the open page and by a home-screen launch', { timeout: 120000 }, async (t) => {
  const { work, browser, page, first } = await startWithBrowser(t);
  const token = tokenOf(first.url);
  await page.goto(first.url);
  await walkToMain(page, { remote: 3 });
  assert.ok(!page.url().includes('token'), `the token leaves the address bar: ${page.url()}`);
  assert.deepEqual(await first.stop(), { code: 0, signal: null }, 'SIGTERM ends it cleanly');
  await notRunning(page).waitFor({ timeout: 2000 });
  await page.locator('#connection[data-state="offline"]').waitFor();
  await screenshot(page, 'restart-not-running');

  const second = await startApp(work, { port: first.port });
  t.after(() => second.stop());
  assert.equal(second.url, first.url, 'the same address, token included');
  // The open page carries on by itself.
  await waitForScene(page, 'app_start');
  await page.locator('#connection[data-state="connected"]').waitFor();
  await notRunning(page).waitFor({ state: 'hidden' });
  await expectText(page, 'remoteNumber', '3');

  // A home-screen icon opens the manifest's start address, which has no token.
  const launched = await browser.context.newPage();
  await launched.goto(`http://127.0.0.1:${second.port}/`);
  await waitForScene(launched, 'app_start');
  await expectText(launched, 'remoteNumber', '3');
  await launched.close();
  await assertNoTokenInCookies(browser, token);
  await screenshot(page, 'restart-app-start');
});

test('after tvremote token --new a page says which address to open, and comes back once it is opened', { timeout: 120000 }, async (t) => {
  const { work, browser, page, first } = await startWithBrowser(t);
  await page.goto(first.url);
  await waitForScene(page, 'test');
  await first.stop();
  assert.match(await newToken(work), /open the address it prints at its next start/);

  const second = await startApp(work, { port: first.port });
  t.after(() => second.stop());
  assert.notEqual(second.url, first.url);
  await page.locator('#connection[data-state="locked"]').waitFor();
  const notice = await page.locator('#notice').textContent();
  assert.ok(notice.includes(`http://127.0.0.1:${second.port}/#token=`), notice);
  assert.ok(!notice.includes(tokenOf(second.url)), 'the page never knew the new token');

  const other = await browser.context.newPage();
  await other.goto(second.url);
  await waitForScene(other, 'test');
  await other.close();
  // The other tab's token reaches this page through the origin's storage.
  await page.locator('#connection[data-state="connected"]').waitFor();
  await waitForScene(page, 'test');

  // A page opened without any token says in words where to go.
  const fresh = await openBrowser();
  t.after(() => fresh.close());
  await fresh.page.goto(`http://127.0.0.1:${second.port}/`);
  await fresh.page.locator('#connection[data-state="locked"]').waitFor();
  assert.match(await fresh.page.locator('#notice').textContent(), /Open the address tvremote printed when it started: http:\/\/127\.0\.0\.1:\d+\/#token=…/);

  // An old bookmark, with the token in the query, still works, and loses it from the address.
  await fresh.page.goto(`http://127.0.0.1:${second.port}/?token=${tokenOf(second.url)}`);
  await fresh.page.locator('#connection[data-state="connected"]').waitFor();
  assert.ok(!fresh.page.url().includes('token'), fresh.page.url());
});
