import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { openRemote } from '../support/session.js';

const MOSQUITTO = ['/usr/sbin/mosquitto', '/usr/bin/mosquitto'].find((file) => existsSync(file));

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function accepts(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

// Debian's broker on a loopback port, accepting connections once this resolves.
async function startBroker(config, port) {
  const broker = spawn(MOSQUITTO, ['-c', config], { stdio: 'ignore' });
  for (let tries = 0; !(await accepts(port)); tries += 1) {
    if (tries > 500) throw new Error('mosquitto did not start');
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  return broker;
}

function stopBroker(broker) {
  return new Promise((resolve) => {
    if (broker.exitCode !== null || broker.signalCode !== null) return resolve();
    broker.once('exit', resolve);
    broker.kill('SIGKILL');
  });
}

test('beside the phone, the page shows the MQTT broker going away and coming back', { timeout: 120000, skip: MOSQUITTO ? false : 'Debian\'s mosquitto is not installed (scripts/deps --test)' }, async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'tvremote-mqtt-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const port = await freePort();
  const config = path.join(dir, 'mosquitto.conf');
  // Run as root, the broker would drop to a user of its own.
  writeFileSync(config, `user ${process.env.USER || 'root'}\nlistener ${port} 127.0.0.1\nallow_anonymous true\npersistence false\n`);
  let broker = await startBroker(config, port);
  t.after(() => stopBroker(broker));

  const { page } = await openRemote(t, { args: ['--mqtt', `mqtt://127.0.0.1:${port}`], config: '[mqtt]\nnode_id = "e2e-node"' });
  const section = page.locator('#broker');
  await page.locator('#broker[data-link="connected"]').waitFor();
  assert.equal(await page.locator('#broker-link').textContent(), 'connected');
  assert.match(await page.locator('#broker-detail').textContent(), new RegExp(`mqtt://127\\.0\\.0\\.1:${port} · node e2e-node`));

  await stopBroker(broker);
  await page.locator('#broker[data-link="away"]').waitFor();
  assert.match(await section.textContent(), /the remote works on/);
  // The remote still sends.
  const sent = await page.evaluate(async () => (await fetch('/api/send', {
    method: 'POST',
    headers: { Authorization: `Bearer ${localStorage.getItem('tvremote-token')}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ key: 'CMD_TV_POWER_TOGGLE' }),
  })).json());
  assert.equal(sent.sent, true);

  broker = await startBroker(config, port);
  await page.locator('#broker[data-link="connected"]').waitFor({ timeout: 15000 });
});
