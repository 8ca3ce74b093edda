// What a key press costs the page while the IR monitor holds its 50 entries: the real program
// and Debian's chromium, as the browser tests run them. Not a test: it asserts no time, and
// CTest does not run it.
//
//   node bench/monitor_bench.js [--presses N] [--window WIDTHxHEIGHT] [--trace | --trace-file FILE]
//                               [--round-trips] [--json]
//
// It fills the monitor with 50 signals through POST /api/send, then presses volume up N times
// with the real mouse with the monitor open and N times with it folded. For each press it
// times, in the page, the pointerdown to the new entry in the list and to the frame after it;
// and it reads the page's
// main-thread time through CDP (Performance.getMetrics: TaskDuration, ScriptDuration, layout and
// style), as the difference over the N presses divided by N. That time is all the page did
// meanwhile, the redraw of the remote for each new state included, not the monitor's alone.
// With --trace it also records a Chromium trace over the presses and splits that time by phase
// (style, layout, prepaint, paint, layerize, script, …) and counts the main frames per press;
// tracing costs the page time of its own, so compare figures taken the same way. With
// --round-trips it then times, in the page, fetches one after another of a whole snapshot, of a
// small static file and of an action refused on its body: what a request through this browser
// costs at the least, to set a press's figures against.
//
// Last, it presses the same way on a yardstick page of its own (one key whose click posts to a
// tiny loopback server and adds the answer to a list): the least a page can spend on a press in
// this browser, shown beside the app's figures.
//
// Reading the figures: after a click this chromium holds back the page's other tasks, the
// answers and events that come over the network among them, until it has drawn its next frame
// (its DeferRendererTasksAfterInput feature). The answer is in the browser a few ms after the
// press, but the page has it only after that frame. On a page at rest that frame comes at
// once; while an animation draws frame after frame, it waits for the screen's next refresh, up
// to a frame's time, and the entry with it.
import { writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { openBrowser } from '../support/browser.js';
import { object, walkToMain } from '../support/remote.js';
import { makeWorkDir, sendKeys, startApp } from '../support/tvremote.js';
import { phaseBreakdown, startTrace, stopTrace } from './trace_phases.js';

const monitorLimit = 50;
const warmUpPresses = 10;
const pressWatchdogMs = 10000;

function options() {
  const args = process.argv.slice(2);
  const presses = args.includes('--presses') ? Number(args[args.indexOf('--presses') + 1]) : 100;
  if (!Number.isInteger(presses) || presses < 1) throw new Error('--presses takes a whole number from 1');
  // A desktop window by default: the monitor beside the phone, open.
  const window = /^(\d+)x(\d+)$/.exec(args.includes('--window') ? args[args.indexOf('--window') + 1] : '1280x900');
  if (!window) throw new Error('--window takes WIDTHxHEIGHT, e.g. 1280x900');
  return {
    presses,
    width: Number(window[1]),
    height: Number(window[2]),
    json: args.includes('--json'),
    // --trace-file FILE: the same, and each measured run's trace kept for DevTools to open.
    trace: args.includes('--trace-file') ? args[args.indexOf('--trace-file') + 1] : args.includes('--trace'),
    roundTrips: args.includes('--round-trips'),
  };
}

async function fillMonitor(app, page) {
  await sendKeys(app, 'CMD_TV_POWER_TOGGLE', monitorLimit);
  await page.waitForFunction((limit) => document.querySelectorAll('#monitor-list .signal').length === limit, monitorLimit);
}

// Times each press in the page, from the pointerdown event's own time stamp to the new entry in
// the list and to the end of the frame that draws it. Installed once, so that a press costs the
// page no more of the bench's own calls than one: the wait for its result, which arms the next.
function installPressTimer(page) {
  return page.evaluate((watchdogMs) => {
    const list = document.getElementById('monitor-list');
    const newest = () => Number(list.firstElementChild?.dataset.seq ?? 0);
    let press = null;
    // The next press: its result, once the entry it brings is drawn.
    window.benchArm = () => {
      const next = { before: newest(), start: null, entry: null };
      next.result = new Promise((resolve, reject) => {
        next.resolve = resolve;
        next.reject = reject;
      });
      press = next;
    };
    window.benchResult = () => press.result.finally(window.benchArm);
    window.addEventListener(
      'pointerdown',
      (event) => {
        if (!press || press.start !== null) return;
        const current = press;
        current.start = event.timeStamp;
        current.timer = setTimeout(() => current.reject(new Error(`no new monitor entry within ${watchdogMs} ms`)), watchdogMs);
      },
      { capture: true },
    );
    new MutationObserver(() => {
      const current = press;
      if (!current || current.entry !== null || newest() <= current.before) return;
      if (current.start === null) {
        current.reject(new Error('the entry came without a pointerdown'));
        return;
      }
      current.entry = performance.now() - current.start;
      requestAnimationFrame(() =>
        setTimeout(() => {
          clearTimeout(current.timer);
          current.resolve({ entry: current.entry, drawn: performance.now() - current.start });
        }),
      );
    }).observe(list, { childList: true });
  }, pressWatchdogMs);
}

// Pauses before each press, up to two frames long, so that presses come at any moment of the
// page's frame and of the program's, as a person's do: pressed right after the frame that timed
// the last one, every press would come at the same moment of both, and its figure would be that
// moment's.
const pauseBeforePressMs = 33;
let pauseSeed = 1;
function pauseBeforePress() {
  // A fixed sequence (a linear congruential generator) so that runs compare.
  pauseSeed = (pauseSeed * 1103515245 + 12345) % 2 ** 31;
  return new Promise((resolve) => setTimeout(resolve, (pauseSeed / 2 ** 31) * pauseBeforePressMs));
}

// One press as a person makes it: the mouse moves to the key's centre, goes down and up
// (page.mouse, so hover, :active and the browser's own input path all take part); then the wait
// for what the page timed, which arms the timer for the next press.
async function pressOnce(page, at) {
  await pauseBeforePress();
  await page.mouse.click(at.x, at.y);
  return page.evaluate(() => window.benchResult());
}

// The centre of the key, read once before a run of presses: the remote does not move, and
// reading it at each press would lay out the page for the bench's sake.
async function keyCentre(page, name) {
  const box = await page.locator(`#screen [data-name="${name}"]`).boundingBox();
  if (!box) throw new Error(`${name} is not on screen`);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function mainThreadMetrics(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  const byName = Object.fromEntries(metrics.map(({ name, value }) => [name, value]));
  return {
    task: byName.TaskDuration,
    // The main thread's CPU time: unlike the tasks' wall time, it leaves out the time the
    // thread waited for a core while other programs ran.
    cpu: byName.ThreadTime,
    devtools: byName.DevToolsCommandDuration,
    script: byName.ScriptDuration,
    layout: byName.LayoutDuration + byName.RecalcStyleDuration,
    layouts: byName.LayoutCount,
    styles: byName.RecalcStyleCount,
  };
}

const percentile = (sorted, fraction) => sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];

async function measure(page, cdp, presses, trace) {
  const entry = [];
  const drawn = [];
  const at = await keyCentre(page, 'volume_up');
  await page.evaluate(() => window.benchArm());
  if (trace) await startTrace(cdp);
  const before = await mainThreadMetrics(cdp);
  for (let i = 0; i < presses; i += 1) {
    const press = await pressOnce(page, at);
    entry.push(press.entry);
    drawn.push(press.drawn);
  }
  const after = await mainThreadMetrics(cdp);
  let phases;
  if (trace) {
    const events = await stopTrace(cdp);
    phases = phaseBreakdown(events, presses);
    if (trace !== true) writeFileSync(trace, JSON.stringify({ traceEvents: events }));
  }
  const perPressMs = (name) => ((after[name] - before[name]) * 1000) / presses;
  const perPress = (name) => (after[name] - before[name]) / presses;
  entry.sort((a, b) => a - b);
  drawn.sort((a, b) => a - b);
  return {
    entries: await page.locator('#monitor-list .signal').count(),
    entry_p50_ms: percentile(entry, 0.5),
    drawn_p50_ms: percentile(drawn, 0.5),
    drawn_p95_ms: percentile(drawn, 0.95),
    task_ms_per_press: perPressMs('task'),
    cpu_ms_per_press: perPressMs('cpu'),
    devtools_ms_per_press: perPressMs('devtools'),
    script_ms_per_press: perPressMs('script'),
    layout_ms_per_press: perPressMs('layout'),
    layouts_per_press: perPress('layouts'),
    style_recalcs_per_press: perPress('styles'),
    ...(phases && { phases_ms_per_press: phases }),
  };
}

// The page's yardstick: the least a page can do for a press in this browser. One key and a list,
// served from a loopback port of its own: a click on the key posts to the server, whose answer
// adds an entry at the top of the list, drawn at once. Pressed as the app's key is and timed by
// the same press timer, it shows what the browser itself costs between a click and the frame
// with its answer, and what a press costs the main thread at the least.
const yardstickPage = `<!doctype html>
<meta charset="utf-8">
<div id="screen"><button data-name="volume_up" style="width:120px;height:60px">VOL +</button></div>
<ol id="monitor-list"></ol>
<script>
  const list = document.getElementById('monitor-list');
  document.querySelector('button').addEventListener('click', async () => {
    const answer = await (await fetch('/click', { method: 'POST' })).json();
    const entry = document.createElement('li');
    entry.className = 'signal';
    entry.dataset.seq = answer.seq;
    entry.textContent = 'signal ' + answer.seq;
    list.prepend(entry);
    // As many as the monitor keeps.
    if (list.children.length > ${monitorLimit}) list.lastElementChild.remove();
  });
</script>`;

function startYardstick() {
  let seq = 0;
  const server = createServer((request, response) => {
    request.resume();
    request.on('end', () => {
      const body = request.url === '/click' ? JSON.stringify({ seq: (seq += 1) }) : yardstickPage;
      const type = request.url === '/click' ? 'application/json' : 'text/html';
      response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
      response.end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () =>
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, stop: () => new Promise((done) => server.close(done)) }),
    );
  });
}

