// The app store's prompts, drawn over the phone's screen from the snapshot's overlays of kind
// "store": the review prompt (flow "review") and the immediate update (flow "update"), each
// with a button that closes it. Overlays of kind "open_url" are addresses the app asks to open:
// each is opened once in a new tab, then closed. Nothing is parsed as HTML.

export const storeLayer = (() => {
  const layer = document.createElement('aside');
  layer.setAttribute('aria-label', 'Store');
  layer.className = 'store-layer';
  layer.id = 'store-layer';
  document.getElementById('screen-frame').after(layer);
  return layer;
})();

const storeFlows = {
  review: {
    title: 'Enjoying TV Remote?',
    text: 'The store asks you to rate the app. On a phone, its own review prompt is here.',
  },
  update: {
    title: 'Update available',
    text: 'The store is installing a newer version of TV Remote; the app restarts when it is done.',
  },
};

function storeElement(tag, className, text) {
  const element = document.createElement(tag);
  element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

// A card over the screen, in the store's colours, with a close button that runs `close`.
function storeCard(flow, title, body, close, label) {
  const element = storeElement('div', 'store-prompt');
  element.dataset.flow = flow;
  element.setAttribute('role', 'dialog');
  element.setAttribute('aria-label', title);
  const card = storeElement('div', 'store-card');
  const button = storeElement('button', 'store-close', label);
  button.type = 'button';
  button.addEventListener('click', close);
  card.append(storeElement('span', 'store-badge', 'Store'), storeElement('div', 'store-title', title),
    ...body, button);
  element.append(card);
  return element;
}

function drawStorePrompt(prompt, post) {
  const flow = storeFlows[prompt.flow] || { title: 'Store', text: '' };
  const body = [storeElement('p', 'store-text', flow.text)];
  if (typeof prompt.allow_asset_pack_deletion === 'boolean') {
    body.push(storeElement('p', 'store-detail', prompt.allow_asset_pack_deletion
      ? 'Asset packs may be deleted to make room.' : 'Asset packs are kept.'));
  }
  const element = storeCard(prompt.flow, flow.title, body, () => post(prompt.id, 'close'), 'Close');
  element.dataset.id = prompt.id;
  return element;
}

// Links the browser kept the page from opening by itself: shown until dismissed here.
const blockedLinks = [];
const urlsHandled = new Set();

function drawBlockedLink(href) {
  const text = storeElement('p', 'store-text', 'Your browser kept this page from opening ');
  const link = storeElement('a', '', href);
  link.href = href;
  link.target = '_blank';
  link.rel = 'noopener noreferrer';
  text.append(link);
  return storeCard('link', 'Open link', [text], () => {
    blockedLinks.splice(blockedLinks.indexOf(href), 1);
    drawStoreLayer();
  }, 'Dismiss');
}

// Web addresses only: anything else (a script, a file) is not opened.
function webAddress(text) {
  try {
    const url = new URL(text, window.location.href);
    return url.protocol === 'https:' || url.protocol === 'http:' ? url.href : null;
  } catch {
    return null;
  }
}

function openRequestedUrl(request, post) {
  if (urlsHandled.has(request.id)) return;
  urlsHandled.add(request.id);
  const href = webAddress(request.url);
  if (href) {
    const tab = window.open(href, '_blank');
    if (tab) {
      tab.opener = null;
    } else {
      blockedLinks.push(href);
    }
  } else {
    console.warn(`tvremote: not opening ${request.url}: not a web address`);
  }
  post(request.id, 'close');
}

let storePrompts = [];
let storePost = () => {};

function drawStoreLayer() {
  storeLayer.replaceChildren(
    ...storePrompts.map((prompt) => drawStorePrompt(prompt, storePost)),
    ...blockedLinks.map(drawBlockedLink),
  );
}

// Draws `overlays` (the snapshot's, of any kind; only store prompts are drawn) and opens the
// requested URLs. `post(id, action)` sends POST /api/overlay with action "close" or "click".
export function renderStorePrompts(overlays, post) {
  storePost = post;
  storePrompts = overlays.filter((overlay) => overlay.kind === 'store');
  for (const request of overlays) {
    if (request.kind === 'open_url') openRequestedUrl(request, post);
  }
  drawStoreLayer();
}
