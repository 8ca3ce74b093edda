// Checks of what a person can reach, read and have read to them on the page as it is now.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// The phone's buttons and links that a tap cannot reach, each with what a tap at its centre
// hits instead: each is scrolled into view first, as a person would scroll to it. Covered
// ones (inert) are left out: what covers them is the thing to reach.
export function unreachable(page) {
  return page.evaluate(() => {
    const describe = (element) =>
      element ? element.dataset.name || element.getAttribute('aria-label') || element.className || element.tagName : 'nothing';
    const missed = [];
    const targets = [...document.querySelectorAll('#phone button, #phone a[href]')]
      .filter((element) => element.checkVisibility() && !element.closest('[inert]'));
    for (const element of targets) {
      element.scrollIntoView({ block: 'center', inline: 'center' });
      const box = element.getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      if (!hit || !element.contains(hit)) missed.push(`${describe(element)} (hits ${describe(hit)})`);
    }
    return missed;
  });
}

// Every piece of text on the phone whose contrast with what is behind it falls short of 4.5:1
// (3:1 for large text) at any colour of a gradient behind it. Text under a covering layer is
// left out.
export function lowContrast(page) {
  return page.evaluate(() => {
    const parse = (text) => {
      const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
      return { r, g, b, a };
    };
    const colours = (text) => (text.match(/rgba?\([^)]*\)/g) || []).map(parse);
    const over = (top, bottom) => ({
      r: top.r * top.a + bottom.r * (1 - top.a),
      g: top.g * top.a + bottom.g * (1 - top.a),
      b: top.b * top.a + bottom.b * (1 - top.a),
      a: 1,
    });
    const luminance = ({ r, g, b }) => {
      const channel = (value) => {
        const c = value / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      };
      return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    };
    const ratio = (a, b) => {
      const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (light + 0.05) / (dark + 0.05);
    };
    // The colours that may lie behind `element`: its own background and its ancestors', down
    // to the first opaque one; a gradient gives each of its stops.
    const backgrounds = (element) => {
      const layers = [];
      for (let node = element; node; node = node.parentElement) {
        const style = getComputedStyle(node);
        const stops = colours(style.backgroundImage).filter((stop) => stop.a > 0);
        const flat = parse(style.backgroundColor);
        const layer = stops.length ? stops : flat.a > 0 ? [flat] : [];
        if (!layer.length) continue;
        layers.push(layer);
        if (layer.every((colour) => colour.a === 1)) break;
      }
      let behind = [{ r: 0, g: 0, b: 0, a: 1 }];
      for (const layer of layers.reverse()) behind = layer.flatMap((colour) => behind.map((below) => over(colour, below)));
      return behind;
    };
    const failures = [];
    for (const element of document.querySelectorAll('#phone *')) {
      const text = [...element.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE).map((node) => node.textContent).join('').trim();
      if (!text || !element.checkVisibility() || element.closest('[inert]')) continue;
      const style = getComputedStyle(element);
      const size = parseFloat(style.fontSize);
      const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
      const needed = large ? 3 : 4.5;
      const colour = parse(style.color);
      const worst = Math.min(...backgrounds(element).map((behind) => ratio(over(colour, behind), behind)));
      if (worst < needed) failures.push(`"${text.slice(0, 30)}" ${worst.toFixed(2)}:1 (needs ${needed}:1)`);
    }
    return failures;
  });
}

// The phone's buttons whose focus ring is missing or cut off by a box around them that clips
// its content. Each is focused as the keyboard would focus it; focus is back where it was after.
export function clippedFocusRings(page) {
  return page.evaluate(() => {
    const before = document.activeElement;
    const clipped = [];
    const targets = [...document.querySelectorAll('#phone button')]
      .filter((element) => element.checkVisibility() && !element.closest('[inert]'));
    for (const element of targets) {
      // Focused anew, in case it held focus from a pointer, which shows no ring.
      element.blur();
      element.focus({ focusVisible: true });
      const style = getComputedStyle(element);
      const width = parseFloat(style.outlineWidth) || 0;
      const reach = width + (parseFloat(style.outlineOffset) || 0);
      const box = element.getBoundingClientRect();
      const ring = { left: box.left - reach, right: box.right + reach, top: box.top - reach, bottom: box.bottom + reach };
      let cut = style.outlineStyle === 'none' || width < 2;
      for (let node = element.parentElement; node && !cut; node = node.parentElement) {
        const clip = getComputedStyle(node);
        if (clip.overflowX === 'visible' && clip.overflowY === 'visible') continue;
        const edge = node.getBoundingClientRect();
        // Scrolled content can be brought into view: there only the sides cut.
        const scrolls = ['auto', 'scroll'].includes(clip.overflowY);
        const inside = ring.left >= edge.left && ring.right <= edge.right
          && (scrolls || (ring.top >= edge.top && ring.bottom <= edge.bottom));
        cut = !inside;
      }
      if (cut) clipped.push(element.dataset.name || element.getAttribute('aria-label') || element.className);
    }
    if (before instanceof HTMLElement) before.focus();
    return clipped;
  });
}

// The objects of `names` that are not wholly in view with the page and the screen scrolled to
// their tops, each with where it lies.
export function outOfViewUnscrolled(page, names) {
  return page.evaluate((wanted) => {
    const screen = document.getElementById('screen');
    screen.scrollTop = 0;
    window.scrollTo(0, 0);
    const view = screen.getBoundingClientRect();
    const bottom = Math.min(view.bottom, window.innerHeight);
    const right = Math.min(view.right, window.innerWidth);
    return wanted.filter((name) => {
      const box = screen.querySelector(`[data-name="${name}"]`).getBoundingClientRect();
      return box.top < view.top - 0.5 || box.left < view.left - 0.5 || box.bottom > bottom + 0.5 || box.right > right + 0.5;
    });
  }, names);
}

// Whether the screen scrolls without a shade at its lower edge saying so, the screen at its top.
export function scrollsUnseen(page) {
  return page.evaluate(async () => {
    const screen = document.getElementById('screen');
    screen.scrollTop = 0;
    // The shade follows at the next frame.
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const scrolls = screen.scrollHeight > screen.clientHeight + 1;
    const shown = (document.getElementById('screen-frame').dataset.more ?? '').includes('below');
    return scrolls && !shown;
  });
}

// axe-core's findings on the page, as "rule: target" lines.
export async function axeViolations(page) {
  // Evaluated rather than added as a script, which the page's content policy would refuse.
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => {
    const results = await window.axe.run(document, { resultTypes: ['violations'] });
    return results.violations.flatMap((violation) =>
      violation.nodes.map((node) => `${violation.id}: ${node.target.join(' ')}`));
  });
  return violations;
}
