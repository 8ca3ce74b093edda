// The page's wiring: each part of the page, and what it hands the others.
import { registerOverlayDrawer, startPage } from './app.js';
import { followKeyboard } from './keyboard.js';
import { followLayers } from './layers.js';
import { catchUp, monitorSignal } from './monitor.js';
import { renderAdOverlays } from './overlays.js';
import { followScrolling } from './scroll_hint.js';
import { renderStorePrompts } from './store_prompts.js';

registerOverlayDrawer(['ad'], renderAdOverlays);
registerOverlayDrawer(['store', 'open_url'], renderStorePrompts);
followLayers();
followScrolling(document.getElementById('screen'), document.getElementById('screen-frame'));
followKeyboard();
// The IR monitor keeps the stream's signal records; records that may have gone by unseen are
// asked for again (entries already shown are skipped).
startPage({ signal: monitorSignal, missed: () => catchUp(0) });
