// SPDX-License-Identifier: MIT
// The web page's figures, next to the floor page (bench/web_floor.cpp: the
// same toolkit layer and page, a frame that only clears), in the same run:
// what a browser downloads (raw and gzip), the time from the start of
// navigation to the first frame drawn (next to the drawing floor too,
// bench/web_floor.cpp built to draw a polygon and a line straight with
// WebGL), the frames per second while a long right drag prints its lines
// (the floor gets the same motion and prints nothing), early in it and
// after thousands of lines, and the time from a key to the end of the
// frame after it; the pages alternating, and the frame rate and keys both
// at the display's 60 Hz and with that cap lifted, where they show what
// the page itself costs.
//   node bench/web-bench.mjs [--docs] [RUNS [DRAG_RUNS [MOTIONS]]]   (after scripts/lib/web-build.sh)
// --docs rewrites the figures' section of docs/performance.md with this run's.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { Session, buildDir, engines, launch, serve } from '../tests/web/harness.mjs';

const args = process.argv.slice(2);
const docs = args[0] === '--docs';
if (docs) args.shift();
const runs = Number(args[0] || 21);
const dragRuns = Number(args[1] || 3);
const motions = Number(args[2] || 6000);
// The frames per second are counted over the first and the last WINDOW motions.
const WINDOW = 1000;
// Keys pressed in each drag's session, before the drag, one at a time.
const KEYS = 30;
// Motions sent at once, as a hand's pile up between frames.
const BURST = 10;
if (motions % BURST !== 0 || motions < WINDOW) throw new Error(`MOTIONS must be a multiple of ${BURST}, at least ${WINDOW}`);
const pages = [['floor: clear only', 'tavrin_floor'], ['Tavrin', 'tavrin']];
const startPages = [pages[0], ['drawing floor', 'tavrin_draw_floor'], pages[1]];

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const kib = (n) => (n / 1024).toFixed(1);

// The report, printed as it comes and kept for docs/performance.md.
const report = [];
const say = (line = '') => {
  console.log(line);
  report.push(line);
};
const range = (t, digits) => `${median(t).toFixed(digits)} [${Math.min(...t).toFixed(digits)}–${Math.max(...t).toFixed(digits)}]`;
const ratio = (a, b) => (median(a) / median(b)).toFixed(3);

const sizes = {};
for (const [, name] of pages) {
  sizes[name] = { raw: 0, gz: 0 };
  for (const ext of ['.html', '.js', '.wasm']) {
    const data = fs.readFileSync(path.join(buildDir, name + ext));
    sizes[name].raw += data.length;
    sizes[name].gz += zlib.gzipSync(data, { level: 9 }).length;
  }
}

// Run in the page before its scripts: when the first display callback has
// returned, a pixel read back waits until the GL has drawn what it was
// given, and marks that time. A callback's end says only that its GL calls
// were made: WebGL runs them later, and a frame that only clears asks
// nothing of the GL that would make it wait.
function markDrawn() {
  const mark = performance.mark.bind(performance);
  performance.mark = (name, ...rest) => {
    const entry = mark(name, ...rest);
    if (name === 'tavrin-first-frame') {
      const gl = document.getElementById('canvas').getContext('webgl');
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
      mark('bench-first-frame-drawn');
    }
    return entry;
  };
}

const startMarks = [['the first display callback', 'tavrin-first-display'], ['the end of that callback', 'tavrin-first-frame'],
                    ['its frame drawn (a pixel read back)', 'bench-first-frame-drawn']];

// The page's times of the marks named, each waited for.
async function firstFrame(s, name, names = ['tavrin-first-frame']) {
  for (let left = 200; left > 0; --left) {
    await s.frames(1);
    const marks = await s.evaluate((n) => n.map((m) => performance.getEntriesByName(m)[0]?.startTime), names);
    if (!marks.includes(undefined)) return marks;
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
    for (let n = 0; n < motions; ++n) await s.line();
  }
  return [await fps(marks[1], marks.firstEnd), await fps(marks[motions - WINDOW + 1], marks.lastEnd)];
}

async function expectLines(s, lines) {
  for (const want of lines) {
    const got = await s.line();
    if (got !== want) throw new Error(`expected the line "${want}", got "${got}"`);
  }
}

// For each of `count` keys pressed: the time from the key's event to the
// end of the first animation frame after it, its rendering (the console
// panel's new lines included) done: a message posted from that frame's
// callback is taken once the frame's style, layout and paint are. The page
// sees the event before this listener does, which it registered first.
async function keys(s, name, count) {
  await s.evaluate(() => {
    window.benchKeys = [];
    addEventListener('keydown', (event) => {
      const pressed = event.timeStamp;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => window.benchKeys.push(performance.now() - pressed);
        channel.port2.postMessage(0);
      });
    }, true);
  });
  for (let i = 1; i <= count; ++i) {
    await s.tap('x');
    if (name === 'tavrin') await expectLines(s, ['KEY x down', 'KEY x up']);
    await s.until(`key ${i}'s frame`, (n) => window.benchKeys.length >= n, i);
  }
  return s.evaluate(() => window.benchKeys);
}

// The frames per second a page draws with nothing happening, over `ms`.
async function idle(s, ms) {
  return s.evaluate((span) => new Promise((resolve) => {
    let first = null;
    let count = 0;
    const step = (t) => {
      if (first === null) first = t;
      else ++count;
      if (t - first < span) requestAnimationFrame(step);
      else resolve(count / ((t - first) / 1000));
    };
    requestAnimationFrame(step);
  }), ms);
}

