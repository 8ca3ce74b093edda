import { test } from 'node:test';
import assert from 'node:assert/strict';

import { object, walkToMain } from '../support/remote.js';
import { openRemote } from '../support/session.js';
import { referenceDecode, sendKeys } from '../support/tvremote.js';

const entry = (page, key) => page.locator('#monitor-list .signal').filter({ hasText: key }).first();

test('a key press appears in the IR monitor with its decode and waveform', { timeout: 120000 }, async (t) => {
  const { page } = await openRemote(t);
  await walkToMain(page, { model: 2 });
  await object(page, 'closeUnlockPopUpBtn').click();
  // Remote 1's test sends nothing: the key below is the first signal.
  const signals = page.locator('#monitor-list .signal');
  assert.equal(await signals.count(), 0);

  await object(page, 'volume_up').click();
  const shown = entry(page, 'CMD_TV_VOLUME_UP · model 2');
  await shown.waitFor();
  const { carrierHz, frame } = await referenceDecode('CMD_TV_VOLUME_UP', 2);
  const decode = await shown.locator('.signal-decode').textContent();
  assert.match(decode, new RegExp(`^${frame} · ${(carrierHz / 1000).toFixed(1)} kHz · \\d+\\.\\d ms$`));
  assert.equal(await shown.getAttribute('data-state'), 'sent');
  assert.equal(await shown.locator('.signal-state').textContent(), 'sent');

  // The envelope: one rectangle a mark, the once part apart from the repeat part (a Samsung
  // frame is all repeat).
  const wave = shown.locator('svg.signal-wave');
  const marks = async (part) => ((await wave.locator(`path.wave-${part}`).getAttribute('d')) ?? '').split('z').length - 1;
  assert.deepEqual([await marks('once'), await marks('repeat')], [0, 34]);
  assert.ok((await wave.locator('.wave-scale tspan').count()) >= 3, 'a time scale');

  // Ctrl with the wheel zooms in about the pointer; a double click shows the whole signal again.
  const full = Number(await wave.getAttribute('data-to'));
  await wave.scrollIntoViewIfNeeded();
  await wave.hover();
  await page.keyboard.down('Control');
  await page.mouse.wheel(0, -600);
  await page.keyboard.up('Control');
  await wave.evaluate(
    (element, whole) =>
      new Promise((resolve) => {
        const check = () => (Number(element.dataset.to) - Number(element.dataset.from) < whole / 2 ? resolve() : requestAnimationFrame(check));
        check();
      }),
    full,
  );
  await wave.dblclick();
  assert.equal(Number(await wave.getAttribute('data-to')), full);

  // Dragging across the waveform zooms to the stretch dragged over; a click alone does not.
  const box = await wave.boundingBox();
  const y = box.y + box.height / 2;
  const drag = async (fromFraction, toFraction) => {
    await page.mouse.move(box.x + box.width * fromFraction, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * ((fromFraction + toFraction) / 2), y);
    await page.mouse.move(box.x + box.width * toFraction, y);
    await page.mouse.up();
  };
  const shownSpan = async () => [Number(await wave.getAttribute('data-from')), Number(await wave.getAttribute('data-to'))];
  await wave.click({ position: { x: box.width / 2, y: box.height / 2 } });
  assert.deepEqual(await shownSpan(), [0, full]);
  // Right to left, as a person may drag.
  await drag(0.5, 0.25);
  const [from, to] = await shownSpan();
  const near = (value, expected) => Math.abs(value - expected) <= full * 0.01;
  assert.ok(near(from, full * 0.25) && near(to, full * 0.5), `zoomed to ${from}–${to} of ${full} ms`);
  assert.equal(await wave.locator('.wave-selection').evaluate((element) => element.style.display), 'none');
  await wave.dblclick();
  assert.deepEqual(await shownSpan(), [0, full]);

  // A page opened later gets the kept records first.
  await page.reload();
  await entry(page, 'CMD_TV_VOLUME_UP · model 2').waitFor();
  assert.equal(await signals.count(), 1);
});

