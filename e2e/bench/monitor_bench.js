// What a key press costs the page while the IR monitor holds its 50 entries: the real program
// and Debian's chromium, as the browser tests run them. Not a test: it asserts no time, and
// CTest does not run it.
//
//   node bench/monitor_bench.js [--presses N] [--window WIDTHxHEIGHT] [--json]
//
// It fills the monitor with 50 signals through POST /api/send, then presses volume up N times
// with the real mouse with the monitor open and N times with it folded. For each press it
// times, in the page, the pointerdown to the new entry in the list and to the frame after it;
// and it reads the page's
// main-thread time through CDP (Performance.getMetrics: TaskDuration, ScriptDuration, layout and
// style), as the difference over the N presses divided by N. That time is all the page did
// meanwhile, the redraw of the remote for each new state included, not the monitor's alone.
import { openBrowser } from '../support/browser.js';
import { object, walkToMain } from '../support/remote.js';
import { makeWorkDir, sendKeys, startApp } from '../support/tvremote.js';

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
  return { presses, width: Number(window[1]), height: Number(window[2]), json: args.includes('--json') };
}

async function fillMonitor(app, page) {
  await sendKeys(app, 'CMD_TV_POWER_TOGGLE', monitorLimit);
  await page.waitForFunction((limit) => document.querySelectorAll('#monitor-list .signal').length === limit, monitorLimit);
}

// One press as a person makes it: the mouse moves to the key's centre, goes down and up
// (page.mouse, so hover, :active and the browser's own input path all take part). Timed in the
// page from the pointerdown event's own time stamp to the new entry in the list and to the end
// of the frame that draws it.
async function pressOnce(page, name) {
  const box = await page.locator(`#screen [data-name="${name}"]`).boundingBox();
  if (!box) throw new Error(`${name} is not on screen`);
  await page.evaluate((watchdogMs) => {
    const list = document.getElementById('monitor-list');
    const newest = () => Number(list.firstElementChild?.dataset.seq ?? 0);
    const before = newest();
    window.benchPress = new Promise((resolve, reject) => {
      let start = null;
      window.addEventListener('pointerdown', (event) => (start = event.timeStamp), { capture: true, once: true });
      const timer = setTimeout(() => reject(new Error(`no new monitor entry within ${watchdogMs} ms`)), watchdogMs);
      const observer = new MutationObserver(() => {
        if (newest() <= before) return;
        observer.disconnect();
        const entry = performance.now() - start;
        requestAnimationFrame(() =>
          setTimeout(() => {
            clearTimeout(timer);
            if (start === null) reject(new Error('the entry came without a pointerdown'));
            else resolve({ entry, drawn: performance.now() - start });
          }),
        );
      });
      observer.observe(list, { childList: true });
    });
  }, pressWatchdogMs);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  return page.evaluate(() => window.benchPress);
}

async function mainThreadMetrics(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  const byName = Object.fromEntries(metrics.map(({ name, value }) => [name, value]));
  return {
    task: byName.TaskDuration,
    script: byName.ScriptDuration,
    layout: byName.LayoutDuration + byName.RecalcStyleDuration,
  };
}

const percentile = (sorted, fraction) => sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];

async function measure(page, cdp, presses) {
  const entry = [];
  const drawn = [];
  const before = await mainThreadMetrics(cdp);
  for (let i = 0; i < presses; i += 1) {
    const press = await pressOnce(page, 'volume_up');
    entry.push(press.entry);
    drawn.push(press.drawn);
  }
  const after = await mainThreadMetrics(cdp);
  const perPressMs = (name) => ((after[name] - before[name]) * 1000) / presses;
  entry.sort((a, b) => a - b);
  drawn.sort((a, b) => a - b);
  return {
    entries: await page.locator('#monitor-list .signal').count(),
    entry_p50_ms: percentile(entry, 0.5),
    drawn_p50_ms: percentile(drawn, 0.5),
    drawn_p95_ms: percentile(drawn, 0.95),
    task_ms_per_press: perPressMs('task'),
    script_ms_per_press: perPressMs('script'),
    layout_ms_per_press: perPressMs('layout'),
  };
}

async function main() {
  const { presses, width, height, json } = options();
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
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');

    for (let i = 0; i < warmUpPresses; i += 1) await pressOnce(page, 'volume_up');
    const open = await measure(page, cdp, presses);
    await page.locator('#monitor summary').click();
    await page.waitForFunction(() => !document.getElementById('monitor').open);
    const folded = await measure(page, cdp, presses);

    const result = { presses, window: `${width}x${height}`, open, folded };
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
      ['  of it script (ms)', 'script_ms_per_press'],
      ['  of it layout and style (ms)', 'layout_ms_per_press'],
    ];
    const column = Math.max(...rows.map(([what]) => what.length));
    console.log(`${presses} presses of volume up, monitor holding ${monitorLimit} entries, window ${width}x${height}`);
    console.log(`${''.padEnd(column)}  ${'open'.padStart(7)}  ${'folded'.padStart(7)}`);
    for (const [what, field, format = (v) => v.toFixed(2)] of rows) {
      console.log(`${what.padEnd(column)}  ${format(open[field]).padStart(7)}  ${format(folded[field]).padStart(7)}`);
    }
  } finally {
    for (const step of cleanup.reverse()) await step();
  }
}

main().catch((error) => {
  console.error(`monitor_bench: ${error.stack ?? error}`);
  process.exitCode = 1;
});