const load = () => os.loadavg()[0].toFixed(1);
const loadBefore = load();
const server = await serve(buildDir);
const times = {};
// [engine][capped or uncapped][page]: { first, last, idle } frames per second.
const rates = {};
const versions = {};
for (const engine of engines) {
  times[engine] = Object.fromEntries(startPages.map(([, name]) => [name, startMarks.map(() => [])]));
  rates[engine] = {};
  for (const cap of ['capped', 'uncapped']) {
    const browser = await launch(engine, { uncapped: cap === 'uncapped' });
    versions[engine] = await browser.browser.version();
    if (cap === 'capped') {
      // One run of each page first, to warm the browser's caches of its own.
      for (let run = -1; run < runs; ++run) {
        // Each round begins with the next page, so none always goes first.
        const order = startPages.map((_, k) => startPages[(k + run + 1) % startPages.length]);
        for (const [, name] of order) {
          const s = await Session.open(browser, server, { page: `${name}.html`, init: markDrawn, askRenderer: false });
          const marks = await firstFrame(s, name, startMarks.map(([, m]) => m));
          if (run >= 0) marks.forEach((t, i) => times[engine][name][i].push(t));
          await s.close();
        }
      }
    }
    const r = (rates[engine][cap] = Object.fromEntries(pages.map(([, name]) => [name, { idle: [], key: [], first: [], last: [] }])));
    for (let run = 0; run < dragRuns; ++run) {
      for (const [, name] of pages) {
        const s = await Session.open(browser, server, { page: `${name}.html`, askRenderer: false });
        await firstFrame(s, name);
        if (name === 'tavrin') await expectLines(s, ['Init OpenGL', 'Init Finished']);
        r[name].idle.push(await idle(s, 2000));
        r[name].key.push(...(await keys(s, name, KEYS)));
        const [first, last] = await drag(s, name);
        r[name].first.push(first);
        r[name].last.push(last);
        await s.close();
      }
    }
    await browser.close();
  }
}
await server.close();

say(`One run: ${runs} start-ups of each page per browser after one of each to warm up (the pages in turn, each round begun by the next), then ${dragRuns} right drags of ${motions} motions`);
say(`each (a line each on Tavrin's page), sent ${BURST} at a time, each after ${KEYS} keys pressed one at a time, the two pages alternating; ${os.cpus().length} cores, load average`);
say(`${loadBefore} at the start and ${load()} at the end; ${engines.map((e) => `${e} ${versions[e]}`).join(', ')}.`);
say();
say('| page | raw, KiB | gzip -9, KiB |');
say('|---|---:|---:|');
for (const [label, name] of pages) say(`| ${label} (html, js, wasm) | ${kib(sizes[name].raw)} | ${kib(sizes[name].gz)} |`);
say(`| Tavrin / floor | ${(sizes.tavrin.raw / sizes.tavrin_floor.raw).toFixed(2)} | ${(sizes.tavrin.gz / sizes.tavrin_floor.gz).toFixed(2)} |`);
say();
say('| browser | from the start of navigation to | floor, ms | drawing floor, ms | Tavrin, ms | Tavrin / floor | Tavrin / drawing floor |');
say('|---|---|---|---|---|---:|---:|');
for (const engine of engines) {
  const t = times[engine];
  startMarks.forEach(([what], i) => {
    const [floor, drawing, tavrin] = startPages.map(([, name]) => t[name][i]);
    say(`| headless ${engine} | ${what} | ${range(floor, 1)} | ${range(drawing, 1)} | ${range(tavrin, 1)} | ${ratio(tavrin, floor)} | ${ratio(tavrin, drawing)} |`);
  });
}
say();
say(`| browser | frame rate | page | frames per second, idle | motions 1–${WINDOW} | motions ${motions - WINDOW + 1}–${motions} |`);
say('|---|---|---|---|---|---|');
for (const engine of engines) {
  for (const cap of ['capped', 'uncapped']) {
    const d = rates[engine][cap];
    const capLabel = cap === 'capped' ? '60 Hz' : 'uncapped';
    for (const [label, name] of pages) {
      say(`| headless ${engine} | ${capLabel} | ${label} | ${range(d[name].idle, 1)} | ${range(d[name].first, 1)} | ${range(d[name].last, 1)} |`);
    }
    const q = (w) => ratio(d.tavrin[w], d.tavrin_floor[w]);
    say(`| headless ${engine} | ${capLabel} | Tavrin / floor | ${q('idle')} | ${q('first')} | ${q('last')} |`);
  }
}
say();
say(`| browser | frame rate | from a key's event to the end of the next frame: floor, ms | Tavrin, ms | Tavrin / floor |`);
say('|---|---|---|---|---:|');
for (const engine of engines) {
  for (const cap of ['capped', 'uncapped']) {
    const d = rates[engine][cap];
    say(`| headless ${engine} | ${cap === 'capped' ? '60 Hz' : 'uncapped'} | ${range(d.tavrin_floor.key, 1)} | ${range(d.tavrin.key, 1)} | ${ratio(d.tavrin.key, d.tavrin_floor.key)} |`);
  }
}

if (docs) {
  const file = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../docs/performance.md');
  const begin = '<!-- The figures of bash scripts/ci/web-bench.sh --docs, which rewrites them: -->';
  const end = '<!-- End of the figures of web-bench.sh. -->';
  const text = fs.readFileSync(file, 'utf8');
  const from = text.indexOf(begin);
  const to = text.indexOf(end);
  if (from < 0 || to < from) throw new Error(`${file} has no section from "${begin}" to "${end}"`);
  fs.writeFileSync(file, `${text.slice(0, from + begin.length)}\n${report.join('\n')}\n${text.slice(to)}`);
  console.log(`\nWrote these figures into ${file}.`);
}