test('on a desktop the list scrolls inside its panel beside the phone, and the wheel scrolls it', { timeout: 120000 }, async (t) => {
  const { app, page } = await openRemote(t);
  await page.setViewportSize({ width: 1280, height: 900 });
  await walkToMain(page);
  await object(page, 'closeUnlockPopUpBtn').click();
  await sendKeys(app, 'CMD_TV_POWER_TOGGLE', 40);
  const signals = page.locator('#monitor-list .signal');
  await page.waitForFunction(() => document.querySelectorAll('#monitor-list .signal').length === 40);

  const layout = await page.evaluate(() => {
    const box = (selector) => document.querySelector(selector).getBoundingClientRect();
    const [list, panel, phone] = [box('#monitor-list'), box('#monitor'), box('#phone')];
    return {
      pageHeight: document.scrollingElement.scrollHeight,
      viewHeight: innerHeight,
      listInPanel: list.top >= panel.top && list.bottom <= panel.bottom,
      besidePhone: panel.left >= phone.right && panel.top < phone.bottom,
      listScrolls: document.getElementById('monitor-list').scrollHeight > list.height,
    };
  });
  assert.ok(layout.pageHeight <= layout.viewHeight, `the page is ${layout.pageHeight} px tall in a ${layout.viewHeight} px window`);
  assert.deepEqual(
    { listInPanel: layout.listInPanel, besidePhone: layout.besidePhone, listScrolls: layout.listScrolls },
    { listInPanel: true, besidePhone: true, listScrolls: true },
  );

  // The list that scrolls is a stop of Tab after the monitor's summary, with a name.
  await page.locator('#monitor > summary').focus();
  await page.keyboard.press('Tab');
  assert.deepEqual(
    await page.evaluate(() => [document.activeElement.id, document.activeElement.getAttribute('aria-label')]),
    ['monitor-list', 'Signals, newest first'],
  );

  // A plain wheel over a waveform scrolls the list and leaves the waveform's zoom alone.
  const wave = signals.nth(1).locator('svg.signal-wave');
  const span = async () => [await wave.getAttribute('data-from'), await wave.getAttribute('data-to')];
  const before = await span();
  await wave.hover();
  await page.mouse.wheel(0, 400);
  await page.waitForFunction(() => document.getElementById('monitor-list').scrollTop > 0);
  assert.deepEqual(await span(), before);
  assert.equal(await page.evaluate(() => scrollY), 0);

  // Two fingers spread from 40–60 % to 20–80 % of a waveform keep the moments under them:
  // a third of the signal is shown, from a third of the way in.
  const pinched = signals.nth(4).locator('svg.signal-wave');
  await pinched.scrollIntoViewIfNeeded();
  const full = Number(await pinched.getAttribute('data-to'));
  const box = await pinched.boundingBox();
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, fractions) =>
    cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: fractions.map((fraction, id) => ({ x: box.x + box.width * fraction, y: box.y + box.height / 2, id })),
    });
  await touch('touchStart', [0.4, 0.6]);
  await touch('touchMove', [0.3, 0.7]);
  await touch('touchMove', [0.2, 0.8]);
  await touch('touchEnd', []);
  const [from, to] = [Number(await pinched.getAttribute('data-from')), Number(await pinched.getAttribute('data-to'))];
  const near = (value, expected) => Math.abs(value - expected) <= full * 0.02;
  assert.ok(near(from, full / 3) && near(to, (full * 2) / 3), `pinched to ${from}–${to} of ${full} ms`);
});

test('a signal the emitter refused shows the reason', { timeout: 120000 }, async (t) => {
  // A capture file in a directory that does not exist cannot be written.
  const { page } = await openRemote(t, { ir: 'capture:/nonexistent-dir/ir.txt' });
  await walkToMain(page);
  await object(page, 'closeUnlockPopUpBtn').click();
  await object(page, 'powerBtn').click();
  const shown = entry(page, 'CMD_TV_POWER');
  await shown.waitFor();
  assert.equal(await shown.getAttribute('data-state'), 'failed');
  assert.match(await shown.locator('.signal-state').textContent(), /^not sent: .+/);
});

test('a new signal adds its entry and leaves the entries already shown as they are', { timeout: 120000 }, async (t) => {
  const { app, page } = await openRemote(t);
  await walkToMain(page);
  await object(page, 'closeUnlockPopUpBtn').click();
  const limit = await page.evaluate(async () => (await import('/app_facts.js')).monitoredSignals);
  await sendKeys(app, 'CMD_TV_POWER_TOGGLE', limit);
  await page.waitForFunction((full) => document.querySelectorAll('#monitor-list .signal').length === full, limit);
  await page.evaluate(() => {
    window.shownBefore = [...document.getElementById('monitor-list').children];
  });

  await object(page, 'volume_up').click();
  await entry(page, 'CMD_TV_VOLUME_UP').waitFor();
  const list = await page.evaluate(() => {
    const now = [...document.getElementById('monitor-list').children];
    return {
      length: now.length,
      newFirst: !window.shownBefore.includes(now[0]),
      // The same nodes, not entries drawn again.
      othersKept: now.slice(1).every((node, index) => node === window.shownBefore[index]),
      oldestGone: !window.shownBefore[window.shownBefore.length - 1].isConnected,
    };
  });
  assert.deepEqual(list, { length: limit, newFirst: true, othersKept: true, oldestGone: true });
});
