import { test } from 'node:test';
import assert from 'node:assert/strict';

import { axeViolations, clippedFocusRings, lowContrast, unreachable } from '../support/checks.js';
import { tourAdLab, tourLoading, tourScreens } from '../support/tour.js';

const phones = [[320, 568], [360, 640], [375, 667], [390, 664], [390, 844], [430, 932]];
const sizes = [
  ...phones,
  ...phones.map(([width, height]) => [height, width]),
  [1280, 720], [1366, 768], [1920, 1080],
];

// At every size, every button and link of every screen can be reached; at one size, axe-core
// finds nothing, every text can be read against what is behind it and every focus ring shows
// whole.
function inspector() {
  const problems = [];
  const visit = async (page, screen) => {
    for (const [width, height] of sizes) {
      await page.setViewportSize({ width, height });
      for (const missed of await unreachable(page)) problems.push(`${screen} at ${width}×${height}: ${missed} out of reach`);
    }
    await page.setViewportSize({ width: 390, height: 844 });
    // A toast fading in or out is between two colours; it is judged once it has settled.
    await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'));
    for (const found of await axeViolations(page)) problems.push(`${screen}: axe ${found}`);
    for (const found of await lowContrast(page)) problems.push(`${screen}: contrast ${found}`);
    for (const key of await clippedFocusRings(page)) problems.push(`${screen}: the focus ring of ${key} is cut off`);
    await page.setViewportSize({ width: 560, height: 940 });
  };
  return { problems, visit };
}

for (const [name, tour] of [
  ['the screens of a first run and of a returning user', tourScreens],
  ['the ad lab, its banners and a full-screen ad', tourAdLab],
  ['the loading screen', tourLoading],
]) {
  test(`${name}: reachable at every size, accessible, legible`, { timeout: 240000 }, async (t) => {
    const { problems, visit } = inspector();
    await tour(t, visit);
    assert.deepEqual(problems, []);
  });
}
