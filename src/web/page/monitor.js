// The IR monitor beside the phone: the last signals that went to the emitter, newest first,
// each with what it is (key, decode, carrier, air time), whether the emitter took it, and its
// carrier envelope drawn as SVG. Records come from GET /api/signals at first and then from the
// event stream's "signal" events (main.js hands them to monitorSignal). A new record adds one
// entry; the others are never drawn again. Nothing from the server is parsed as HTML.
import { HttpError, authHeaders, postAction } from './access.js';
import { monitoredSignals } from './app_facts.js';

const monitorElement = document.getElementById('monitor');
const monitorList = document.getElementById('monitor-list');
const monitorEmpty = document.getElementById('monitor-empty');
const monitorCount = document.getElementById('monitor-count');
const svgNamespace = 'http://www.w3.org/2000/svg';

// Entries by seq, and the newest seq seen: a jump past it means records were missed.
const monitorEntries = new Map();
let monitorNewest = 0;
let monitorCatchingUp = null;

// On a phone the monitor sits below the remote, folded until asked for.
if (window.matchMedia('(max-width: 480px), (max-height: 660px)').matches) monitorElement.open = false;

function svgElement(tag, attributes) {
  const element = document.createElementNS(svgNamespace, tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, String(value));
  return element;
}

function htmlText(tag, className, text) {
  const element = document.createElement(tag);
  element.className = className;
  element.textContent = text;
  return element;
}

// ---- The waveform ----

const waveWidth = 360;
const waveTop = 4;
const waveHeight = 34;
const axisY = waveTop + waveHeight + 4;

// The carrier-on spans of `timings` (µs: mark, space, mark, …) from `startMs`, as [start, length]
// pairs in ms; and where the part ends.
function envelopeMarks(timings, startMs) {
  let at = startMs;
  const marks = [];
  timings.forEach((microseconds, index) => {
    const ms = Math.max(0, Number(microseconds) || 0) / 1000;
    if (index % 2 === 0 && ms > 0) marks.push([at, ms]);
    at += ms;
  });
  return { marks, end: at };
}

// The marks shown from `from` to `to` ms as one path of rectangles across the plot. Drawn in the
// waveform's own units rather than in a nested, stretched <svg>: each entry then has fewer
// transforms and clips for the browser to place again when a new entry moves it down.
function marksPath(marks, from, to) {
  const toX = (ms) => Math.min(waveWidth, Math.max(0, ((ms - from) / (to - from)) * waveWidth));
  let path = '';
  for (const [start, length] of marks) {
    if (start + length <= from || start >= to) continue;
    const left = toX(start);
    const width = (toX(start + length) - left).toFixed(2);
    path += `M${left.toFixed(2)} ${waveTop}h${width}v${waveHeight}h-${width}z`;
  }
  return path;
}

// A step of 1, 2 or 5 times a power of ten that cuts `span` into about six.
function tickStep(span) {
  const raw = span / 6;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 5, 10].map((f) => f * power).find((candidate) => candidate >= raw);
  return step || power * 10;
}

function tickLabel(ms, step) {
  const decimals = Math.max(0, -Math.floor(Math.log10(step)));
  return ms.toFixed(Math.min(decimals, 3));
}

// Draws the envelope of `record` into a new <svg>, with a time scale in ms that follows the zoom
// (followZoomGestures); a double click shows all.
function drawWaveform(record) {
  const once = envelopeMarks(record.once || [], 0);
  const repeat = envelopeMarks(record.repeat || [], once.end);
  const total = repeat.end > 0 ? repeat.end : 1;

  const svg = svgElement('svg', {
    class: 'signal-wave',
    viewBox: `0 0 ${waveWidth} ${axisY + 16}`,
    role: 'img',
    'aria-label': `carrier envelope, ${total.toFixed(1)} ms`,
  });
  const parts = [[svgElement('path', { class: 'wave-once' }), once.marks]];
  if (repeat.marks.length) parts.push([svgElement('path', { class: 'wave-repeat' }), repeat.marks]);
  const ticks = svgElement('g', { class: 'wave-scale' });
  const selection = svgElement('rect', { class: 'wave-selection', x: 0, y: waveTop, width: 0, height: waveHeight });
  selection.style.display = 'none';
  svg.append(
    svgElement('line', { class: 'wave-baseline', x1: 0, x2: waveWidth, y1: waveTop + waveHeight, y2: waveTop + waveHeight }),
    ...parts.map(([path]) => path),
    ticks,
    selection,
  );

  let from = 0;
  let to = total;
  const show = (start, end) => {
    const span = Math.min(total, Math.max(total / 1000, 0.02, end - start));
    from = Math.min(Math.max(0, start), total - span);
    to = from + span;
    for (const [path, marks] of parts) path.setAttribute('d', marksPath(marks, from, to));
    svg.dataset.from = from.toFixed(3);
    svg.dataset.to = to.toFixed(3);
    drawScale(ticks, from, to);
  };
  show(0, total);

  followZoomGestures(svg, selection, () => [from, to], show);
  svg.addEventListener('dblclick', () => show(0, total));
  return svg;
}

