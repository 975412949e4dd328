// SPDX-License-Identifier: MIT
// Opens Tavrin's page in headless Chromium, prints its console report until
// the first frame shows the scene, and saves a screenshot of the page.
//   node tests/web/screenshot.mjs URL PNG
import fs from 'node:fs';

import { Session, launch } from './harness.mjs';

const [url, out] = process.argv.slice(2);
const page = new URL(url);
const browser = await launch('chromium');
try {
  const s = await Session.open(browser, { url: `${page.origin}/` }, { page: page.pathname.slice(1) });
  for (const line of [await s.line(), await s.line()]) console.log(line);
  const why = await s.showsScene();
  if (why) console.log(`The page does not show the scene as it should: ${why}`);
  fs.writeFileSync(out, await s.page.screenshot({ fullPage: true }));
  console.log(`Screenshot of the page: ${out}`);
  await s.close();
  process.exitCode = why ? 1 : 0;
} finally {
  await browser.close();
}
