import { test } from 'node:test';
import assert from 'node:assert/strict';

import { axeViolations, clippedFocusRings, lowContrast, outOfViewUnscrolled, scrollsUnseen, unreachable } from './checks.js';

const phones = [[320, 568], [360, 640], [375, 667], [390, 664], [390, 844], [430, 932]];
const sizes = [
  ...phones,
  ...phones.map(([width, height]) => [height, width]),
  [1280, 720], [1366, 768], [1920, 1080],
];

const settled = (page) => page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'));

// What a phone held sideways shows of the remote without scrolling.
const landscapeKeys = ['powerRow', 'volumeRocker', 'channelRocker', 'cursorPad'];

// At every size, every button and link of every screen can be reached, axe-core finds nothing,
// a screen that scrolls shows it, and a phone held sideways shows the remote's main keys; at
// one size, every text can be read against what is behind it and every focus ring shows whole.
function inspector() {
  const problems = [];
  const visit = async (page, screen) => {
    for (const [width, height] of sizes) {
      const at = `${screen} at ${width}×${height}`;
      await page.setViewportSize({ width, height });
      for (const missed of await unreachable(page)) problems.push(`${at}: ${missed} out of reach`);
      if (await scrollsUnseen(page)) problems.push(`${at}: the screen scrolls with no sign of it`);
      if (screen === 'main' && width > height && height < 500) {
        for (const name of await outOfViewUnscrolled(page, landscapeKeys)) problems.push(`${at}: ${name} needs scrolling`);
      }
      // A toast fading in or out is between two colours; it is judged once it has settled.
      await settled(page);
      for (const found of await axeViolations(page)) problems.push(`${at}: axe ${found}`);
    }
    await page.setViewportSize({ width: 390, height: 844 });
    await settled(page);
    for (const found of await lowContrast(page)) problems.push(`${screen}: contrast ${found}`);
    for (const key of await clippedFocusRings(page)) problems.push(`${screen}: the focus ring of ${key} is cut off`);
    await page.setViewportSize({ width: 560, height: 940 });
  };
  return { problems, visit };
}

// One tour's screens, checked at every size: a test file of its own, so that the tours run side
// by side.
export function testEverySize(name, tour) {
  test(`${name}: reachable at every size, accessible, legible`, { timeout: 240000 }, async (t) => {
    const { problems, visit } = inspector();
    await tour(t, visit);
    assert.deepEqual(problems, []);
  });
}
