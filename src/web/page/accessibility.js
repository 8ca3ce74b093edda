// What assistive technology is told about the screen's objects: roles, names for keys that
// show only a glyph, and the state of the switches. app.js calls these for every object it
// draws.

const objectNames = {
  settingBtn: 'Settings',
  previousBtn: 'Previous remote',
  nextBtn: 'Next remote',
  cursor_up: 'Up',
  cursor_down: 'Down',
  cursor_left: 'Left',
  cursor_right: 'Right',
  closeUnlockPopUpBtn: 'Close',
  loadingSlider: 'Loading',
  numberPanel: 'Number pad',
  morePanel: 'More keys',
  settingPanel: 'Settings',
  unlockRemotePopUp: 'Unlock more keys',
  isRemoteWorkingPopUp: 'Does your TV respond?',
  exitDialog: 'Exit the app?',
};

// Buttons whose highlight means "on".
const switchObjects = new Set(['hapticBtn']);

// Once, when the object's element is made.
export function describeElement(element, object) {
  const name = objectNames[object.name];
  if (name) element.setAttribute('aria-label', name);
  if (object.kind === 'slider') element.setAttribute('role', 'progressbar');
  if (object.kind === 'panel') {
    element.setAttribute('role', 'dialog');
    element.setAttribute('aria-modal', 'true');
  }
  if (switchObjects.has(object.name)) element.setAttribute('role', 'switch');
}

// With every snapshot.
export function describeState(element, object) {
  if (switchObjects.has(object.name)) element.setAttribute('aria-checked', String(object.highlight));
}
