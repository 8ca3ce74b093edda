// The desktop keyboard presses the remote's keys while the main screen is up. A key goes out
// as the click of its object, and only when a tap could reach that object now: shown with all
// its parents, and nothing over it (an open panel or popup that is not its own, a full-screen
// ad). Otherwise it does nothing, as a tap on a covered key would.
'use strict';

// The desktop keys and the objects they click come from keyboard_keys.js, which the build
// writes from the remote's key table.
const keyboardKeys = new Map(remoteKeyboardKeys);

// The object a tap on `name` would reach in `snapshot`, or null when it is hidden or covered.
// Objects come in drawing order: a visible panel after the object lies over it, unless the
// object is inside that panel.
function reachableObject(snapshot, name) {
  const objects = snapshot.objects;
  const index = objects.findIndex((object) => object.name === name);
  if (index < 0) return null;
  const target = objects[index];
  if (!target.visible || !target.clickable) return null;
  const ancestors = new Set();
  for (let parent = target.parent; parent !== null; ) {
    ancestors.add(parent);
    parent = objects.find((object) => object.name === parent)?.parent ?? null;
  }
  for (const object of objects.slice(index + 1)) {
    if (object.kind === 'panel' && object.visible && !ancestors.has(object.name)) return null;
  }
  return target;
}

function coveredByAd(snapshot) {
  return (snapshot.overlays || []).some((overlay) => overlay.kind === 'ad' && overlay.position === 'full');
}

function typingInField(target) {
  return target instanceof HTMLElement && (target.isContentEditable || target.matches('input, textarea, select'));
}

// Enter and Space on a focused button or link are that control's own, as everywhere else.
function activatesFocused(event) {
  return (event.key === 'Enter' || event.key === ' ') && event.target instanceof Element && event.target.matches('button, a[href], summary');
}

document.addEventListener('keydown', (event) => {
  if (event.repeat || event.ctrlKey || event.altKey || event.metaKey || typingInField(event.target)) return;
  if (activatesFocused(event)) return;
  const name = keyboardKeys.get(event.key);
  const snapshot = latestSnapshot();
  if (!name || !snapshot || snapshot.scene !== 'main' || snapshot.quit) return;
  // The key is the remote's even when the page cannot take it now: no scrolling by arrows.
  event.preventDefault();
  if (coveredByAd(snapshot) || !reachableObject(snapshot, name)) return;
  clickObject(name);
});
