// SPDX-License-Identifier: MIT
// The web page's figures, next to the floor page (bench/web_floor.cpp: the
// same toolkit layer and page, a frame that only clears), in the same run:
// what a browser downloads (raw and gzip) and the time from the start of
// navigation to the first frame drawn, the two pages alternating.
//   node bench/web-bench.mjs [RUNS]      (after scripts/lib/web-build.sh)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { Session, buildDir, engines, launch, serve } from '../tests/web/harness.mjs';

const runs = Number(process.argv[2] || 9);
const pages = [['floor: clear only', 'tavrin_floor'], ['Tavrin', 'tavrin']];

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const kib = (n) => (n / 1024).toFixed(1);

console.log('| page | files | raw, KiB | gzip -9, KiB |');
console.log('|---|---|---:|---:|');
const sizes = {};
for (const [label, name] of pages) {
  let raw = 0;
  let gz = 0;
  for (const ext of ['.html', '.js', '.wasm']) {
    const data = fs.readFileSync(path.join(buildDir, name + ext));
    raw += data.length;
    gz += zlib.gzipSync(data, { level: 9 }).length;
  }
  sizes[name] = { raw, gz };
  console.log(`| ${label} | ${name}.html, .js, .wasm | ${kib(raw)} | ${kib(gz)} |`);
}
console.log(`\nTavrin / floor: raw ${(sizes.tavrin.raw / sizes.tavrin_floor.raw).toFixed(3)}, gzip ${(sizes.tavrin.gz / sizes.tavrin_floor.gz).toFixed(3)}\n`);

const server = await serve(buildDir);
console.log(`| browser | page | start of navigation to the first frame, ms: median [min–max] of ${runs} |`);
console.log('|---|---|---|');
for (const engine of engines) {
  const browser = await launch(engine);
  const times = Object.fromEntries(pages.map(([, name]) => [name, []]));
  // One run of each page first, to warm the browser's caches of its own.
  for (let run = -1; run < runs; ++run) {
    for (const [, name] of pages) {
      const s = await Session.open(browser, server, { page: `${name}.html` });
      let mark = [];
      for (let left = 200; mark.length === 0; --left) {
        if (left === 0) throw new Error(`${name}: no first frame`);
        await s.frames(1);
        mark = await s.evaluate(() => performance.getEntriesByName('tavrin-first-frame').map((e) => e.startTime));
      }
      if (run >= 0) times[name].push(mark[0]);
      await s.close();
    }
  }
  for (const [label, name] of pages) {
    const t = times[name];
    console.log(`| ${engine} | ${label} | ${median(t).toFixed(1)} [${Math.min(...t).toFixed(1)}–${Math.max(...t).toFixed(1)}] |`);
  }
  console.log(`| ${engine} | Tavrin / floor | ${(median(times.tavrin) / median(times.tavrin_floor)).toFixed(3)} |`);
  await browser.close();
}
await server.close();
