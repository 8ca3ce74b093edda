import { openBrowser } from './browser.js';
import { makeWorkDir, startApp } from './tvremote.js';

// A fresh app in its own work folder, and a browser page opened on it; all three end with the
// test. `config` is TOML for --config, `ads` lets the ads fill and `store` lets the store prompt (see startApp); `beforeOpen(page)`
// runs before the page is loaded.
export async function openRemote(t, { beforeOpen, ...startOptions } = {}) {
  const work = await makeWorkDir();
  t.after(() => work.remove());
  const app = await startApp(work, startOptions);
  t.after(() => app.stop());
  const browser = await openBrowser();
  t.after(() => browser.close());
  const { page } = browser;
  if (beforeOpen) await beforeOpen(page);
  await page.goto(app.url);
  return { work, app, page };
}
