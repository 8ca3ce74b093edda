import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { appendFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { axeViolations } from '../support/checks.js';
import { openRemote } from '../support/session.js';
import { tvremoteBinary, waitForCapture } from '../support/tvremote.js';

const run = promisify(execFile);

// Two presses of a key of the TV's own remote as `ir-ctl --receive` writes them, each
// duration a little off, the other way in the second.
async function twoPresses(dir, key) {
  const exported = path.join(dir, 'model1');
  await run(tvremoteBinary(), ['export', '--format', 'ir-ctl', '--model', '1', '--output', exported]);
  const values = readFileSync(path.join(exported, `${key}.txt`), 'utf8')
    .split('\n')
    .filter((line) => /^(pulse|space) \d+$/.test(line));
  const press = (change) => `${values
    .map((line) => {
      const [level, value] = line.split(' ');
      return `${level} ${Number(value) + change}`;
    })
    .join('\n')}\n# timeout 125000\n`;
  return press(25) + press(-25);
}

test('a key named on the page and pressed twice on the TV\'s own remote is learned and sent from its button', { timeout: 120000 }, async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'tvremote-learn-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const heard = path.join(dir, 'heard.txt');
  writeFileSync(heard, '');
  const { work, page } = await openRemote(t, { args: ['--ir-receive', `file:${heard}`] });

  const section = page.locator('#learned');
  await section.waitFor();
  assert.equal(await page.locator('.learned-key').count(), 0);
  await page.fill('#learn-name', 'Mute');
  await page.click('#learn-form button[type="submit"]');
  await page.locator('#learned-status', { hasText: 'press "Mute" on the TV\'s own remote' }).waitFor();
  appendFileSync(heard, await twoPresses(dir, 'CMD_TV_MUTE'));

  await page.locator('#learned-status', { hasText: 'learned "Mute" from 2 presses; the catalogue sends it as CMD_TV_MUTE' }).waitFor();
  const button = page.locator('.learned-key', { hasText: 'Mute' });
  await button.waitFor();
  assert.deepEqual(await axeViolations(page), []);

  await button.click();
  const sent = await waitForCapture(work.captureFile, 2);
  assert.ok(sent.length >= 2, `the learned key went to the emitter:\n${sent.join('\n')}`);
  await page.locator('#monitor-list .signal[data-state="sent"]').first().waitFor();
});

test('without a receiver or learned keys the page shows no learned keys', { timeout: 60000 }, async (t) => {
  const { page } = await openRemote(t);
  await page.locator('#screen').waitFor();
  await page.waitForTimeout(300);
  assert.equal(await page.locator('#learned').isVisible(), false);
});
