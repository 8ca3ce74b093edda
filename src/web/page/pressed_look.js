// A key of the screen looks pressed from the moment it goes down, by a pointer or a key of the
// keyboard, until it is let go and tvremote has answered the press it made: the look is drawn in
// the frame after the press and never waits for the network. A refused press loses it at once.
// The look is the class "pressed", styled as :active is (app.css).

// What each element's look waits for: what holds it down (a pointer's or a keyboard key's name)
// and how many of its presses are not answered yet.
const looks = new WeakMap();
// The element each pointer or keyboard key holds down.
const heldBy = new Map();

function lookOf(element) {
  let look = looks.get(element);
  if (!look) {
    look = { holders: new Set(), unanswered: 0 };
    looks.set(element, look);
  }
  return look;
}

// Set only when it differs: a class written again is a style change all the same.
function draw(element, look) {
  const pressed = look.holders.size > 0 || look.unanswered > 0;
  if (element.classList.contains('pressed') !== pressed) element.classList.toggle('pressed', pressed);
}

// `holder` ("pointer:ID", "key:CODE") holds `element` down until letGo(holder).
export function holdDown(element, holder) {
  letGo(holder);
  heldBy.set(holder, element);
  const look = lookOf(element);
  look.holders.add(holder);
  draw(element, look);
}

export function letGo(holder) {
  const element = heldBy.get(holder);
  if (!element) return;
  heldBy.delete(holder);
  const look = lookOf(element);
  look.holders.delete(holder);
  draw(element, look);
}

// `element` looks pressed until `answered`, a promise of whether the press was taken, settles;
// when it was refused, whatever holds it down lets go too.
export function showAnswering(element, answered) {
  const look = lookOf(element);
  look.unanswered += 1;
  draw(element, look);
  answered.then((taken) => {
    look.unanswered -= 1;
    if (!taken) {
      for (const holder of look.holders) heldBy.delete(holder);
      look.holders.clear();
    }
    draw(element, look);
  });
}

const primaryButton = 0;

// The keys in `holder` (what `keySelector` matches) are held down by a pointer that goes down on
// one, and by Enter or Space on a focused one; anywhere on the page a pointer or key that comes up
// lets go.
export function followPresses(holder, keySelector) {
  holder.addEventListener('pointerdown', (event) => {
    if (event.button !== primaryButton || !(event.target instanceof Element)) return;
    const key = event.target.closest(keySelector);
    if (key) holdDown(key, `pointer:${event.pointerId}`);
  });
  holder.addEventListener('keydown', (event) => {
    if (event.repeat || (event.key !== 'Enter' && event.key !== ' ')) return;
    if (event.target instanceof Element && event.target.matches(keySelector)) holdDown(event.target, `key:${event.code}`);
  });
  for (const type of ['pointerup', 'pointercancel']) {
    document.addEventListener(type, (event) => letGo(`pointer:${event.pointerId}`), { capture: true });
  }
  document.addEventListener('keyup', (event) => letGo(`key:${event.code}`), { capture: true });
  // A key that comes up in another window never reaches this page.
  window.addEventListener('blur', () => {
    for (const held of [...heldBy.keys()]) letGo(held);
  });
}
