// The remote's page: renders the snapshot and the changes that GET /api/events brings, sends
// taps, the back key and pause/resume. Nothing the server sends is ever parsed as HTML.
import { HttpError, authHeaders, hasToken, httpError, onNewToken, openAddressNotice, postAction } from './access.js';
import { describeElement, describeState } from './accessibility.js';
import { renderDoors } from './doors.js';
import { followPresses, holdDown, showAnswering } from './pressed_look.js';

const screenElement = document.getElementById('screen');
const overlaysElement = document.getElementById('overlays');
const toastsElement = document.getElementById('toasts');
const noticeElement = document.getElementById('notice');
const connectionElement = document.getElementById('connection');
const phoneElement = document.getElementById('phone');

// ---- Colour markup: <color=#RRGGBB>…</color> becomes spans ----

const markupTag = /<color=(#[0-9a-fA-F]{6}(?:[0-9a-fA-F]{2})?)>|<\/color>/g;

// Appends `text` to `parent` as text nodes and coloured spans; anything that is not a colour
// tag stays literal text.
export function appendMarkup(parent, text) {
  const stack = [parent];
  let last = 0;
  for (const match of text.matchAll(markupTag)) {
    const top = stack[stack.length - 1];
    if (match.index > last) top.append(text.slice(last, match.index));
    if (match[1]) {
      const span = document.createElement('span');
      span.className = 'markup-colour';
      span.style.color = match[1];
      top.append(span);
      stack.push(span);
    } else if (stack.length > 1) {
      stack.pop();
    } else {
      top.append(match[0]);
    }
    last = match.index + match[0].length;
  }
  if (last < text.length) stack[stack.length - 1].append(text.slice(last));
}

// ---- Rendering the snapshot ----

// The objects as a tree: each node is {object, index, children}, index being the object's place
// in the snapshot's list. Objects come parents first, each subtree in one run, so the nearest
// open ancestor of the parent's name is the parent.
function buildTree(objects) {
  const roots = [];
  const open = [];
  for (const [index, object] of objects.entries()) {
    const node = { object, index, children: [] };
    while (open.length && open[open.length - 1].object.name !== object.parent) open.pop();
    if (object.parent === null || !open.length) {
      roots.push(node);
      open.length = 0;
    } else {
      open[open.length - 1].children.push(node);
    }
    open.push(node);
  }
  return roots;
}

const elementTags = { button: 'button', label: 'span', slider: 'div', panel: 'div', object: 'div' };

function createElementFor(object) {
  const element = document.createElement(elementTags[object.kind] || 'div');
  element.dataset.name = object.name;
  element.dataset.kind = object.kind;
  element.classList.add('object', `kind-${object.kind}`);
  if (object.kind === 'button') element.type = 'button';
  describeElement(element, object);
  if (object.kind === 'slider') {
    const fill = document.createElement('div');
    fill.className = 'slider-fill';
    element.append(fill);
  }
  if (object.clickable) {
    element.dataset.clickable = '';
    element.addEventListener('click', (event) => {
      // A key inside a clickable panel is the key's click, not the panel's.
      event.stopPropagation();
      clickDrawn(element, object.name);
    });
  }
  return element;
}

// Panels keep their content on a card; a tap on the card beside the keys still reaches the
// panel, as a tap on the panel's background does.
function contentHolder(element, object) {
  if (object.kind !== 'panel') return element;
  let card = element.querySelector(':scope > .panel-card');
  if (!card) {
    card = document.createElement('div');
    card.className = 'panel-card';
    element.append(card);
  }
  return card;
}

function updateElement(element, object) {
  // Set only when it differs: each write of `hidden` is a mutation that the layers follow.
  if (element.hidden === object.shown) element.hidden = !object.shown;
  element.classList.toggle('highlight', object.highlight);
  describeState(element, object);
  if (object.kind === 'label') {
    if (element.dataset.text !== object.text) {
      element.dataset.text = object.text ?? '';
      element.replaceChildren();
      appendMarkup(element, object.text ?? '');
    }
  } else if (object.kind === 'slider') {
    const span = object.max - object.min;
    const fraction = span > 0 ? (object.value - object.min) / span : 0;
    const percent = Math.max(0, Math.min(100, fraction * 100));
    element.firstElementChild.style.width = `${percent}%`;
    element.setAttribute('aria-valuenow', String(object.value));
    element.setAttribute('aria-valuemin', String(object.min));
    element.setAttribute('aria-valuemax', String(object.max));
  }
}

// The element drawn for each object of the snapshot on screen, by the object's index; none for
// the objects kept across scenes.
let objectElements = [];

// Renders `nodes` into `holder`, reusing the elements of objects that are still there so that
// a tap in progress is never lost to a rebuilt element.
function renderNodes(holder, nodes, previous) {
  const wanted = [];
  const seen = new Map();
  for (const node of nodes) {
    const object = node.object;
    const count = (seen.get(object.name) || 0) + 1;
    seen.set(object.name, count);
    const key = `${object.kind}:${object.name}:${count}:${object.clickable}`;
    let element = previous.get(key);
    if (!element) {
      element = createElementFor(object);
      element.dataset.key = key;
    }
    previous.delete(key);
    objectElements[node.index] = element;
    updateElement(element, object);
    const childHolder = contentHolder(element, object);
    renderNodes(childHolder, node.children, childElements(childHolder));
    wanted.push(element);
  }
  wanted.forEach((element, index) => {
    if (holder.children[index] !== element) holder.insertBefore(element, holder.children[index] || null);
  });
  for (const stale of previous.values()) stale.remove();
}

function childElements(holder) {
  const map = new Map();
  for (const child of holder.children) {
    if (child.dataset.key) map.set(child.dataset.key, child);
  }
  return map;
}

// The current scene's objects. Objects kept across scenes (the app's services) have nothing
// to show; what they put on screen comes as overlays.
function renderScene(snapshot) {
  const [sceneRoot] = buildTree(snapshot.objects);
  if (screenElement.dataset.scene !== snapshot.scene) {
    screenElement.replaceChildren();
    screenElement.dataset.scene = snapshot.scene;
  }
  const nodes = sceneRoot ? sceneRoot.children : [];
  objectElements = [];
  renderNodes(screenElement, nodes, childElements(screenElement));
}

// Updates in place the elements of the objects that `changed` ([index, object] pairs) names.
// False, with nothing done, when one of them is no longer the object drawn at its index (a
// new kind, parent or click behaviour needs an element made anew).
function updateObjects(before, changed) {
  const same = ([index, object]) => {
    const old = before[index];
    return old && old.name === object.name && old.kind === object.kind && old.parent === object.parent
      && old.clickable === object.clickable;
  };
  if (!changed.every(same)) return false;
  for (const [index, object] of changed) {
    if (objectElements[index]) updateElement(objectElements[index], object);
  }
  return true;
}

// Overlays of the kinds a page script registers (ads, the store's prompts) are drawn by that
// script; every other overlay is shown as a plain card.
const overlayDrawers = [];

export function registerOverlayDrawer(kinds, draw) {
  overlayDrawers.push({ kinds, draw });
}

function postOverlay(id, action) {
  return act('/api/overlay', { id, action });
}

// What each drawer last drew: an overlay that did not change keeps its object across changes,
// so a drawer whose overlays are all the same ones is not called again.
const overlaysDrawn = new Map();

function sameItems(a, b) {
  return a !== undefined && a.length === b.length && a.every((item, index) => item === b[index]);
}

function drawOverlaysOf(draw, overlays) {
  if (sameItems(overlaysDrawn.get(draw), overlays)) return;
  overlaysDrawn.set(draw, overlays);
  draw(overlays, postOverlay);
}

function renderOverlays(overlays) {
  const drawn = new Set();
  for (const { kinds, draw } of overlayDrawers) {
    drawOverlaysOf(draw, overlays.filter((overlay) => kinds.includes(overlay.kind)));
    for (const kind of kinds) drawn.add(kind);
  }
  drawOverlaysOf(renderOverlayCards, overlays.filter((overlay) => !drawn.has(overlay.kind)));
}

function renderOverlayCards(overlays) {
  overlaysElement.replaceChildren();
  for (const overlay of overlays) {
    const card = document.createElement('div');
    card.className = 'overlay';
    card.dataset.kind = overlay.kind;
    card.dataset.id = overlay.id;
    const kind = document.createElement('div');
    kind.className = 'overlay-kind';
    kind.textContent = overlay.kind;
    const text = document.createElement('div');
    text.className = 'overlay-text';
    appendMarkup(text, overlay.text);
    card.append(kind, text);
    overlaysElement.append(card);
  }
}

// Each toast is shown once, for its own duration from when this page first saw it.
const toastsSeen = new Set();

function renderToasts(toasts) {
  for (const toast of toasts) {
    if (toastsSeen.has(toast.id)) continue;
    toastsSeen.add(toast.id);
    const element = document.createElement('div');
    element.className = 'toast';
    element.dataset.id = String(toast.id);
    element.textContent = toast.text;
    toastsElement.append(element);
    const seconds = Number(toast.duration) > 0 ? Number(toast.duration) : 2;
    setTimeout(() => {
      element.classList.add('leaving');
      setTimeout(() => element.remove(), 300);
    }, seconds * 1000);
  }
}

let quitShown = false;
let lastSnapshot = null;

// The snapshot now on screen; null before the first.
export function latestSnapshot() {
  return lastSnapshot;
}

// A whole snapshot: the scene is drawn again, reusing the elements it still has.
function render(snapshot) {
  lastSnapshot = snapshot;
  if (document.body.dataset.scene !== snapshot.scene) document.body.dataset.scene = snapshot.scene;
  renderScene(snapshot);
  renderOverlays(snapshot.overlays || []);
  renderToasts(snapshot.toasts || []);
  renderQuit(snapshot.quit);
  renderDoors(snapshot.doors);
}

// A change to the snapshot on screen: only what it names is drawn again.
function renderChange(change) {
  const before = lastSnapshot;
  const snapshot = applyChange(before, change);
  lastSnapshot = snapshot;
  if (change.objects && !updateObjects(before.objects, change.objects)) renderScene(snapshot);
  if (snapshot.overlays !== before.overlays) renderOverlays(snapshot.overlays || []);
  if (snapshot.toasts !== before.toasts) renderToasts(snapshot.toasts || []);
  if ('quit' in change) renderQuit(snapshot.quit);
  if ('doors' in change) renderDoors(snapshot.doors);
}

function renderQuit(quit) {
  if (quit) {
    showQuit();
  } else if (quitShown) {
    // The app was started again and this page has found it.
    quitShown = false;
    phoneElement.classList.remove('ended');
  }
}

// The snapshot that `change` (a "change" event) makes of `snapshot`, which has its `since`.
function applyChange(snapshot, change) {
  const next = { ...snapshot, version: change.version };
  if (change.objects) {
    next.objects = snapshot.objects.slice();
    for (const [index, object] of change.objects) next.objects[index] = object;
  }
  next.toasts = applyListChange(snapshot.toasts, change, 'toasts');
  next.overlays = applyListChange(snapshot.overlays, change, 'overlays');
  if ('vibrations' in change) next.vibrations = change.vibrations;
  if ('quit' in change) next.quit = change.quit;
  if ('doors' in change) next.doors = change.doors;
  return next;
}

// A list of items with ids: the whole new list, or those gone and those new or changed (these
// replace the item with their id, or come last).
function applyListChange(list, change, name) {
  if (change[name]) return change[name];
  const gone = change[`${name}_gone`] || [];
  const set = change[`${name}_set`] || [];
  if (!gone.length && !set.length) return list;
  const result = list.filter((item) => !gone.includes(item.id));
  for (const item of set) {
    const at = result.findIndex((other) => other.id === item.id);
    if (at >= 0) result[at] = item;
    else result.push(item);
  }
  return result;
}

function showNotice(text) {
  noticeElement.textContent = text;
  noticeElement.hidden = !text;
}

const notRunning = 'tvremote is not running. This page carries on when it is started again.';

function showQuit() {
  if (quitShown) return;
  quitShown = true;
  phoneElement.classList.add('ended');
  setConnection('offline');
}

// The dot and the notice say the same: connected, offline (not running), or locked (this page
// has no token that tvremote takes).
function setConnection(state, lockedWhy) {
  connectionElement.dataset.state = state;
  if (state === 'connected' && !quitShown) showNotice('');
  else if (state === 'offline') showNotice(notRunning);
  else if (state === 'locked') showNotice(openAddressNotice(lockedWhy));
}

function reportProblem(error) {
  if (error instanceof HttpError && error.status === 401) {
    setConnection('locked', 'tvremote does not take this page\'s token.');
  } else if (!(error instanceof HttpError)) {
    setConnection('offline');
  } else {
    console.warn(`tvremote: ${error.status} ${error.message}`);
  }
}

// ---- Following the event stream ----

// Read with fetch, since EventSource cannot send the token as a header. A stream that ends
// means the app went: the page says so at once, and tries again every second until the app is
// back on this address (with the same token, which it keeps across restarts).
const retryAfterMs = 1000;
let stream = null;
let retryTimer = null;

async function followEvents() {
  clearTimeout(retryTimer);
  if (stream) stream.abort();
  if (!hasToken()) {
    setConnection('locked', 'This page has no access token yet.');
    return;
  }
  const mine = new AbortController();
  stream = mine;
  let problem = null;
  try {
    const response = await fetch('/api/events', {
      headers: authHeaders(),
      cache: 'no-store',
      signal: mine.signal,
    });
    if (!response.ok) throw await httpError(response);
    await readEvents(response.body, mine);
  } catch (error) {
    problem = error;
  }
  if (stream !== mine || mine.signal.aborted) return;
  stream = null;
  if (problem instanceof HttpError && problem.status === 401) {
    // Only a new address can help: another tab opening it brings the token (see 'storage').
    reportProblem(problem);
    return;
  }
  // Refused for another reason (too many pages open): tvremote runs, so the page only waits.
  if (problem instanceof HttpError) reportProblem(problem);
  else setConnection('offline');
  retryTimer = setTimeout(followEvents, retryAfterMs);
}

// Server-Sent Events, one at a time as they come. The bytes are decoded here rather than by a
// decoding stream piped in between, whose promises would cost each chunk a few more turns.
async function readEvents(body, mine) {
  const reader = body.getReader();
  const decoder = new TextDecoder();
  let buffer = '';
  for (;;) {
    const { value, done } = await reader.read();
    if (done || mine.signal.aborted) return;
    buffer += decoder.decode(value, { stream: true });
    for (let end = buffer.indexOf('\n\n'); end >= 0; end = buffer.indexOf('\n\n')) {
      const block = buffer.slice(0, end);
      buffer = buffer.slice(end + 2);
      let name = 'message';
      let data = '';
      for (const line of block.split('\n')) {
        if (line.startsWith('event: ')) name = line.slice(7);
        else if (line.startsWith('data: ')) data += line.slice(6);
      }
      if (data) handleEvent(name, data, mine);
      if (mine.signal.aborted) return;
    }
  }
}

function handleEvent(name, data, mine) {
  if (name === 'state') {
    render(JSON.parse(data));
    setConnection('connected');
    streamHooks.started();
  } else if (name === 'change') {
    const change = JSON.parse(data);
    if (!lastSnapshot || change.since !== lastSnapshot.version) {
      // Out of step with the server: a new stream starts with the whole snapshot.
      followEvents();
      streamHooks.missed();
      return;
    }
    renderChange(change);
  } else if (name === 'vibration') {
    vibrate();
  } else if (name === 'signal') {
    streamHooks.signal(JSON.parse(data));
  } else if (name === 'quit') {
    // The server goes right after telling; the event itself is the news.
    showQuit();
  }
}

// The drawn phone buzzes too, as a desktop has nothing to vibrate: its edge glows from a
// vibration until 250 ms after the last, with nothing that moves. A shake would keep the browser
// drawing frame after frame, and meanwhile the frame after the next press waits for the screen's
// next refresh before the browser hands the page that press's answer: a frame later.
const buzzMs = 250;
let buzzTimer = null;

function vibrate() {
  if (typeof navigator.vibrate === 'function') navigator.vibrate(40);
  if (buzzTimer === null) phoneElement.classList.add('buzz');
  else clearTimeout(buzzTimer);
  buzzTimer = setTimeout(() => {
    buzzTimer = null;
    phoneElement.classList.remove('buzz');
  }, buzzMs);
}

// ---- Input ----

// Posts an action: true when it was taken. The answer's version is already published: its
// snapshot comes over the event stream. A 500 means what the tap was for failed (say, the store
// could not write): the person is told why.
async function act(path, body) {
  try {
    await postAction(path, body);
    return true;
  } catch (error) {
    if (error instanceof HttpError && error.status === 500) showFailure(error.reason);
    else reportProblem(error);
    return false;
  }
}

const failureElement = document.getElementById('failure');

// The reason alone: the person knows what they tapped.
function showFailure(reason) {
  document.getElementById('failure-text').textContent = `Your setting could not be saved: ${reason}`;
  failureElement.hidden = false;
}

document.getElementById('failure-close').addEventListener('click', () => {
  failureElement.hidden = true;
});

// A tap on the object drawn as `element`, which looks pressed until the answer.
function clickDrawn(element, name) {
  const answered = act('/api/click', { object: name });
  showAnswering(element, answered);
  return answered;
}

// The element drawn for the object `name` of the snapshot on screen, if any.
function drawnElement(name) {
  const index = lastSnapshot ? lastSnapshot.objects.findIndex((object) => object.name === name) : -1;
  return index >= 0 ? objectElements[index] : undefined;
}

// A click of the object `name` by the keyboard's key `code`: it looks pressed until that key
// comes up and the click is answered.
export function clickObject(name, code) {
  const element = drawnElement(name);
  if (!element) return act('/api/click', { object: name });
  holdDown(element, `key:${code}`);
  return clickDrawn(element, name);
}

export function pressBack() {
  return act('/api/back', {});
}

// What the event stream brings beside the snapshot, for whoever keeps it (the IR monitor, the
// notes beside the phone): `signal(record)` for each record as it comes, `missed()` when records
// may have gone by unseen (a gap in the stream, a new token), `started()` when a stream begins
// (a page opened, or the app reached again).
let streamHooks = { signal: () => {}, missed: () => {}, started: () => {} };

// Starts the page: follows the event stream and tells `hooks` (as streamHooks) what it brings.
export function startPage(hooks) {
  streamHooks = hooks;
  onNewToken(() => {
    followEvents();
    streamHooks.missed();
  });
  document.addEventListener('visibilitychange', () => {
    act('/api/pause', { paused: document.visibilityState === 'hidden' });
  });
  followPresses(screenElement, '[data-clickable]');
  followEvents();
  streamHooks.missed();
}
