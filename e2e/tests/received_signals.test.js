import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { appendFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { openRemote } from '../support/session.js';
import { tvremoteBinary } from '../support/tvremote.js';

const run = promisify(execFile);

// A key press of the TV's own remote as `ir-ctl --receive` writes it: the catalogue's code
// with every duration up to 10 % off, then ir-ctl's timeout.
async function receivedPress(dir, key, model) {
  const exported = path.join(dir, `model${model}`);
  await run(tvremoteBinary(), ['export', '--format', 'ir-ctl', '--model', String(model), '--output', exported]);
  let seed = 7;
  const factor = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return 0.9 + (0.2 * seed) / 2147483648;
  };
  const lines = readFileSync(path.join(exported, `${key}.txt`), 'utf8')
    .split('\n')
    .filter((line) => /^(pulse|space) \d+$/.test(line))
    .map((line) => {
      const [level, value] = line.split(' ');
      return `${level} ${Math.round(Number(value) * factor())}`;
    });
  return `${lines.join('\n')}\n# timeout 125000\n`;
}

test('a signal of the TV\'s own remote shows in the monitor, and "Use model 2" stores model 2', { timeout: 120000 }, async (t) => {
  // The receiver reads this file as it grows, from the app's start on.
  const dir = mkdtempSync(path.join(tmpdir(), 'tvremote-receive-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const recording = path.join(dir, 'received.txt');
  writeFileSync(recording, '');
  const { work, page } = await openRemote(t, { args: ['--ir-receive', `file:${recording}`] });
  // CMD_TV_CHANNEL_UP's model 2 frame is no model 1 code.
  appendFileSync(recording, await receivedPress(dir, 'CMD_TV_CHANNEL_UP', 2));

  const shown = page.locator('#monitor-list .signal[data-state="received"]');
  await shown.waitFor();
  assert.equal(await shown.locator('.signal-state').textContent(), 'received');
  assert.match(await shown.locator('.signal-keys').textContent(), /CMD_TV_CHANNEL_UP · model 2/);
  assert.match(await shown.locator('.signal-decode').textContent(), /^samsung32 device=07 command=/);

  const { signals } = await page.evaluate(async () => (await fetch('/api/signals', { headers: { Authorization: `Bearer ${localStorage.getItem('tvremote-token')}` } })).json());
  assert.deepEqual(signals.map((signal) => [signal.received, signal.use_model]), [[true, 2]]);

  const use = shown.locator('button.signal-use-model');
  assert.equal(await use.textContent(), 'Use model 2');
  await use.click();
  await page.locator('button.signal-use-model', { hasText: 'Model 2 stored' }).waitFor();
  const { stdout } = await run(tvremoteBinary(), ['prefs', '--data-dir', work.dataDir]);
  assert.ok(stdout.split('\n').includes('ModelSelectByUser\t2'), `tvremote prefs listed:\n${stdout}`);
});