// The page's counters, the press timer armed and a few presses made before any is measured:
// the DevTools session that reads the counters.
async function readyToPress(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  await installPressTimer(page);
  await page.evaluate(() => window.benchArm());
  const at = await keyCentre(page, 'volume_up');
  for (let i = 0; i < warmUpPresses; i += 1) await pressOnce(page, at);
  return cdp;
}

async function measureYardstick(page, presses) {
  const yardstick = await startYardstick();
  try {
    await page.goto(yardstick.url);
    return await measure(page, await readyToPress(page), presses, false);
  } finally {
    await yardstick.stop();
  }
}

// Fetches one after another from the page, each answer read whole: the median round trip, in ms.
async function roundTrips(page) {
  return page.evaluate(async (count) => {
    const auth = { Authorization: `Bearer ${localStorage.getItem('tvremote-token')}` };
    const requests = {
      'GET /api/state': ['/api/state', { headers: auth }],
      'GET /manifest.webmanifest': ['/manifest.webmanifest', {}],
      // Refused on its body before any action: the guard and the parse, nothing more.
      'POST /api/click, refused': ['/api/click', { method: 'POST', headers: { ...auth, 'Content-Type': 'application/json' }, body: '{}' }],
    };
    const medians = {};
    for (const [name, [path, options]] of Object.entries(requests)) {
      const times = [];
      for (let i = 0; i < count; i += 1) {
        const start = performance.now();
        const response = await fetch(path, { ...options, cache: 'no-store' });
        await response.arrayBuffer();
        times.push(performance.now() - start);
      }
      times.sort((a, b) => a - b);
      medians[name] = times[Math.floor(count / 2)];
    }
    return medians;
  }, 100);
}

