// The remote's page: renders the snapshots that GET /api/events brings (GET /api/state once at
// first), sends taps, the back key and pause/resume. Nothing the server sends is ever parsed as
// HTML.
'use strict';

const screenElement = document.getElementById('screen');
const overlaysElement = document.getElementById('overlays');
const toastsElement = document.getElementById('toasts');
const noticeElement = document.getElementById('notice');
const connectionElement = document.getElementById('connection');
const phoneElement = document.getElementById('phone');

// ---- Talking to tvremote ----

class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

async function request(method, path, body) {
  const options = { method, headers: {}, cache: 'no-store' };
  if (body !== undefined) {
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify(body);
  }
  const response = await fetch(path, options);
  const text = await response.text();
  let data = null;
  try {
    data = text ? JSON.parse(text) : null;
  } catch {
    data = null;
  }
  if (!response.ok) {
    throw new HttpError(response.status, (data && data.error) || response.statusText);
  }
  return data;
}

// ---- Colour markup: <color=#RRGGBB>…</color> becomes spans ----

const markupTag = /<color=(#[0-9a-fA-F]{6}(?:[0-9a-fA-F]{2})?)>|<\/color>/g;

// Appends `text` to `parent` as text nodes and coloured spans; anything that is not a colour
// tag stays literal text.
function appendMarkup(parent, text) {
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

// The objects as a tree: each node is {object, children}. Objects come parents first, each
// subtree in one run, so the nearest open ancestor of the parent's name is the parent.
function buildTree(objects) {
  const roots = [];
  const open = [];
  for (const object of objects) {
    const node = { object, children: [] };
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
    element.addEventListener('click', (event) => {
      // A key inside a clickable panel is the key's click, not the panel's.
      event.stopPropagation();
      clickObject(object.name);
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
  element.hidden = !object.shown;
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
  renderNodes(screenElement, nodes, childElements(screenElement));
}

// Overlays of the kinds a page script registers (ads, the store's prompts) are drawn by that
// script; every other overlay is shown as a plain card.
const overlayDrawers = [];

function registerOverlayDrawer(kinds, draw) {
  overlayDrawers.push({ kinds, draw });
}

function postOverlay(id, action) {
  return act('/api/overlay', { id, action });
}

function renderOverlays(overlays) {
  const drawn = new Set();
  for (const { kinds, draw } of overlayDrawers) {
    draw(overlays.filter((overlay) => kinds.includes(overlay.kind)), postOverlay);
    for (const kind of kinds) drawn.add(kind);
  }
  renderOverlayCards(overlays.filter((overlay) => !drawn.has(overlay.kind)));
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
function latestSnapshot() {
  return lastSnapshot;
}

// The event stream brings snapshots in order, so the latest is always the newest. (Versions are
// not compared for order: a restarted server counts from the start again.)
function render(snapshot) {
  lastSnapshot = snapshot;
  document.body.dataset.scene = snapshot.scene;
  renderScene(snapshot);
  renderOverlays(snapshot.overlays || []);
  renderToasts(snapshot.toasts || []);
  if (snapshot.quit) {
    showQuit();
  } else if (quitShown) {
    // The app was started again and this page has found it.
    quitShown = false;
    phoneElement.classList.remove('ended');
    showNotice('');
  }
}

function showNotice(text) {
  noticeElement.textContent = text;
  noticeElement.hidden = !text;
}

function showQuit() {
  if (quitShown) return;
  quitShown = true;
  phoneElement.classList.add('ended');
  showNotice('The app has closed. Start tvremote again to use the remote.');
}

// ---- Keeping up with the server ----

// Snapshots rendered from the event stream; a GET that one overtook is stale when it lands.
let streamed = 0;
let refreshing = null;

// One GET at a time: the first look, and after the stream was refused (the answer says why).
async function refresh() {
  if (refreshing) return refreshing;
  refreshing = (async () => {
    const before = streamed;
    try {
      const snapshot = await request('GET', '/api/state');
      if (streamed === before) render(snapshot);
      setConnection('connected');
    } catch (error) {
      reportProblem(error);
    }
    refreshing = null;
  })();
  return refreshing;
}

function setConnection(state) {
  connectionElement.dataset.state = state;
  if (state === 'connected' && !quitShown) showNotice('');
}

function reportProblem(error) {
  if (error instanceof HttpError && error.status === 401) {
    setConnection('locked');
    showNotice('tvremote was restarted: open the address it printed at start.');
  } else if (!(error instanceof HttpError)) {
    setConnection('offline');
    if (!quitShown) showNotice('Waiting for tvremote…');
  } else {
    console.warn(`tvremote: ${error.status} ${error.message}`);
  }
}

let events = null;
let reconnectTimer = null;

function connectEvents() {
  clearTimeout(reconnectTimer);
  if (events) events.close();
  events = new EventSource('/api/events');
  events.addEventListener('open', () => setConnection('connected'));
  // Each state event carries the whole snapshot.
  events.addEventListener('state', (event) => {
    streamed += 1;
    render(JSON.parse(event.data));
    setConnection('connected');
  });
  events.addEventListener('vibration', () => vibrate());
  // The IR monitor's records (monitor.js, loaded first).
  events.addEventListener('signal', (event) => monitorSignal(JSON.parse(event.data)));
  // The server goes right after telling; the event itself is the news.
  events.addEventListener('quit', () => showQuit());
  events.addEventListener('error', () => {
    // The browser retries by itself unless the server refused the stream (say, after a
    // restart with a new token); then we retry, and learn why through a plain request.
    if (events.readyState === EventSource.CLOSED) {
      reconnectTimer = setTimeout(() => {
        refresh();
        connectEvents();
      }, 1000);
    }
    if (!quitShown) setConnection('offline');
  });
}

function vibrate() {
  if (typeof navigator.vibrate === 'function') navigator.vibrate(40);
  phoneElement.classList.remove('buzz');
  // Restarts the animation when buzzes come close together.
  void phoneElement.offsetWidth;
  phoneElement.classList.add('buzz');
}

// ---- Input ----

// The answer's version is already published: its snapshot comes over the event stream. A 500
// means what the tap was for failed (say, the store could not write): the person is told why.
async function act(path, body) {
  try {
    await request('POST', path, body);
  } catch (error) {
    if (error instanceof HttpError && error.status === 500) showFailure(error.message);
    else reportProblem(error);
  }
}

const failureElement = document.getElementById('failure');

// The server's reason names the object first; the person knows what they tapped.
function showFailure(message) {
  const reason = message.replace(/^the click on ".*?" failed: /, '');
  document.getElementById('failure-text').textContent = `Your setting could not be saved: ${reason}`;
  failureElement.hidden = false;
}

document.getElementById('failure-close').addEventListener('click', () => {
  failureElement.hidden = true;
});

function clickObject(name) {
  return act('/api/click', { object: name });
}

function pressBack() {
  return act('/api/back', {});
}

document.addEventListener('visibilitychange', () => {
  act('/api/pause', { paused: document.visibilityState === 'hidden' });
});

phoneElement.addEventListener('animationend', () => phoneElement.classList.remove('buzz'));

refresh();
connectEvents();