// The zoom gestures on a waveform: `shown()` is the stretch shown as [from, to] in ms, and
// `show(from, to)` shows another. A plain wheel is left to scroll the list.
function followZoomGestures(svg, selection, shown, show) {
  // Where a pointer is, as a fraction across the plot.
  const fractionAt = (event) => {
    const box = svg.getBoundingClientRect();
    return box.width > 0 ? Math.min(1, Math.max(0, (event.clientX - box.left) / box.width)) : 0;
  };
  // Ctrl or ⌘ with the wheel (and a touchpad's pinch, which comes as a wheel with Ctrl) zooms
  // about the pointer.
  svg.addEventListener(
    'wheel',
    (event) => {
      if (!event.ctrlKey && !event.metaKey) return;
      event.preventDefault();
      const [from, to] = shown();
      const at = from + fractionAt(event) * (to - from);
      const factor = Math.exp(Math.max(-1, Math.min(1, event.deltaY * 0.002)));
      show(at - (at - from) * factor, at + (to - at) * factor);
    },
    { passive: false },
  );

  // One pointer drags out a stretch to zoom to; two (a pinch on a touch screen) keep the
  // moments under both fingers where the fingers are.
  const pointers = new Map();
  let dragStart = null;
  let pinch = null;
  const hideSelection = () => {
    selection.style.display = 'none';
  };
  svg.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    svg.setPointerCapture(event.pointerId);
    pointers.set(event.pointerId, fractionAt(event));
    if (pointers.size === 1) {
      dragStart = fractionAt(event);
    } else if (pointers.size === 2) {
      const [from, to] = shown();
      const [a, b] = [...pointers.values()];
      pinch = { ids: [...pointers.keys()], at: [a, b].map((f) => from + f * (to - from)) };
      dragStart = null;
      hideSelection();
    }
  });
  svg.addEventListener('pointermove', (event) => {
    if (!pointers.has(event.pointerId)) return;
    pointers.set(event.pointerId, fractionAt(event));
    if (pinch) {
      const [a, b] = pinch.ids.map((id) => pointers.get(id));
      if (Math.abs(b - a) < 0.02) return;
      const span = (pinch.at[1] - pinch.at[0]) / (b - a);
      show(pinch.at[0] - a * span, pinch.at[0] + (1 - a) * span);
    } else if (dragStart !== null) {
      const [a, b] = [dragStart, fractionAt(event)].sort((x, y) => x - y);
      selection.setAttribute('x', String(a * waveWidth));
      selection.setAttribute('width', String((b - a) * waveWidth));
      selection.style.display = '';
    }
  });
  const release = (event, zoomToDrag) => {
    if (!pointers.delete(event.pointerId)) return;
    if (pinch) {
      if (pointers.size === 0) pinch = null;
      return;
    }
    if (dragStart === null) return;
    const [a, b] = [dragStart, fractionAt(event)].sort((x, y) => x - y);
    dragStart = null;
    hideSelection();
    const [from, to] = shown();
    if (zoomToDrag && b - a > 0.01) show(from + a * (to - from), from + b * (to - from));
  };
  svg.addEventListener('pointerup', (event) => release(event, true));
  svg.addEventListener('pointercancel', (event) => release(event, false));
}

// The scale's ticks are one path and its labels the spans of one text, each placed on its own:
// a new entry has as few elements to style and lay out as it can.
function drawScale(group, from, to) {
  const step = tickStep(to - from);
  const toX = (ms) => ((ms - from) / (to - from)) * waveWidth;
  let ticks = '';
  const labels = svgElement('text', { y: axisY + 12 });
  for (let ms = Math.ceil(from / step) * step; ms <= to + step * 1e-6; ms += step) {
    const x = toX(ms);
    ticks += `M${x} ${axisY - 3}V${axisY + 1}`;
    const label = svgElement('tspan', { x: Math.min(Math.max(x, 8), waveWidth - 8) });
    label.textContent = tickLabel(ms, step);
    labels.append(label);
  }
  const unit = svgElement('tspan', { class: 'wave-unit', x: waveWidth });
  unit.textContent = 'ms';
  labels.append(unit);
  group.replaceChildren(svgElement('path', { class: 'wave-ticks', d: ticks }), labels);
}

// ---- Entries ----