async function main() {
  const { presses, width, height, json, trace, roundTrips: timeRoundTrips } = options();
  const cleanup = [];
  try {
    const work = await makeWorkDir();
    cleanup.push(() => work.remove());
    const app = await startApp(work);
    cleanup.push(() => app.stop());
    const browser = await openBrowser();
    cleanup.push(() => browser.close());
    const { page } = browser;
    await page.setViewportSize({ width, height });
    await page.goto(app.url);
    await walkToMain(page);
    await object(page, 'closeUnlockPopUpBtn').click();
    await fillMonitor(app, page);
    const cdp = await readyToPress(page);
    const open = await measure(page, cdp, presses, trace && (trace === true || `${trace}.open.json`));
    await page.locator('#monitor summary').click();
    await page.waitForFunction(() => !document.getElementById('monitor').open);
    const folded = await measure(page, cdp, presses, trace && (trace === true || `${trace}.folded.json`));

    const trips = timeRoundTrips ? await roundTrips(page) : undefined;
    const yardstick = await measureYardstick(page, presses);
    const result = { presses, window: `${width}x${height}`, open, folded, yardstick, ...(trips && { round_trips_ms: trips }) };
    if (json) {
      console.log(JSON.stringify(result));
      return;
    }
    const rows = [
      ['entries in the monitor', 'entries', (v) => String(v)],
      ['click to new entry, median (ms)', 'entry_p50_ms'],
      ['click to the frame after it, median (ms)', 'drawn_p50_ms'],
      ['  same, p95 (ms)', 'drawn_p95_ms'],
      ['main-thread time per press (ms)', 'task_ms_per_press'],
      ['  its CPU time (ms)', 'cpu_ms_per_press'],
      ['  of it the bench\'s DevTools calls (ms)', 'devtools_ms_per_press'],
      ['  of it script (ms)', 'script_ms_per_press'],
      ['  of it layout and style (ms)', 'layout_ms_per_press'],
      ['layouts per press', 'layouts_per_press', (v) => v.toFixed(1)],
      ['style recalculations per press', 'style_recalcs_per_press', (v) => v.toFixed(1)],
    ];
    const column = Math.max(...rows.map(([what]) => what.length));
    console.log(`${presses} presses of volume up, monitor holding ${monitorLimit} entries, window ${width}x${height}`);
    console.log(`${''.padEnd(column)}  ${'open'.padStart(7)}  ${'folded'.padStart(7)}  ${'yardstick'.padStart(9)}`);
    for (const [what, field, format = (v) => v.toFixed(2)] of rows) {
      const shown = [open, folded, yardstick].map((side, i) => format(side[field]).padStart(i === 2 ? 9 : 7));
      console.log(`${what.padEnd(column)}  ${shown.join('  ')}`);
    }
    if (trips) {
      console.log('round trips from the page, one after another, median (ms)');
      for (const [what, ms] of Object.entries(trips)) console.log(`  ${what.padEnd(column - 2)}  ${ms.toFixed(2).padStart(7)}`);
    }
    if (!trace) return;
    console.log('from the trace, per press: main frames; the tasks\' time and CPU time, and that CPU time by phase (ms)');
    for (const phase of Object.keys({ ...open.phases_ms_per_press, ...folded.phases_ms_per_press })) {
      const value = (side) => (side.phases_ms_per_press[phase] ?? 0).toFixed(2).padStart(7);
      console.log(`  ${phase.padEnd(column - 2)}  ${value(open)}  ${value(folded)}`);
    }
  } finally {
    for (const step of cleanup.reverse()) await step();
  }
}

main().catch((error) => {
  console.error(`monitor_bench: ${error.stack ?? error}`);
  process.exitCode = 1;
});
