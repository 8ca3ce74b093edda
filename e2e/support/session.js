import { openBrowser } from './browser.js';
import { makeWorkDir, quietStoreConfig, startApp, writeConfig } from './tvremote.js';

// A fresh app in its own work folder, and a browser page opened on it; all three end with the
// test. `config` is TOML for --config, with quietStoreConfig after it unless `store` is set (a
// test of the store's prompts gives its own tables); `beforeOpen(page)` runs before the page is
// loaded.
export async function openRemote(t, { config, store = false, beforeOpen, ...startOptions } = {}) {
  const work = await makeWorkDir();
  t.after(() => work.remove());
  if (config !== undefined) {
    const file = await writeConfig(work, store ? config : `${config}\n${quietStoreConfig}`);
    startOptions.args = [...(startOptions.args ?? []), '--config', file];
  }
  const app = await startApp(work, startOptions);
  t.after(() => app.stop());
  const browser = await openBrowser();
  t.after(() => browser.close());
  const { page } = browser;
  if (beforeOpen) await beforeOpen(page);
  await page.goto(app.url);
  return { work, app, page };
}
