// Starts the real tvremote binary on a free loopback port with a data directory of its own
// and a capture emitter, and reads the address it prints.
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { existsSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

export function tvremoteBinary() {
  const binary = process.env.TVREMOTE_BINARY || path.join(repo, 'build', 'default', 'tvremote');
  if (!existsSync(binary)) {
    throw new Error(`tvremote binary not found at ${binary}: build it, or set TVREMOTE_BINARY`);
  }
  return binary;
}

// A fresh directory for one test: the app's data and its capture file live there.
export async function makeWorkDir() {
  const dir = await mkdtemp(path.join(tmpdir(), 'tvremote-e2e-'));
  return {
    dir,
    dataDir: path.join(dir, 'data'),
    captureFile: path.join(dir, 'ir-capture.txt'),
    remove: () => rm(dir, { recursive: true, force: true }),
  };
}

// Testing builds ask the store for a review at start, and toast what the update check found:
// the screens' tests run without either (the store takes a minute to answer a check).
export const quietStoreConfig = '[InAppReviewMy]\nstartAtStart = false\n[sim.update]\nlatency_ms = 60000\n';

const startLine = /^tvremote: open (http:\/\/127\.0\.0\.1:(\d+)\/#token=[0-9a-f]+)\r?$/m;

// Each simulated ad network with the formats it serves.
export const adNetworkFormats = [
  ['admob', ['interstitial', 'rewarded', 'banner', 'app_open']],
  ['audience_network', ['interstitial', 'rewarded', 'banner']],
  ['ironsource', ['interstitial', 'rewarded', 'banner']],
];

// The screens' tests run without ads: every load of the simulated ad networks comes back empty.
export const noAdsConfig = adNetworkFormats
  .flatMap(([network, formats]) => formats.map((format) => `[sim.${network}.${format}]\nfill = 0\n`))
  .join('');

// The token of an address as tvremote prints it (in the fragment: #token=…).
export function tokenOf(address) {
  return new URLSearchParams(new URL(address).hash.slice(1)).get('token');
}

// Resolves once the app has printed its address; rejects when it exits first or says nothing
// within `timeoutMs`. `port` 0 takes any free port. `config` is TOML for --config; unless `ads`
// is set, noAdsConfig is added to it (a test of the ads gives its own [sim] tables), and unless
// `store` is set, quietStoreConfig (a test of the store's prompts gives its own tables).
// `listen` replaces 127.0.0.1:`port`; with `terminal` the app's output is a terminal (util-linux
// `script` gives it one), and output() is all it printed so far.
export function startApp(
  work,
  {
    ir = `capture:${work.captureFile}`, port = 0, listen = `127.0.0.1:${port}`, terminal = false,
    args = [], config = '', ads = false, store = false, timeoutMs = 20000,
  } = {},
) {
  // Tables last: the top-level keys of `config` must come before any table.
  const file = path.join(work.dir, 'tvremote.toml');
  writeFileSync(file, `${config}\n${ads ? '' : noAdsConfig}${store ? '' : quietStoreConfig}`);
  const command = [
    tvremoteBinary(), '--listen', listen, '--data-dir', work.dataDir, '--ir', ir, '--config', file, ...args,
  ];
  const shellWord = (word) => `'${word.replaceAll("'", "'\\''")}'`;
  const child = terminal
    ? spawn('script', ['-qfec', `exec ${command.map(shellWord).join(' ')}`, '/dev/null'], { stdio: ['ignore', 'pipe', 'pipe'] })
    : spawn(command[0], command.slice(1), { stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  const exited = new Promise((resolve) => {
    child.on('exit', (code, signal) => resolve({ code, signal }));
  });
  return new Promise((resolve, reject) => {
    const watchdog = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`tvremote printed no address within ${timeoutMs} ms; stderr:\n${stderr}`));
    }, timeoutMs);
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      const match = startLine.exec(stdout);
      if (!match) return;
      clearTimeout(watchdog);
      resolve({
        url: match[1],
        port: Number(match[2]),
        exited,
        output: () => stdout,
        stop: (timeout) => stopApp(child, exited, timeout),
      });
    });
    child.stderr.on('data', (chunk) => {
      stderr += chunk;
    });
    exited.then(({ code, signal }) => {
      clearTimeout(watchdog);
      reject(new Error(`tvremote exited (${code ?? signal}) before printing its address:\n${stderr}`));
    });
  });
}

// SIGTERM, then SIGKILL if it does not end in time; resolves with how it ended.
async function stopApp(child, exited, timeoutMs = 10000) {
  if (child.exitCode !== null || child.signalCode !== null) return exited;
  child.kill('SIGTERM');
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => {
      child.kill('SIGKILL');
      resolve({ code: null, signal: 'SIGKILL' });
    }, timeoutMs);
  });
  const result = await Promise.race([exited, late]);
  clearTimeout(timer);
  return result;
}

// Waits for the process to end by itself; rejects after `timeoutMs`.
export async function waitForExit(app, timeoutMs = 10000) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`tvremote did not exit within ${timeoutMs} ms`)), timeoutMs);
  });
  try {
    return await Promise.race([app.exited, late]);
  } finally {
    clearTimeout(timer);
  }
}

// Sends `key` `count` times through the app's POST /api/send, as a script would; rejects on
// the first press the emitter did not take.
export async function sendKeys(app, key, count) {
  const token = tokenOf(app.url);
  for (let i = 0; i < count; i += 1) {
    const response = await fetch(`http://127.0.0.1:${app.port}/api/send`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ key }),
    });
    const reply = await response.json();
    if (!response.ok || reply.sent !== true) throw new Error(`POST /api/send: ${response.status} ${JSON.stringify(reply)}`);
  }
}

// The signal lines of a capture file, without the time stamp comments.
export async function captureSignals(file) {
  if (!existsSync(file)) return [];
  const text = await readFile(file, 'utf8');
  return text.split('\n').filter((line) => line && !line.startsWith('#'));
}

// The capture's signal lines once it holds at least `lines` of them, or what it holds after
// ten seconds.
export async function waitForCapture(file, lines) {
  const giveUp = Date.now() + 10000;
  for (;;) {
    const signals = await captureSignals(file);
    if (signals.length >= lines || Date.now() > giveUp) return signals;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// What `tvremote decode` says of a catalogue entry: { carrierHz, frame } ("samsung32 …").
export async function referenceDecode(key, model = 1) {
  const run = (args) =>
    new Promise((resolve, reject) => {
      const child = spawn(tvremoteBinary(), args, { stdio: ['ignore', 'pipe', 'inherit'] });
      let out = '';
      child.stdout.on('data', (chunk) => {
        out += chunk;
      });
      child.on('exit', (code) => (code === 0 ? resolve(out.trim()) : reject(new Error(`tvremote ${args[0]} exited ${code}`))));
    });
  const pronto = await run(['code', key, '--model', String(model)]);
  const [carrier, frame] = (await run(['decode', pronto])).split('\n');
  return { carrierHz: Number(/carrier (\d+) Hz/.exec(carrier)[1]), frame };
}

// What `tvremote send KEY` writes to a capture of its own: the reference for a key press.
export async function referenceCapture(key, model = 1) {
  const work = await makeWorkDir();
  try {
    await new Promise((resolve, reject) => {
      const child = spawn(tvremoteBinary(), [
        'send', key, '--model', String(model), '--ir', `capture:${work.captureFile}`,
        '--data-dir', work.dataDir,
      ], { stdio: 'ignore' });
      child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`tvremote send exited ${code}`))));
    });
    return await captureSignals(work.captureFile);
  } finally {
    await work.remove();
  }
}

