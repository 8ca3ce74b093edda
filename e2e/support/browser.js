// The system's chromium, driven by playwright-core; never a browser of playwright's own.
import { chromium } from 'playwright-core';
import { accessSync, constants, mkdirSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const e2eDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const artifactsDir = process.env.TVREMOTE_E2E_ARTIFACTS || path.join(e2eDir, 'artifacts');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not in this directory
      }
    }
  }
  throw new Error('chromium not found on PATH (scripts/deps installs it), or set CHROMIUM');
}

// A window in a new, empty profile: by default wider than a phone (the page draws its phone
// frame); `viewport`, `touch` and `args` (chromium's own) change that.
export async function openBrowser({ viewport = { width: 560, height: 940 }, touch = false, args: extraArgs = [] } = {}) {
  const profile = await mkdtemp(path.join(tmpdir(), 'tvremote-chromium-'));
  const asRoot = process.getuid?.() === 0;
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
  ];
  if (asRoot) args.push('--no-sandbox');
  args.push(...extraArgs);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !asRoot,
    args,
    viewport,
    hasTouch: touch,
    isMobile: touch,
  });
  // Generous: CI may run these beside the sanitizer build on two cores.
  context.setDefaultTimeout(20000);
  const page = context.pages()[0] ?? (await context.newPage());
  return {
    context,
    page,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// A picture of the phone, kept as a test artifact.
export async function screenshot(page, name) {
  mkdirSync(artifactsDir, { recursive: true });
  await page.locator('#phone').screenshot({ path: path.join(artifactsDir, `${name}.png`), animations: 'disabled' });
}
