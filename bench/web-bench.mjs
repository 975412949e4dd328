// SPDX-License-Identifier: MIT
// The web page's figures, next to the floor page (bench/web_floor.cpp: the
// same toolkit layer and page, a frame that only clears), in the same run:
// what a browser downloads (raw and gzip), the time from the start of
// navigation to the first frame drawn, and the frames per second while a
// long right drag prints its lines (the floor gets the same motion and
// prints nothing), early in it and after thousands of lines, the two pages
// alternating.
//   node bench/web-bench.mjs [RUNS [DRAG_RUNS [MOTIONS]]]   (after scripts/lib/web-build.sh)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { Session, buildDir, engines, launch, serve } from '../tests/web/harness.mjs';

const runs = Number(process.argv[2] || 9);
const dragRuns = Number(process.argv[3] || 3);
const motions = Number(process.argv[4] || 6000);
// The frames per second are counted over the first and the last WINDOW motions.
const WINDOW = 1000;
// Motions sent at once, as a hand's pile up between frames.
const BURST = 10;
if (motions % BURST !== 0 || motions < WINDOW) throw new Error(`MOTIONS must be a multiple of ${BURST}, at least ${WINDOW}`);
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

const range = (t, digits) => `${median(t).toFixed(digits)} [${Math.min(...t).toFixed(digits)}–${Math.max(...t).toFixed(digits)}]`;

// The page's time of its first frame, waited for.
async function firstFrame(s, name) {
  for (let left = 200; left > 0; --left) {
    await s.frames(1);
    const mark = await s.evaluate(() => performance.getEntriesByName('tavrin-first-frame').map((e) => e.startTime));
    if (mark.length > 0) return mark[0];
  }
  throw new Error(`${name}: no first frame`);
}

// A right drag of `motions` motions, each to another pixel, back and forth
// along a row: the frames per second the page drew over its first and its
// last WINDOW motions.
async function drag(s, name) {
  await s.evaluate(() => {
    window.benchFrames = [];
    const count = (t) => {
      window.benchFrames.push(t);
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
  });
  const now = () => s.evaluate(() => performance.now());
  const fps = (from, to) => s.evaluate(([a, b]) => window.benchFrames.filter((t) => t > a && t <= b).length / ((b - a) / 1000), [from, to]);
  const at = (i) => [200 + Math.abs(((i + 800) % 1600) - 800), 300];
  await s.move(...at(0));
  await s.button('right', true);
  const marks = {};
  for (let i = 1; i <= motions; i += BURST) {
    if (i === 1 || i === motions - WINDOW + 1) marks[i] = await now();
    await s.burst(Array.from({ length: Math.min(BURST, motions + 1 - i) }, (_, k) => at(i + k)), 2);
    if (i + BURST - 1 === WINDOW) marks.firstEnd = await now();
  }
  marks.lastEnd = await now();
  await s.button('right', false);
  if (name === 'tavrin') {
    // Every motion printed its line: the page kept up with the drag.
    for (let n = 0; n < motions + 2; ++n) await s.line();
  }
  return [await fps(marks[1], marks.firstEnd), await fps(marks[motions - WINDOW + 1], marks.lastEnd)];
}

const server = await serve(buildDir);
console.log(`| browser | page | start of navigation to the first frame, ms: median [min–max] of ${runs} |`);
console.log('|---|---|---|');
const drags = {};
for (const engine of engines) {
  const browser = await launch(engine);
  const times = Object.fromEntries(pages.map(([, name]) => [name, []]));
  // One run of each page first, to warm the browser's caches of its own.
  for (let run = -1; run < runs; ++run) {
    for (const [, name] of pages) {
      const s = await Session.open(browser, server, { page: `${name}.html` });
      const mark = await firstFrame(s, name);
      if (run >= 0) times[name].push(mark);
      await s.close();
    }
  }
  for (const [label, name] of pages) {
    console.log(`| ${engine} | ${label} | ${range(times[name], 1)} |`);
  }
  console.log(`| ${engine} | Tavrin / floor | ${(median(times.tavrin) / median(times.tavrin_floor)).toFixed(3)} |`);

  drags[engine] = Object.fromEntries(pages.map(([, name]) => [name, { first: [], last: [] }]));
  for (let run = 0; run < dragRuns; ++run) {
    for (const [, name] of pages) {
      const s = await Session.open(browser, server, { page: `${name}.html` });
      await firstFrame(s, name);
      const [first, last] = await drag(s, name);
      drags[engine][name].first.push(first);
      drags[engine][name].last.push(last);
      await s.close();
    }
  }
  await browser.close();
}
await server.close();

console.log(`\n| browser | page | frames per second, motions 1–${WINDOW} | frames per second, motions ${motions - WINDOW + 1}–${motions} |`);
console.log('|---|---|---|---|');
for (const engine of engines) {
  const d = drags[engine];
  for (const [label, name] of pages) {
    console.log(`| ${engine} | ${label} | ${range(d[name].first, 1)} | ${range(d[name].last, 1)} |`);
  }
  const ratio = (w) => (median(d.tavrin[w]) / median(d.tavrin_floor[w])).toFixed(3);
  console.log(`| ${engine} | Tavrin / floor | ${ratio('first')} | ${ratio('last')} |`);
}
console.log(`\nMedian [min–max] of ${dragRuns} right drags of ${motions} motions each (a line each on Tavrin's page), sent ${BURST} at a time.`);
