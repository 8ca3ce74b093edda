// The desktop keyboard presses the remote's keys while the main screen is up. A key goes out
// as the click of its object, and only when a tap could reach that object now: shown with all
// its parents, and nothing over it (an open panel or popup that is not its own, a full-screen
// ad or store prompt). Otherwise it does nothing, as a tap on a covered key would.
import { clickObject, latestSnapshot } from './app.js';
import { remoteKeyboardKeys } from './app_facts.js';

// The desktop keys and the objects they click come from app_facts.js, which the build
// writes from the remote's key table.
const keyboardKeys = new Map(remoteKeyboardKeys);

// The object a tap on `name` would reach in `snapshot`, or null when it is hidden or the server
// says something covers it.
function reachableObject(snapshot, name) {
  const target = snapshot.objects.find((object) => object.name === name);
  return target && target.visible && target.clickable && target.covered_by === null ? target : null;
}

function typingInField(target) {
  return target instanceof HTMLElement && (target.isContentEditable || target.matches('input, textarea, select'));
}

// Enter and Space on a focused button or link are that control's own, as everywhere else.
function activatesFocused(event) {
  return (event.key === 'Enter' || event.key === ' ') && event.target instanceof Element && event.target.matches('button, a[href], summary');
}

export function followKeyboard() {
  document.addEventListener('keydown', pressKeyOfRemote);
}

function pressKeyOfRemote(event) {
  if (event.repeat || event.ctrlKey || event.altKey || event.metaKey || typingInField(event.target)) return;
  if (activatesFocused(event)) return;
  const name = keyboardKeys.get(event.key);
  const snapshot = latestSnapshot();
  if (!name || !snapshot || snapshot.scene !== 'main' || snapshot.quit) return;
  // The key is the remote's even when the page cannot take it now: no scrolling by arrows.
  event.preventDefault();
  if (!reachableObject(snapshot, name)) return;
  clickObject(name, event.code);
}
