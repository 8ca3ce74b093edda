// What lies over what on the phone's screen: the screen, its open panels, the ads and the
// store's prompts. Whatever a layer covers is inert (no tap, no focus, hidden from assistive
// technology); focus moves into a layer when it opens, stays in it on Tab, and goes back to where
// it was when it closes (or to the screen's first key, never to the page's body); the back key
// (Escape or ◁) goes to the top layer first.
import { latestSnapshot, pressBack } from './app.js';
import { adLayer } from './overlays.js';
import { storeLayer } from './store_prompts.js';

// What the server says a tap cannot reach now (each object's covered_by), so the page never
// disagrees with it. An object that holds a reachable one (the screen's root under a panel, the
// row of a key left beside it) stays live itself: inert would reach down to what it holds.
function coveredObjects(snapshot) {
  const parentOf = new Map(snapshot.objects.map((object) => [object.name, object.parent]));
  const holdsReachable = new Set();
  for (const object of snapshot.objects) {
    if (object.covered_by !== null) continue;
    for (let name = object.parent; name !== null && name !== undefined && !holdsReachable.has(name); name = parentOf.get(name)) {
      holdsReachable.add(name);
    }
  }
  return new Set(
    snapshot.objects
      .filter((object) => object.covered_by !== null && !holdsReachable.has(object.name))
      .map((object) => object.name),
  );
}

// What stays in reach beside an open panel (the server's covered_by is null while something else
// is covered): it is drawn over the panel's backdrop so that a tap lands on it.
function besideLayerObjects(snapshot) {
  if (snapshot.objects.every((object) => object.covered_by === null)) return new Set();
  return new Set(
    snapshot.objects
      .filter((object) => object.covered_by === null && object.kind !== 'panel')
      .map((object) => object.name),
  );
}

const screenLayerElement = document.getElementById('screen');
const layerRoots = [adLayer, storeLayer];

// The layers drawn over the screen, bottom first: full-screen ads, then store prompts and links.
function overlayLayers() {
  return [...layerRoots[0].querySelectorAll(':scope > .ad-full'), ...layerRoots[1].children];
}

function topPanel(covered) {
  const panels = [...screenLayerElement.querySelectorAll('.kind-panel')]
    .filter((panel) => panel.checkVisibility() && !covered.has(panel.dataset.name));
  return panels[panels.length - 1] || null;
}

function layerKey(element) {
  if (!element) return 'screen';
  if (element.dataset.name) return `panel:${element.dataset.name}`;
  return `overlay:${element.dataset.id ?? element.textContent}`;
}

// How to find an element again after its layer was drawn anew.
function focusSelector(element) {
  if (element.dataset.name) return `[data-name="${CSS.escape(element.dataset.name)}"]`;
  return element.classList.length ? `.${CSS.escape(element.classList[0])}` : null;
}

function focusable(element) {
  return element && element.isConnected && !element.closest('[inert]') && element.checkVisibility();
}

