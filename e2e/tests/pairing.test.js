// A phone reaches the remote from the code the app prints. The app listens on a wildcard address
// here, so the test runs in a network namespace of its own (unshare -rn), whose only interface
// is its loopback, with a documentation address (192.0.2.1) on it as the machine's network
// address: nothing it serves is reachable from outside, and nothing leaves it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import http from 'node:http';
import { hostname } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { artifactsDir, openBrowser } from '../support/browser.js';
import { object, waitForScene, walkToMain } from '../support/remote.js';
import { makeWorkDir, startApp, tokenOf } from '../support/tvremote.js';

const networkAddress = '192.0.2.1';
const thisFile = fileURLToPath(import.meta.url);

function findProgram(name) {
  for (const dir of [...(process.env.PATH || '').split(path.delimiter), '/usr/sbin', '/sbin']) {
    const candidate = path.join(dir, name);
    if (spawnSync('test', ['-x', candidate]).status === 0) return candidate;
  }
  return null;
}

// Lines of half blocks (light in the glyphs) as a binary PGM picture, 8 pixels a module.
function halfBlocksPicture(lines, scale = 8) {
  const rows = lines.map((line) =>
    [...line.replace(/\x1b\[[0-9;]*m/g, '').replace(/\r/g, '')].map((glyph) => ({
      top: glyph === '█' || glyph === '▀',
      bottom: glyph === '█' || glyph === '▄',
    })));
  const width = Math.max(...rows.map((row) => row.length));
  const pixels = Buffer.alloc(width * scale * rows.length * 2 * scale);
  let at = 0;
  for (const row of rows) {
    for (const half of ['top', 'bottom']) {
      const line = Buffer.alloc(width * scale);
      row.forEach((cell, x) => line.fill(cell[half] ? 255 : 0, x * scale, (x + 1) * scale));
      for (let copy = 0; copy < scale; copy += 1) at += line.copy(pixels, at);
    }
  }
  return Buffer.concat([Buffer.from(`P5\n${width * scale} ${rows.length * 2 * scale}\n255\n`), pixels]);
}

// What zbarimg reads off a picture file; null when it finds no code.
function decodePicture(zbarimg, file) {
  const run = spawnSync(zbarimg, ['--raw', '-q', file], { encoding: 'utf8' });
  return run.status === 0 ? run.stdout.trim() : null;
}

// The printed code, decoded, once the app has printed all of it.
async function decodePrintedCode(app, zbarimg, file) {
  const caption = "tvremote: or point the phone's camera at this code:";
  for (let tries = 0; tries < 50; tries += 1) {
    const lines = app.output().split('\n');
    const at = lines.findIndex((line) => line.replace(/\r$/, '') === caption);
    if (at >= 0) {
      writeFileSync(file, halfBlocksPicture(lines.slice(at + 1).filter((line) => line.includes('\x1b['))));
      const text = decodePicture(zbarimg, file);
      if (text) return text;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no readable code in the app's output:\n${app.output()}`);
}

// A forward proxy that keeps every request line and header the browser sends, and passes each
// request on to the app at `networkAddress`, whatever name it asks for.
async function startRecordingProxy() {
  const seen = [];
  const server = http.createServer((request, response) => {
    seen.push({ line: `${request.method} ${request.url} HTTP/${request.httpVersion}`, headers: request.headers });
    const target = new URL(request.url);
    const onward = http.request(
      { host: networkAddress, port: target.port, method: request.method, path: target.pathname + target.search, headers: request.headers },
      (answer) => {
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
      },
    );
    onward.on('error', () => response.destroy());
    request.pipe(onward);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    seen,
    port: server.address().port,
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}

if (!process.env.TVREMOTE_OWN_NETWORK) {
  test('a phone opens the remote from the printed code (in a network of its own)', { timeout: 200000 }, (t) => {
    const ip = findProgram('ip');
    if (!findProgram('zbarimg')) return t.skip("zbar-tools' zbarimg is not installed (scripts/deps --test)");
    if (!findProgram('script')) return t.skip("util-linux's script is not installed");
    const setUp = `"$0" link set lo up && "$0" addr add ${networkAddress}/32 dev lo`;
    if (!ip || spawnSync('unshare', ['-rn', 'sh', '-c', setUp, ip]).status !== 0) {
      return t.skip('this machine gives a user no network namespace of its own (unshare -rn): the test needs one');
    }
    // Without the outer run's NODE_TEST_CONTEXT, the inner run is a test run of its own.
    const { NODE_TEST_CONTEXT: _, ...env } = process.env;
    const run = spawnSync(
      'unshare',
      ['-rn', 'sh', '-c', `${setUp} && exec "$1" --test "$2"`, ip, process.execPath, thisFile],
      { env: { ...env, TVREMOTE_OWN_NETWORK: '1' }, encoding: 'utf8', timeout: 180000 },
    );
    assert.equal(run.status, 0, `the test in its own network failed:\n${run.stdout}\n${run.stderr}`);
  });
} else {
  test('the printed code opens the remote on a phone, and the token never goes over the wire', { timeout: 150000 }, async (t) => {
    const zbarimg = findProgram('zbarimg');
    const work = await makeWorkDir();
    t.after(() => work.remove());
    const app = await startApp(work, { listen: '0.0.0.0:0', terminal: true, ir: 'none' });
    t.after(() => app.stop());
    const token = tokenOf(app.url);
    const phoneUrl = await decodePrintedCode(app, zbarimg, path.join(work.dir, 'printed.pgm'));
    assert.equal(phoneUrl, `http://${networkAddress}:${app.port}/#token=${token}`);
    assert.ok(app.output().includes(`  ${phoneUrl}`), 'the address is printed in words too');

    const proxy = await startRecordingProxy();
    t.after(() => proxy.close());
    // Every request goes through the proxy, loopback's too, so it sees each one as sent.
    const args = [`--proxy-server=http://127.0.0.1:${proxy.port}`, '--proxy-bypass-list=<-loopback>'];
    const phone = await openBrowser({ viewport: { width: 390, height: 844 }, touch: true, args });
    t.after(() => phone.close());
    const { page } = phone;
    await page.goto(phoneUrl);
    await walkToMain(page);
    assert.ok(!page.url().includes('token'), `the token leaves the address bar: ${page.url()}`);

    // Without a transmitter: the notice says so and how to fix it, and a press shows in the
    // monitor as not sent, with the reason.
    const notice = page.locator('#emitter-state');
    await notice.waitFor();
    assert.match(await notice.textContent(), /none.*cannot send/s);
    assert.match(await page.locator('#emitter-fix').textContent(), /--ir capture:FILE/);
    assert.equal(await page.locator('#pairing').isVisible(), false, 'no code on the phone itself');
    await object(page, 'closeUnlockPopUpBtn').tap();
    await object(page, 'volume_up').tap();
    const entry = page.locator('#monitor-list .signal').first();
    await entry.waitFor({ state: 'attached' });
    assert.match(await entry.locator('.signal-state').textContent(), /^not sent: IR emitter: there is none/);
    assert.match(await entry.locator('.signal-keys').textContent(), /CMD_TV_VOLUME_UP/);
    await page.screenshot({ path: path.join(artifactsDir, 'pairing-phone.png'), fullPage: true });

    // On a desktop, opened by this machine's name: the code of the same address, as a picture.
    const desktop = await openBrowser({ viewport: { width: 1280, height: 900 }, args });
    t.after(() => desktop.close());
    await desktop.page.goto(`http://${hostname()}.local:${app.port}/#token=${token}`);
    await waitForScene(desktop.page, 'main');
    const code = desktop.page.locator('#pairing-code');
    await code.waitFor();
    assert.equal(await desktop.page.locator('#pairing-address').textContent(), phoneUrl);
    const shot = path.join(work.dir, 'page-code.png');
    await code.screenshot({ path: shot });
    assert.equal(decodePicture(zbarimg, shot), phoneUrl, "the page's code reads as the printed one");
    await desktop.page.screenshot({ path: path.join(artifactsDir, 'pairing-desktop.png') });

    assert.ok(proxy.seen.length > 5, `the proxy saw the page's requests: ${proxy.seen.length}`);
    for (const { line, headers } of proxy.seen) {
      assert.ok(!line.includes(token), `a request line carries the token: ${line}`);
      for (const [name, value] of Object.entries(headers)) {
        if (name !== 'authorization') assert.ok(!String(value).includes(token), `${name} carries the token: ${line}`);
      }
    }
  });
}
