// The page's main-thread time by phase, from a Chromium trace taken over CDP: each trace event
// of the renderer's main thread counts its own time only (its duration less its children's),
// under the phase its name belongs to. What the bench's own DevTools calls cost the page (its
// evaluate calls, the tracing) counts apart, as 'devtools', whatever it ran.

const categories = [
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'disabled-by-default-devtools.timeline.frame',
  'blink',
  'cc',
  'benchmark',
  'toplevel',
  'v8',
].join(',');

// Trace event names by phase; an event of no phase here counts under its parent's.
const phaseOf = new Map([
  ['UpdateLayoutTree', 'style'],
  ['Blink.Style.UpdateTime', 'style'],
  ['Document::updateStyle', 'style'],
  ['Layout', 'layout'],
  ['Blink.Layout.UpdateTime', 'layout'],
  ['PrePaint', 'prepaint'],
  ['Blink.PrePaint.UpdateTime', 'prepaint'],
  ['Blink.CompositingInputs.UpdateTime', 'prepaint'],
  ['Paint', 'paint'],
  ['Blink.Paint.UpdateTime', 'paint'],
  ['PaintImage', 'paint'],
  ['Layerize', 'layerize'],
  ['Blink.CompositingCommit.UpdateTime', 'layerize'],
  ['PaintArtifactCompositor::Update', 'layerize'],
  ['UpdateLayer', 'layerize'],
  ['Commit', 'commit'],
  ['ProxyMain::BeginMainFrame::commit', 'commit'],
  ['IntersectionObserverController::computeIntersections', 'intersections'],
  ['Blink.Accessibility.UpdateTime', 'accessibility'],
  ['HitTest', 'hit test'],
  ['EventHandler::handleMousePressEvent', 'input'],
  ['EventHandler::handleMouseReleaseEvent', 'input'],
  ['EventHandler::handleMouseMoveEvent', 'input'],
  ['FunctionCall', 'script'],
  ['EvaluateScript', 'script'],
  ['v8.run', 'script'],
  ['v8.callFunction', 'script'],
  ['BlinkScheduler_PerformMicrotaskCheckpoint', 'script'],
  ['ResourceFetcher::requestResource', 'fetch'],
  ['V8.GCScavenger', 'gc'],
  ['MinorGC', 'gc'],
  ['MajorGC', 'gc'],
  ['ParseHTML', 'parse'],
  ['ParseAuthorStyleSheet', 'parse'],
]);

export async function startTrace(cdp) {
  await cdp.send('Tracing.start', { categories, transferMode: 'ReturnAsStream' });
}

async function readStream(cdp, handle) {
  let text = '';
  for (;;) {
    const chunk = await cdp.send('IO.read', { handle, size: 1 << 20 });
    text += chunk.base64Encoded ? Buffer.from(chunk.data, 'base64').toString() : chunk.data;
    if (chunk.eof) break;
  }
  await cdp.send('IO.close', { handle });
  return JSON.parse(text);
}

export async function stopTrace(cdp) {
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.end');
  const { stream } = await done;
  const trace = await readStream(cdp, stream);
  return Array.isArray(trace) ? trace : trace.traceEvents;
}

// The renderer main thread with the most events: the page's.
function mainThread(events) {
  const counts = new Map();
  for (const event of events) {
    if (event.ph === 'M' && event.name === 'thread_name' && event.args?.name === 'CrRendererMain') {
      counts.set(`${event.pid}:${event.tid}`, 0);
    }
  }
  for (const event of events) {
    const key = `${event.pid}:${event.tid}`;
    if (counts.has(key)) counts.set(key, counts.get(key) + 1);
  }
  return [...counts.entries()].sort((a, b) => b[1] - a[1])[0]?.[0];
}

// Complete events ('X') and begin/end pairs of one thread as [start, end, name, args, cpu] in µs,
// cpu being the thread's CPU time over the span where the trace has it.
function spans(events, thread) {
  const result = [];
  const open = [];
  for (const event of events) {
    if (`${event.pid}:${event.tid}` !== thread) continue;
    if (event.ph === 'X' && event.dur !== undefined) result.push([event.ts, event.ts + event.dur, event.name, event.args, event.tdur ?? event.dur]);
    else if (event.ph === 'B') open.push(event);
    else if (event.ph === 'E' && open.length) {
      const begin = open.pop();
      result.push([begin.ts, event.ts, begin.name, begin.args, (event.tts ?? event.ts) - (begin.tts ?? begin.ts)]);
    }
  }
  return result.sort((a, b) => a[0] - b[0] || b[1] - a[1]);
}

function fromDevTools(name, args) {
  return name === 'Receive mojo message' && args?.chrome_mojo_event_info?.mojo_interface_tag?.startsWith('blink.mojom.DevTools');
}

// Milliseconds of the main thread's CPU time per phase over the trace, divided by `presses`
// ('other' is time in tasks outside any named phase); 'tasks' is the wall time of all tasks
// and 'tasks CPU' their CPU time, and 'main frames' how many frames the main thread drew.
export function phaseBreakdown(events, presses) {
  const thread = mainThread(events);
  const totals = new Map();
  const add = (phase, us) => totals.set(phase, (totals.get(phase) || 0) + us);
  const stack = [];
  const close = (until) => {
    while (stack.length && stack[stack.length - 1].end <= until) {
      const done = stack.pop();
      add(done.phase, Math.max(0, done.cpu - done.childrenCpu));
      if (stack.length) stack[stack.length - 1].childrenCpu += done.cpu;
    }
  };
  for (const [start, end, name, args, cpu] of spans(events, thread)) {
    close(start);
    const parent = stack[stack.length - 1];
    const isTask = name === 'ThreadControllerImpl::RunTask' || name === 'RunTask';
    if (!parent && !isTask) continue;
    let phase = phaseOf.get(name) ?? (parent ? parent.phase : 'other');
    if (parent?.phase === 'devtools' || fromDevTools(name, args)) phase = 'devtools';
    stack.push({ end: Math.min(end, parent ? parent.end : end), phase, cpu, childrenCpu: 0 });
    if (!parent) {
      add('tasks', end - start);
      add('tasks CPU', cpu);
    }
  }
  close(Infinity);
  const frames = events.filter((event) => `${event.pid}:${event.tid}` === thread && event.name === 'BeginMainThreadFrame');
  const result = { 'main frames': frames.length / presses };
  for (const [phase, us] of [...totals.entries()].sort((a, b) => b[1] - a[1])) result[phase] = us / 1000 / presses;
  return result;
}