// The keys that Tab goes round in `layer`, in order: its own and those left in reach beside it.
function keysOf(layer) {
  const keys = new Set(layer.querySelectorAll('button, a[href]'));
  if (layer.dataset.name) for (const key of screenLayerElement.querySelectorAll('button.beside-layer')) keys.add(key);
  return [...keys].filter(focusable).sort((a, b) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
}

// A layer opens with the answer that changes nothing focused: its close button when it has one
// (an ad's ✕: Enter on the ad itself would open the advertiser), the exit dialog's "no" (Enter
// must not quit the app), else its first key.
function focusInto(layer) {
  const stay = layer.dataset.name === 'exitDialog' ? layer.querySelector('[data-name="noBtn"]') : null;
  const target = layer.querySelector('.ad-close, .store-close') || stay || keysOf(layer)[0];
  if (target) target.focus();
}

// Open layers under the top one, each with the element that had focus when the next opened.
const openLayers = [{ key: 'screen', returnTo: null }];
let lastFocus = null;

document.addEventListener('focusin', (event) => {
  lastFocus = { element: event.target, selector: focusSelector(event.target) };
});

// Focus back on `remembered`, or its twin in `within`, or else on the first key of `within`.
function refocus(remembered, within) {
  if (remembered && focusable(remembered.element)) {
    remembered.element.focus();
    return;
  }
  const again = remembered && remembered.selector && within.querySelector(remembered.selector);
  const target = focusable(again) ? again : keysOf(within)[0];
  if (target) target.focus();
}

function followFocus(top) {
  const key = layerKey(top);
  const within = top || screenLayerElement;
  const current = openLayers[openLayers.length - 1];
  if (current.key === key) {
    // Redrawn in place: focus that went with the old element comes back to its twin.
    const lost = lastFocus && !lastFocus.element.isConnected;
    if (lost && (document.activeElement === document.body || !document.activeElement)) refocus(lastFocus, within);
    return;
  }
  const below = openLayers.findIndex((layer) => layer.key === key);
  if (below >= 0) {
    const closed = openLayers.splice(below + 1);
    refocus(closed[0].returnTo, within);
  } else {
    openLayers.push({ key, returnTo: lastFocus && lastFocus.element.isConnected ? lastFocus : null });
    focusInto(within);
  }
}

// The layer on top now, or null when only the screen is.
function currentLayer() {
  const snapshot = latestSnapshot();
  if (!snapshot) return null;
  const overlays = overlayLayers();
  return overlays[overlays.length - 1] || topPanel(coveredObjects(snapshot));
}

function updateLayers() {
  const snapshot = latestSnapshot();
  if (!snapshot) return;
  const covered = coveredObjects(snapshot);
  const overlays = overlayLayers();
  // Under a full-screen layer the screen is out of reach as a whole, its scrolling included.
  screenLayerElement.inert = overlays.length > 0;
  const beside = besideLayerObjects(snapshot);
  for (const element of screenLayerElement.querySelectorAll('[data-name]')) {
    element.inert = covered.has(element.dataset.name);
    element.classList.toggle('beside-layer', beside.has(element.dataset.name));
  }
  const top = overlays[overlays.length - 1] || null;
  // Banners lie under the full-screen ads; each layer lies under the ones after it.
  for (const banner of layerRoots[0].querySelectorAll('.ad-banner')) banner.inert = top !== null;
  overlays.forEach((layer, index) => {
    layer.inert = index < overlays.length - 1;
  });
  followFocus(top || topPanel(covered));
}


// Tab and Shift+Tab go round the keys of the layer on top, when one is open.
function keepTabInLayer(event) {
  if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey) return;
  const top = openLayers[openLayers.length - 1];
  if (top.key === 'screen') return;
  const layer = currentLayer();
  if (!layer) return;
  const keys = keysOf(layer);
  if (!keys.length) return;
  event.preventDefault();
  const at = keys.indexOf(document.activeElement);
  const step = event.shiftKey ? -1 : 1;
  keys[(at + step + keys.length + (at < 0 && step < 0 ? 1 : 0)) % keys.length].focus();
}

// The back key closes the ad or store prompt on top as its close button would; under none, it
// is the app's.
function pressBackOnTop() {
  const overlays = overlayLayers();
  const close = overlays.length && overlays[overlays.length - 1].querySelector('.ad-close, .store-close');
  if (close) close.click();
  else pressBack();
}

// Follows every redraw of the screen or of a layer, after the drawing is done, and the back key.
export function followLayers() {
  new MutationObserver(updateLayers).observe(document.getElementById('phone'), {
    subtree: true,
    childList: true,
    attributes: true,
    attributeFilter: ['hidden'],
  });
  document.getElementById('back').addEventListener('click', pressBackOnTop);
  document.addEventListener('keydown', keepTabInLayer);
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && !event.repeat) {
      event.preventDefault();
      pressBackOnTop();
    }
  });
}