function clockTime(ms) {
  const time = new Date(Number(ms) || 0);
  const pad = (value, width = 2) => String(value).padStart(width, '0');
  return `${pad(time.getHours())}:${pad(time.getMinutes())}:${pad(time.getSeconds())}.${pad(time.getMilliseconds(), 3)}`;
}

function keysText(keys) {
  if (!Array.isArray(keys) || keys.length === 0) return 'no catalogue key';
  return keys.map((key) => `${key.key} · model ${key.model}`).join(', ');
}

function decodeText(record) {
  const parts = [record.decoded || 'not decoded'];
  if (Number(record.carrier_hz) > 0) parts.push(`${(record.carrier_hz / 1000).toFixed(1)} kHz`);
  parts.push(`${Number(record.duration_ms || 0).toFixed(1)} ms`);
  return parts.join(' · ');
}

function stateText(record) {
  if (record.received) return 'received';
  return record.sent ? 'sent' : `not sent: ${record.failure || 'no reason given'}`;
}

// Stores the model that a received signal points to, as the model screen's buttons do.
async function useModel(button, model) {
  button.disabled = true;
  try {
    await postAction('/api/use-model', { model });
    button.textContent = `Model ${model} stored`;
  } catch (error) {
    button.textContent = error instanceof HttpError ? `Not stored: ${error.message}` : 'Not stored: the app cannot be reached';
  }
  button.disabled = false;
}

function useModelButton(model) {
  const button = htmlText('button', 'signal-use-model', `Use model ${model}`);
  button.type = 'button';
  button.addEventListener('click', () => useModel(button, model));
  return button;
}

function drawEntry(record) {
  const entry = document.createElement('li');
  entry.className = 'signal';
  entry.dataset.seq = String(record.seq);
  entry.dataset.state = record.received ? 'received' : record.sent ? 'sent' : 'failed';
  const head = document.createElement('div');
  head.className = 'signal-head';
  const time = htmlText('time', 'signal-time', clockTime(record.time_ms));
  time.dateTime = new Date(Number(record.time_ms) || 0).toISOString();
  head.append(
    time,
    htmlText('span', 'signal-keys', keysText(record.keys)),
    htmlText('span', 'signal-state', stateText(record)),
  );
  if (record.use_model === 1 || record.use_model === 2) head.append(useModelButton(record.use_model));
  entry.append(head, htmlText('div', 'signal-decode', decodeText(record)), drawWaveform(record));
  return entry;
}

// Written only when it changes: the same text written again is a new text node to lay out and
// paint, at every signal once the list is full.
function updateCount() {
  const count = monitorEntries.size ? `(${monitorEntries.size})` : '';
  if (monitorCount.textContent !== count) monitorCount.textContent = count;
  if (monitorEmpty.hidden !== monitorEntries.size > 0) monitorEmpty.hidden = monitorEntries.size > 0;
}

// Adds one record in its place (newest first); drops the oldest beyond the limit.
function addSignal(record) {
  const seq = Number(record.seq);
  if (!Number.isSafeInteger(seq) || monitorEntries.has(seq)) return;
  const entry = drawEntry(record);
  let before = monitorList.firstElementChild;
  while (before && Number(before.dataset.seq) > seq) before = before.nextElementSibling;
  monitorList.insertBefore(entry, before);
  monitorEntries.set(seq, entry);
  monitorNewest = Math.max(monitorNewest, seq);
  while (monitorEntries.size > monitoredSignals) {
    const oldest = monitorList.lastElementChild;
    monitorEntries.delete(Number(oldest.dataset.seq));
    oldest.remove();
  }
  updateCount();
}

function clearSignals() {
  monitorEntries.clear();
  monitorList.replaceChildren();
  monitorNewest = 0;
  updateCount();
}

// The records after `since` that the server still keeps.
export function catchUp(since) {
  if (monitorCatchingUp) return monitorCatchingUp;
  monitorCatchingUp = (async () => {
    try {
      const response = await fetch(`/api/signals?since=${since}`, { cache: 'no-store', headers: authHeaders() });
      if (response.ok) {
        const { signals } = await response.json();
        for (const record of signals || []) addSignal(record);
      }
    } catch {
      // Offline: the stream's next record tries again.
    }
    monitorCatchingUp = null;
  })();
  return monitorCatchingUp;
}

// A record from the event stream.
export function monitorSignal(record) {
  const seq = Number(record.seq);
  // A lower seq than one already shown, and not a repeat of it: the app was started again.
  if (seq <= monitorNewest && !monitorEntries.has(seq)) clearSignals();
  const missed = monitorNewest > 0 && seq > monitorNewest + 1;
  const since = monitorNewest;
  addSignal(record);
  if (missed) catchUp(since);
}
