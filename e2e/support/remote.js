// What a person does on the remote's page, in the page's own terms: objects by scene name.
import assert from 'node:assert/strict';

export const object = (page, name) => page.locator(`#screen [data-name="${name}"]`).first();

export async function waitForScene(page, scene) {
  await page.locator(`#screen[data-scene="${scene}"]`).waitFor();
}

export async function expectText(page, name, text) {
  await page.waitForFunction(
    ([n, t]) => document.querySelector(`#screen [data-name="${n}"]`)?.textContent === t,
    [name, text],
  );
}

// The toast texts on screen now, as shown.
export async function toastTexts(page) {
  return page.locator('#toasts .toast').allTextContents();
}

export async function waitForToast(page, text) {
  await page.waitForFunction(
    (t) => [...document.querySelectorAll('#toasts .toast')].some((e) => e.textContent === t),
    text,
  );
}

// A new user's first run: from the loading screen through the testing and model screens to
// the remote, picking `remote` and `model`.
export async function walkToMain(page, { remote = 1, model = 1 } = {}) {
  await waitForScene(page, 'test');
  for (let number = 1; number < remote; number += 1) {
    await object(page, 'nextBtn').click();
    await page.waitForFunction(
      (n) => document.querySelector('[data-name="remoteCountText"]')?.textContent.startsWith(`${n}/`),
      number + 1,
    );
  }
  await object(page, 'testIrPowerBtn').click();
  await object(page, 'yesBtn').click();
  await waitForScene(page, 'model');
  await object(page, `modelButton${model}`).click();
  await waitForScene(page, 'main');
}

// Gets the unlock popup out of the way, unlocking the more pad.
export async function unlockMorePad(page) {
  await object(page, 'watchAdUnlockPopUpBtn').click();
  await assert.doesNotReject(object(page, 'moreBtn').waitFor({ state: 'visible' }));
}
