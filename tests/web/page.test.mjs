// SPDX-License-Identifier: MIT
// Tavrin's page in each browser, against what the Linux build does: the
// console lines byte for byte, every canvas pixel by the native tests'
// screen model, the key bytes, the probe's bytes, the pan lines, the exit.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, before, describe, it } from 'node:test';

import {
  LINE_TIMEOUT_MS, PANEL_LINES, Session, allowedAt, buildDir, bytesOf, downloadDir, engines, fileSite,
  insidePolygonAtRest, judge, keyCommands, launch, panLines, probeLine, serve,
} from './harness.mjs';

const RUNNING = 'Tavrin is running: keys and the mouse work over the page.';

// The frame's lines in an RGBA picture of the canvas (a capture, or its
// own pixels): the rows its top and bottom lines lit across column 735,
// the columns its left and right lines lit along row 400.
function frameLines(image) {
  const green = (x, y) => image.data[4 * (y * image.width + x)] === 0 && image.data[4 * (y * image.width + x) + 1] === 255;
  const rows = [...Array(image.height).keys()].filter((y) => green(735, y));
  const columns = [...Array(image.width).keys()].filter((x) => green(x, 400));
  assert.equal(rows.length + columns.length, 4, `frame lines: rows ${rows}, columns ${columns}`);
  return { rows, columns };
}

for (const engine of engines) {
  describe(engine, () => {
    let server;
    let browser;
    const sessions = [];
    const open = async (options, site = server) => {
      const s = await Session.open(browser, site, options);
      sessions.push(s);
      return s;
    };
    // A fresh page whose first frame shows the scene at rest.
    const started = async (options = {}) => {
      const s = await open(options);
      assert.deepEqual([await s.line(), await s.line()], ['Init OpenGL', 'Init Finished']);
      if (!options.deviceScaleFactor) assert.equal(await s.showsScene(), '');
      return s;
    };
    const expectLine = async (s, want, why = '') => {
      let got;
      try {
        got = await s.line();
      } catch (e) {
        assert.fail(`${why}${why ? ': ' : ''}expected "${bytesOf(want)}", got ${e.message}`);
      }
      assert.equal(got, want, `${why}${why ? ': ' : ''}expected "${bytesOf(want)}", got "${bytesOf(got)}"`);
    };
    // What the program writes, as the lines it makes: a newline byte in a
    // key line ends the line there, as on Linux.
    const expectWritten = async (s, text, why) => {
      for (const line of text.split('\n').slice(0, -1)) await expectLine(s, line, why);
    };

    before(async () => {
      server = await serve(buildDir);
      browser = await launch(engine);
    });
    // One page at a time, as one program runs at a time in the native tests.
    afterEach(async () => {
      for (const s of sessions.splice(0)) await s.close().catch(() => {});
    });
    after(async () => {
      if (browser) await browser.close();
      if (server) await server.close();
    });

    it('starts with its two lines, the title, a 1270 x 600 canvas and the scene, and only then says it runs', async () => {
      const s = await open({ watch: true });
      assert.equal(await s.line(), 'Init OpenGL');
      assert.equal(await s.line(), 'Init Finished');
      assert.equal(await s.evaluate(() => document.title), 'Tavrin');
      const r = await s.canvasRect();
      assert.deepEqual([r.width, r.height, r.cssWidth, r.cssHeight], [1270, 600, 1270, 600]);
      assert.equal(await s.showsScene(), '');
      const shot = await s.capture();
      const { x, y } = await insidePolygonAtRest();
      const i = 4 * (y * shot.width + x);
      assert.deepEqual([...shot.data.subarray(i, i + 3)], [255, 0, 0], `canvas pixel (${x}, ${y})`);
      assert.equal(await s.evaluate(() => getComputedStyle(document.getElementById('nowebgl')).display), 'none');
      assert.deepEqual(await s.statusSeen(), [{ text: 'Tavrin is loading.', drawn: false }, { text: RUNNING, drawn: true }]);
      assert.equal(await s.evaluate(() => getComputedStyle(document.getElementById('notice')).display), 'none');
    });

    it('opened from the file system, says at once how to serve it instead, then that it could not start', async () => {
      const s = await open({ watch: true }, fileSite(downloadDir));
      const said = await s.until('word that Tavrin could not start', () => {
        const text = document.getElementById('status').textContent;
        return text.startsWith('Tavrin could not start') && text;
      });
      const advice = 'Serve this folder instead: run "python3 -m http.server" in it, then open http://localhost:8000/tavrin.html.';
      assert.ok(said.endsWith(advice), `the status says: "${said}"`);
      const seen = (await s.statusSeen()).map((st) => st.text);
      assert.ok(seen.some((text) => /^This page is opened from the file system \(file:\/\/\).*cannot start/.test(text)),
                `not said at once: ${JSON.stringify(seen)}`);
      assert.deepEqual(seen.filter((text) => /running/.test(text)), [], 'said to be running');
      assert.deepEqual(seen.filter((text) => text.startsWith('Tavrin could not start')), [said], 'said more than once');
      // Said at the top too, where the blank canvas does not hide it.
      assert.equal(await s.evaluate(() => {
        const notice = document.getElementById('notice');
        return getComputedStyle(notice).display === 'none' ? '' : notice.textContent;
      }), said);
      assert.deepEqual(s.lines, []);
    });

    // A folder copied in part: the page's status says why, once.
    for (const [missing, why] of [['tavrin.js', () => 'tavrin.js did not load'],
                                  ['tavrin.wasm', (url) => `no ${url}tavrin.wasm (404)`]]) {
      it(`served without its ${missing}, says once that it could not start`, async () => {
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-page-'));
        for (const name of ['tavrin.html', 'tavrin.js', 'tavrin.wasm']) {
          if (name !== missing) fs.copyFileSync(path.join(buildDir, name), path.join(dir, name));
        }
        const site = await serve(dir);
        try {
          const s = await open({ watch: true }, site);
          const said = `Tavrin could not start (${why(site.url)}).`;
          await s.until('word that Tavrin could not start',
                        () => document.getElementById('status').textContent.startsWith('Tavrin could not start'));
          await s.frames(10);
          const seen = (await s.statusSeen()).map((st) => st.text);
          assert.deepEqual(seen, ['Tavrin is loading.', said]);
        } finally {
          await site.close();
          fs.rmSync(dir, { recursive: true, force: true });
        }
      });
    }

    it('follows moves and turns of the marker and the view, every pixel', async () => {
      const s = await started();
      const steps = [
        { key: 'L', modifiers: ['Shift'], line: 'l', after: { shapeX: 10 } },
        { key: 'f', line: 'f', after: { viewX: 10, shapeX: 10 } },
        { key: 'o', line: 'o', after: { viewX: 10, shapeX: 10, shapeAngle: 10 } },
        { key: 'i', line: 'i', after: { viewX: 10, shapeX: 10, shapeY: 10, shapeAngle: 10 } },
        { key: 'w', line: 'w', after: { viewX: 10, viewAngle: 10, shapeX: 10, shapeY: 10, shapeAngle: 10 } },
        { key: 'e', line: 'e', after: { viewX: 10, viewY: 10, viewAngle: 10, shapeX: 10, shapeY: 10, shapeAngle: 10 } },
        { key: 'u', line: 'u', after: { viewX: 10, viewY: 10, viewAngle: 10, shapeX: 10, shapeY: 10 } },
        { key: 'r', line: 'r', after: { viewX: 10, viewY: 10, shapeX: 10, shapeY: 10 } },
        { key: 'j', line: 'j', after: { viewX: 10, viewY: 10, shapeY: 10 } },
        { key: 'd', line: 'd', after: { viewX: 10, shapeY: 10 } },
        { key: 's', line: 's', after: { shapeY: 10 } },
        { key: 'k', line: 'k', after: {} },
      ];
      for (const step of steps) {
        await s.tap(step.key, step.modifiers);
        await expectLine(s, `KEY ${step.line} down`);
        await expectLine(s, `KEY ${step.line} up`);
        assert.equal(await s.showsScene(step.after), '', `after ${step.key}`);
      }
    });

    it('gives each key the byte X11 gives it, on press and on release', async () => {
      const s = await started();
      // The key value a keyboard layout gives, the modifiers held, and the
      // byte that the Linux build reports for it.
      const keys = [
        { key: 'L', modifiers: ['Shift'], byte: 0x6c },
        { key: '!', modifiers: ['Shift'], byte: 0x21 },
        { key: 'é', byte: 0xe9 },
        { key: 'É', modifiers: ['Shift'], byte: 0xc9 },
        { key: 'ÿ', byte: 0xff },
        { key: ' ', byte: 0x20 },
        { key: 'Escape', byte: 0x1b },
        { key: 'Enter', byte: 0x0d },
        { key: 'Backspace', byte: 0x08 },
        { key: 'Tab', byte: 0x09 },
        { key: 'Delete', byte: 0x7f },
        { key: 'A', modifiers: ['Control', 'Shift'], byte: 0x01 },
        // Ctrl on digits and punctuation, as Xlib maps them; the ones
        // it leaves as they are stay so.
        { key: ' ', modifiers: ['Control'], byte: 0x00 },
        ...[...'2345678'].map((c, i) => ({ key: c, modifiers: ['Control'], byte: [0x00, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f, 0x7f][i] })),
        { key: '/', modifiers: ['Control'], byte: 0x1f },
        { key: '[', modifiers: ['Control'], byte: 0x1b },
        { key: '~', modifiers: ['Control'], byte: 0x1e },
        ...[...'19-'].map((c) => ({ key: c, modifiers: ['Control'], byte: c.charCodeAt(0) })),
        { key: 'é', modifiers: ['Control'], byte: 0xe9 },
        { key: 'Delete', modifiers: ['Control'], byte: 0x7f },
        ...[...'abcdefghijklmnopqrstuvwxyz'].map((c, i) => ({ key: c, modifiers: ['Control'], byte: i + 1 })),
      ];
      const written = ['Init OpenGL\nInit Finished\n'];
      for (const k of keys) {
        await s.tap(k.key, k.modifiers);
        const c = String.fromCharCode(k.byte);
        const why = `${[...(k.modifiers || []), k.key].join('+')}`;
        const text = `KEY ${c} down\nKEY ${c} up\n`;
        await expectWritten(s, text, why);
        written.push(text);
      }
      // The panel shows the same lines, each byte as its Latin-1 character.
      assert.deepEqual(await s.panelLines(), written.join('').split('\n').slice(0, -1));
      // Shift+L moved the marker; control bytes are no commands.
      assert.equal(await s.showsScene({ shapeX: 10 }), '');
    });

    it('sees no key that gives no Latin-1 character, and takes a release as it stands', async () => {
      const s = await started();
      // Modifiers alone, keys that type nothing, a character with no
      // Latin-1 byte: then a key that gives a line, which must come next.
      // (No key comes in the middle of an input method's composition: the
      // page has nothing editable, and Chromium's Input.imeSetComposition
      // starts none there.)
      for (const key of ['Shift', 'Control', 'Alt', 'ArrowLeft', 'F1', '€', 'ł']) {
        await s.tap(key);
      }
      await s.tap('x');
      await expectLine(s, 'KEY x down', 'after keys that give no character');
      await expectLine(s, 'KEY x up');
      // A release with the modifiers as they stand when it happens: a goes
      // down, Control goes down, it comes up as Ctrl+A; 1 goes down, Shift
      // goes down, it comes up as ! (WebDriver BiDi has no way to send
      // that: Firefox drops a release whose key value is not the press's).
      if (engine === 'chromium') {
        await s.keyDown('1');
        await s.keyDown('Shift');
        await s.keyUp('!');
        await s.keyUp('Shift');
        await expectLine(s, 'KEY 1 down');
        await expectLine(s, 'KEY ! up');
      }
      await s.keyDown('a');
      await s.keyDown('Control');
      await s.keyUp('a');
      await s.keyUp('Control');
      await expectLine(s, 'KEY a down');
      await expectLine(s, 'KEY \x01 up');
      // A held key repeats as the X server repeats it, a release and a press.
      await s.keyDown('k');
      await s.keyDown('k');
      await s.keyDown('k');
      await s.keyUp('k');
      for (const l of ['down', 'up', 'down', 'up', 'down', 'up']) await expectLine(s, `KEY k ${l}`);
      assert.equal(await s.showsScene({ shapeY: -30 }), '');
    });

    it('reports the exact bytes of the pixel under a left press, alpha included', async () => {
      const s = await started();
      const shot = await s.capture();
      const { x, y } = await insidePolygonAtRest();
      // Pixels whose neighbour on some side has another colour, so that a
      // probe of a neighbour reads wrong: on the frame's bottom and left
      // edges, the polygon's left edge, the canvas's corners.
      const { rows, columns } = frameLines(shot);
      let edge = x;
      while (Session.colourAt(shot, edge - 1, y).join() === '255,0,0,255') --edge;
      // The page asks for no alpha (GLUT_RGB), so the canvas has none and
      // every pixel reads 255 there, the cleared background too.
      const clicks = [[x, y], ...rows.map((r) => [735, r]), ...columns.map((c) => [c, 400]), [edge, y], [100, 50], [0, 0],
                      [1269, 599]];
      assert.deepEqual(Session.colourAt(shot, 0, 0), [0, 0, 0, 255], 'canvas pixel (0, 0)');
      assert.deepEqual(Session.colourAt(shot, x, y), [255, 0, 0, 255], `canvas pixel (${x}, ${y})`);
      assert.ok(edge < x - 5, `the polygon's left edge at (${edge}, ${y})`);
      for (const [cx, cy] of clicks) {
        await s.click(cx, cy);
        await expectLine(s, await probeLine(cx, cy, ...Session.colourAt(shot, cx, cy)), `click at (${cx}, ${cy})`);
      }
    });

    // At each device pixel ratio (a browser's zoom is one too), the device
    // pixels a canvas pixel takes: as many whole ones as the ratio holds.
    const RATIOS = [{ ratio: 1, each: 1 }, { ratio: 1.5, each: 1 }, { ratio: 2, each: 2 }];
    const rgba = (image, x, y) => [...image.data.subarray(4 * (y * image.width + x), 4 * (y * image.width + x) + 4)];
    // "" when the canvas takes `each` device pixels a pixel from a device
    // pixel's corner, and every device pixel in its area on the page's
    // screenshot is the canvas pixel it shows, byte for byte; else how not.
    const shownExactly = async (s, ratio, each) => {
      const canvas = await s.canvasPixels();
      const shot = await s.screen();
      const r = await s.canvasRect();
      const problems = [];
      // Whole device pixels, to the layout's own rounding (1/64 of a CSS pixel).
      const place = [r.left * ratio, r.top * ratio, r.cssWidth * ratio, r.cssHeight * ratio];
      const want = [Math.round(place[0]), Math.round(place[1]), each * r.width, each * r.height];
      if (place.some((v, i) => Math.abs(v - want[i]) > 0.05)) {
        problems.push(`the canvas's ${r.width} x ${r.height} pixels take ${place[2]} x ${place[3]} device pixels ` +
                      `from (${place[0]}, ${place[1]}), not ${want[2]} x ${want[3]} from a whole device pixel`);
      }
      const [left, top] = want;
      const wrong = [];
      let count = 0;
      for (let y = 0; y < r.height * each; ++y) {
        for (let x = 0; x < r.width * each; ++x) {
          const [cx, cy] = [Math.floor(x / each), Math.floor(y / each)];
          const seen = shot.data.readUInt32BE(4 * ((top + y) * shot.width + left + x));
          if (seen === canvas.data.readUInt32BE(4 * (cy * canvas.width + cx))) continue;
          if (++count <= 6) {
            wrong.push(`device pixel (${left + x}, ${top + y}) is (${rgba(shot, left + x, top + y).join(', ')}), ` +
                       `canvas pixel (${cx}, ${cy}) is (${rgba(canvas, cx, cy).join(', ')})`);
          }
        }
      }
      if (count) problems.push(`${count} device pixels are not the canvas pixel they show: ${wrong.join('; ')}`);
      return problems.join('; and ');
    };

    for (const { ratio, each } of RATIOS) {
      const title = `shows each canvas pixel as ${each} x ${each} device pixels at a pixel ratio of ${ratio}`;
      it(`${title}, and probes the pixel under the pointer`, async () => {
        const s = await started({ deviceScaleFactor: ratio });
        assert.equal(await s.evaluate(() => window.devicePixelRatio), ratio);
        const canvas = await s.canvasPixels();
        assert.equal(await judge(canvas, { width: canvas.width, height: canvas.height }), '');
        assert.equal(await shownExactly(s, ratio, each), '');

        // The frame's lines, from what the canvas holds.
        const { rows, columns } = frameLines(canvas);
        // Each line pixel and its neighbours, near either side of the pixel,
        // where a neighbour has another colour: the pixel under the pointer,
        // not the nearest pixel edge. Firefox under WebDriver BiDi hands the
        // page the pointer in whole CSS pixels, rounded: there the pixel is
        // the one under that rounded position.
        const r = await s.canvasRect();
        const under = (v, start, css, pixels) => {
          const at = start + (v * css) / pixels;
          return Math.floor((((engine === 'firefox' ? Math.round(at) : at) - start) * pixels) / css);
        };
        const targets = [...rows.flatMap((y) => [[735, y - 1], [735, y], [735, y + 1]]),
                         ...columns.flatMap((x) => [[x - 1, 400], [x, 400], [x + 1, 400]])];
        let onLine = 0;
        for (const [tx, ty] of targets) {
          for (const f of [0.2, 0.8]) {
            const [px, py] = [tx + f, ty + (1 - f)];
            const [x, y] = [under(px, r.left, r.cssWidth, r.width), under(py, r.top, r.cssHeight, r.height)];
            if (rgba(canvas, x, y)[1] === 255) ++onLine;
            await s.click(px, py);
            await expectLine(s, await probeLine(x, y, ...rgba(canvas, x, y)), `pointer at (${px}, ${py})`);
          }
        }
        assert.ok(onLine > 0, 'no probe reached a frame line');
      });
    }

    it('takes the canvas pixel under the pointer on a scrolled page, the canvas drawn at another size', async () => {
      const s = await started();
      // Half as wide and two thirds as high as its pixels, on a page
      // scrolled both ways in a smaller window.
      await s.viewport(1000, 500);
      await s.evaluate(() => {
        const canvas = document.getElementById('canvas');
        canvas.style.width = '635px';
        canvas.style.height = '400px';
        window.scrollTo(150, 120);
      });
      await s.until('scroll to (150, 120)', () => window.scrollX === 150 && window.scrollY === 120);
      const r = await s.canvasRect();
      assert.deepEqual([r.left, r.top, r.cssWidth, r.cssHeight, r.width, r.height], [-142, -112, 635, 400, 1270, 600]);
      // Firefox hands the page the pointer in whole CSS pixels, rounded.
      const given = engine === 'firefox' ? Math.round : (v) => v;
      const colours = { black: [0, 0, 0, 255], red: [255, 0, 0, 255] };
      for (const [px, py] of [[675.6, 274.7], [1200.3, 550.9], [290.5, 200.2]]) {
        const [cx, cy] = await s.toPage(px, py);
        const [x, y] = [Math.floor((given(cx) - r.left) * 2), Math.floor((given(cy) - r.top) * 1.5)];
        const allowed = await allowedAt({ width: 1270, height: 600 }, x, y);
        assert.equal(allowed.length, 1, `pixel (${x}, ${y}) may be ${allowed.join(' or ')}`);
        await s.click(px, py);
        await expectLine(s, await probeLine(x, y, ...colours[allowed[0]]), `pointer at canvas (${px}, ${py})`);
      }
    });

    it('takes a press off the canvas for no probe and no drag', async () => {
      const s = await started();
      // In the frame's padding beside the canvas (its resize grip's side),
      // and on the console panel below it.
      for (const [x, y] of [[1280, 300], [100, 700]]) {
        await s.click(x, y);
        await s.button('right', true);
        await s.move(600, 300);
        await s.move(610, 310);
        await s.button('right', false);
      }
      await s.tap('x');
      await expectLine(s, 'KEY x down', 'after presses off the canvas');
      assert.equal(await s.showsScene(), '');
    });

    it("keeps the browser's action for every key, but for the keys that scroll the page in the middle of a drag", async () => {
      const s = await started();
      // The page's own listeners, after the toolkit's.
      await s.evaluate(() => {
        window.keys = [];
        window.copied = [];
        window.addEventListener('keydown', (e) => window.keys.push([e.key, e.defaultPrevented]));
        document.addEventListener('copy', () => window.copied.push(String(getSelection())));
      });
      // [key, cancelled] for each key down, as the page must see it.
      const want = [];
      const tap = async (key, modifiers = [], cancelled = false) => {
        await s.tap(key, modifiers);
        for (const k of [...modifiers, key]) want.push([k, cancelled && k === key]);
      };
      // Reload, location, find and zoom: a headless browser takes no
      // action on keys sent through its automation, so only that the page
      // left them to it is seen.
      for (const [key, modifiers] of [['r', ['Control']], ['F5', []], ['l', ['Control']], ['f', ['Control']],
                                      ['=', ['Control']], ['-', ['Control']], ['0', ['Control']]]) {
        await tap(key, modifiers);
      }
      for (const c of '\x12\x0c\x06=-0') for (const l of ['down', 'up']) await expectLine(s, `KEY ${c} ${l}`);
      // Space scrolls a page taller than the window.
      await s.viewport(1500, 400);
      await tap(' ');
      // Each scroll waited for to its end: a browser scrolls smoothly.
      const settled = (y) => new Promise((resolve) => {
        const from = window.scrollY;
        requestAnimationFrame(() => requestAnimationFrame(() => resolve(window.scrollY === from && (y === 0) === (from === 0))));
      });
      await s.until('scroll on Space', settled, 1);
      await s.evaluate(() => window.scrollTo(0, 0));
      await s.until('scroll back', settled, 0);
      // In the middle of a drag, neither Space nor Tab moves the page.
      await s.move(300, 300);
      await s.button('right', true);
      await tap(' ', [], true);
      await tap('Tab', [], true);
      await s.frames(10);
      assert.deepEqual(await s.evaluate(() => [window.scrollY, document.activeElement.tagName]), [0, 'BODY'],
                       '[scrolled to, focus] after Space and Tab in a drag');
      await s.button('right', false);
      for (const c of '  \t') for (const l of ['down', 'up']) await expectLine(s, `KEY ${c} ${l}`);
      await s.viewport(1500, 1000);
      // Copying the panel's text.
      await s.panelLines();
      await s.evaluate(() => getSelection().selectAllChildren(document.getElementById('console')));
      await tap('c', ['Control']);
      await expectLine(s, 'KEY \x03 down');
      await expectLine(s, 'KEY \x03 up');
      const copied = await s.until('copy', () => window.copied.length > 0 && window.copied);
      assert.ok(copied.length === 1 && copied[0].includes('Init OpenGL') && copied[0].includes('KEY \t up'),
                `copied: ${JSON.stringify(copied)}`);
      // Tab moves the focus to the panel (which scrolls, so takes it).
      await tap('Tab');
      await expectLine(s, 'KEY \t down');
      await expectLine(s, 'KEY \t up');
      assert.equal(await s.evaluate(() => document.activeElement.id), 'console', 'the focus after Tab');
      assert.deepEqual(await s.evaluate(() => window.keys), want, '[key, cancelled] as the page saw them');
    });

    it("takes a touch's first finger for the left button: a tap probes, a drag writes nothing, other fingers are not seen", async () => {
      const s = await started({ hasTouch: true });
      const { x, y } = await insidePolygonAtRest();
      await s.finger(0, x, y);
      await s.lift(0);
      await expectLine(s, await probeLine(x, y, 255, 0, 0, 255), `tap at (${x}, ${y})`);
      // A drag of the first finger; a second finger comes and stays while
      // the first lifts, and a third comes: neither is a press.
      await s.finger(0, 100, 50);
      await expectLine(s, await probeLine(100, 50, 0, 0, 0, 255), 'touch at (100, 50)');
      await s.finger(0, 140, 80);
      await s.finger(1, 300, 300);
      await s.finger(1, 320, 310);
      await s.lift(0);
      await s.finger(2, 500, 200);
      await s.lift(2);
      await s.lift(1);
      await s.tap('x');
      await expectLine(s, 'KEY x down', 'after the drag and the other fingers');
      assert.equal(await s.showsScene(), '');
    });

    it('keeps the marker over its frame where they cross', async () => {
      const s = await started();
      // Moved over the frame's left edge.
      for (let i = 0; i < 24; ++i) await s.tap('j');
      for (let i = 0; i < 24; ++i) for (const l of ['down', 'up']) await expectLine(s, `KEY j ${l}`);
      assert.equal(await s.showsScene({ shapeX: -240 }), '');
    });

    it('follows a change of pixel ratio, each canvas pixel still whole device pixels, with no reshape', async () => {
      const s = await started();
      // Every size the canvas has at an animation frame, where the program
      // would be told of a new one.
      await s.evaluate(() => {
        window.sizesSeen = new Set();
        const c = document.getElementById('canvas');
        (function look() {
          window.sizesSeen.add(`${c.width} x ${c.height}`);
          requestAnimationFrame(look);
        })();
      });
      for (const { ratio, each } of [RATIOS[2], RATIOS[1], RATIOS[0]]) {
        await s.setRatio(ratio);
        await s.until(`a pixel ratio of ${ratio}`, (want) => window.devicePixelRatio === want, ratio);
        // The page takes the new ratio at an animation frame of its own.
        const deadline = Date.now() + LINE_TIMEOUT_MS;
        let why;
        while ((why = await shownExactly(s, ratio, each)) && Date.now() < deadline) await s.frames(1);
        assert.equal(why, '', `at a pixel ratio of ${ratio}`);
      }
      assert.deepEqual(await s.evaluate(() => [...window.sizesSeen]), ['1270 x 600']);
      const canvas = await s.canvasPixels();
      assert.equal(await judge(canvas, { width: canvas.width, height: canvas.height }), '');
    });

    it('pans on a right drag, a line for every motion from the press, and shows no menu', async () => {
      const s = await started();
      await s.evaluate(() => {
        window.menus = [];
        window.addEventListener('contextmenu', (e) => window.menus.push(e.defaultPrevented));
      });
      await s.move(300, 300);
      await s.button('right', true);
      const steps = Array.from({ length: 10 }, () => [5, -2]);
      const want = await panLines(steps);
      for (let i = 1; i <= 10; ++i) {
        await s.move(300 + 5 * i, 300 - 2 * i);
        await expectLine(s, want[i - 1], `motion ${i}`);
      }
      // Within the same pixel: no motion, as X11 sends none (the fast
      // drag's lines below come next).
      await s.move(350.4, 280.3);
      await s.button('right', false);
      assert.equal(want[9], '( 12, 4.8 )');
      assert.equal(await s.showsScene({ viewX: 12, viewY: 4.8 }), '');
      const menus = await s.evaluate(() => window.menus);
      assert.ok(menus.length > 0 && menus.every((prevented) => prevented), `context menus: ${JSON.stringify(menus)}`);

      // A fast drag: a hundred motions sent at once, which the browser
      // hands on as fewer events; each must still be a line of its own.
      await s.button('right', true);
      const fast = Array.from({ length: 100 }, (_, i) => [350 - 2 * (i + 1), 280 + (i + 1)]);
      await s.burst(fast, 2);
      const more = (await panLines([...steps, ...Array.from({ length: 100 }, () => [-2, 1])])).slice(10);
      for (let i = 0; i < 100; ++i) await expectLine(s, more[i], `fast motion ${i + 1}`);
      await s.button('right', false);
    });

    it(`keeps the last ${PANEL_LINES} lines in its panel, the newest last, and gives the browser's console every line`, async () => {
      const s = await started();
      await s.move(100, 300);
      await s.button('right', true);
      const count = PANEL_LINES + 200;
      const steps = Array.from({ length: count }, () => [1, 0]);
      await s.burst(steps.map((_, i) => [101 + i, 300]), 2);
      const want = await panLines(steps);
      for (let i = 0; i < count; ++i) await expectLine(s, want[i], `motion ${i + 1} of ${count}`);
      await s.button('right', false);
      const shown = await s.panelLines();
      assert.equal(shown.length, PANEL_LINES, `the panel shows ${shown.length} of ${count + 2} lines`);
      assert.equal(shown[shown.length - 1], want[count - 1], 'the newest line is not last');
      assert.deepEqual(shown, ['Init OpenGL', 'Init Finished', ...want].slice(-PANEL_LINES));
    });

    it('pans past the canvas edge while the button is held, and a left press there reads zeros', async () => {
      const s = await started();
      await s.move(1200, 300);
      await s.button('right', true);
      await s.move(1300, 300);
      await expectLine(s, '( 24, 0 )', 'motion past the right edge');
      await s.button('left', true);
      await s.button('left', false);
      await expectLine(s, await probeLine(1300, 300, 0, 0, 0, 0), 'left press past the right edge');
      await s.move(1300, 700);
      await expectLine(s, '( 24, -96 )', 'motion past the bottom edge');
      await s.button('left', true);
      await s.button('left', false);
      await expectLine(s, await probeLine(1300, 700, 0, 0, 0, 0), 'left press past the bottom edge');
      await s.button('right', false);
      // A left or middle drag moves nothing and writes nothing but the probe.
      // (Past the browser's window, where the pointer capture keeps a drag,
      // the protocols send no motion; the middle button's scrolling, which
      // the cancelled press keeps off, is in neither browser's defaults on
      // Linux.)
      await s.move(675, 274);
      await s.button('left', true);
      await expectLine(s, await probeLine(675 , 274, 0, 0, 0, 255));
      await s.move(700, 290);
      await s.button('left', false);
      await s.button('middle', true);
      await s.move(720, 300);
      await s.button('middle', false);
      await s.tap('x');
      await expectLine(s, 'KEY x down', 'after a left and a middle drag');
      await expectLine(s, 'KEY x up');
      assert.equal(await s.showsScene({ viewX: 24, viewY: -96 }), '');
    });

    it('reshapes to the canvas size the page gives it, and probes by the new height', async () => {
      const s = await started();
      for (const [w, h] of [[1271, 601], [640, 480], [1270, 600]]) {
        await s.evaluate(([fw, fh]) => {
          const frame = document.getElementById('frame');
          frame.style.width = `${fw}px`;
          frame.style.height = `${fh}px`;
        }, [w, h]);
        assert.equal(await s.canvasSize(w, h), '', `resize to ${w} x ${h}`);
        assert.equal(await s.showsScene(), '', `at ${w} x ${h}`);
        // Inside the polygon, local (40, 25), at this size.
        const x = Math.floor(w / 2) + 40;
        const y = h - 1 - (Math.floor(h / 2) + 25);
        await s.click(x, y);
        await expectLine(s, await probeLine(x, y, 255, 0, 0, 255), `at ${w} x ${h}`);
        await s.click(5, h - 1);
        await expectLine(s, await probeLine(5, h - 1, 0, 0, 0, 255), `bottom row at ${w} x ${h}`);
      }
    });

    it('ends on q: "Exit", status 0 on the page, no more drawing or input', async () => {
      const s = await started();
      await s.tap('q');
      await expectLine(s, 'KEY q down');
      await expectLine(s, 'Exit');
      assert.equal(await s.evaluate(() => window.tavrinPage.ended), 0, 'the page heard of no end with status 0');
      assert.equal(await s.evaluate(() => document.getElementById('status').textContent), 'Tavrin ended with status 0.');
      // Paint the canvas blue from the page: a frame of Tavrin's would
      // paint over it.
      await s.evaluate(() => {
        const gl = document.getElementById('canvas').getContext('webgl');
        gl.clearColor(0, 0, 1, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
      });
      // The page's own listener, after the toolkit's: the browser's menu is
      // back, as nothing of Tavrin's is left to cancel it.
      await s.evaluate(() => {
        window.menus = [];
        window.addEventListener('contextmenu', (e) => window.menus.push(e.defaultPrevented));
      });
      await s.tap('l');
      await s.click(675, 274);
      await s.move(300, 300);
      await s.button('right', true);
      await s.move(350, 320);
      await s.button('right', false);
      await s.frames(10);
      assert.deepEqual(s.lines, [], 'lines after the exit');
      assert.deepEqual(await s.evaluate(() => window.menus), [false], 'context menus after the exit (cancelled: true)');
      const shot = await s.capture();
      const blue = [0, 0, 255];
      for (const [x, y] of [[675, 274], [100, 50], [735, 499]]) {
        const i = 4 * (y * shot.width + x);
        assert.deepEqual([...shot.data.subarray(i, i + 3)], blue, `canvas pixel (${x}, ${y}) after the exit`);
      }
    });

    it('takes a storm of keys, clicks and drags in order, a line each, and ends on the state they make', async () => {
      const s = await started();
      // A fixed sequence from a seeded generator, so that a failure can be rerun.
      let seed = 20261217;
      const random = (n) => {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return Math.floor((seed / 2147483648) * n);
      };
      const state = { viewX: 0, viewY: 0, viewAngle: 0, shapeX: 0, shapeY: 0, shapeAngle: 0 };
      const commands = await keyCommands();
      const keys = [...Object.keys(commands), 'x', 'é', 'Enter'];
      const expected = [];
      let pointer = [0, 0];
      const ACTIONS = Number(process.env.TAVRIN_WEB_STORM || 400);
      const sendStart = Date.now();
      for (let n = 0; n < ACTIONS; ++n) {
        const kind = random(10);
        if (kind < 5) {
          const key = keys[random(keys.length)];
          await s.tap(key);
          const c = key === 'Enter' ? '\r' : key;
          expected.push({ text: `KEY ${c} down` }, { text: `KEY ${c} up` });
          for (const [field, change] of Object.entries(commands[key] || {})) state[field] += change;
        } else if (kind < 7) {
          const [x, y] = [random(1270), random(600)];
          await s.click(x, y);
          pointer = [x, y];
          expected.push({ probe: [x, y], allowed: await allowedAt({ width: 1270, height: 600, ...state }, x, y) });
        } else {
          // A right drag: each motion from the last position the viewer saw.
          const [x0, y0] = [random(1270), random(600)];
          await s.move(x0, y0);
          await s.button('right', true);
          const path = [];
          let [x, y] = [x0, y0];
          for (let m = 1 + random(6); m > 0; --m) {
            const [nx, ny] = [Math.min(1269, Math.max(0, x + random(41) - 20)), Math.min(599, Math.max(0, y + random(41) - 20))];
            if (nx === x && ny === y) continue;
            path.push([nx, ny]);
            [x, y] = [nx, ny];
          }
          if (random(2) === 0) await s.burst(path, 2);
          else for (const [px, py] of path) await s.move(px, py);
          await s.button('right', false);
          const steps = [];
          let last = [x0, y0];
          for (const p of path) {
            steps.push([p[0] - last[0], p[1] - last[1]]);
            last = p;
          }
          for (const text of await panLines(steps, state)) expected.push({ text });
          pointer = last;
        }
      }
      assert.ok(pointer);
      console.log(`${engine}: ${ACTIONS} actions sent in ${Date.now() - sendStart} ms`);
      const colours = { black: [0, 0, 0], red: [255, 0, 0], green: [0, 255, 0] };
      for (let n = 0; n < expected.length; ++n) {
        const want = expected[n];
        const got = await s.line();
        if (want.text !== undefined) {
          assert.equal(got, want.text, `line ${n + 1} of ${expected.length}`);
          continue;
        }
        const [x, y] = want.probe;
        const may = await Promise.all(want.allowed.map((name) => probeLine(x, y, ...colours[name], 255)));
        assert.ok(may.includes(got), `line ${n + 1} of ${expected.length}: "${got}", expected one of ${JSON.stringify(may)}`);
      }
      await s.tap('x');
      await expectLine(s, 'KEY x down', 'after the storm: no line more than expected');
      assert.equal(await s.showsScene(state), '', 'after the storm');
    });
  });
}

for (const engine of engines) {
  describe(`${engine} without WebGL`, () => {
    let server;
    let browser;
    before(async () => {
      server = await serve(buildDir);
      browser = await launch(engine, { noWebGL: true });
    });
    after(async () => {
      if (browser) await browser.close();
      if (server) await server.close();
    });

    it('says on the page that there is no WebGL, and ends with status 1 as freeglut does', async () => {
      const s = await Session.open(browser, server);
      try {
        for (let left = 100; (await s.evaluate(() => window.tavrinPage.ended)) === null; --left) {
          assert.ok(left > 0, 'Tavrin did not end');
          await s.frames(5);
        }
        assert.equal(await s.evaluate(() => window.tavrinPage.ended), 1);
        assert.equal(await s.evaluate(() => document.getElementById('status').textContent), 'Tavrin ended with status 1.');
        const message = await s.evaluate(() => {
          const m = document.getElementById('nowebgl');
          return getComputedStyle(m).display === 'none' ? '' : m.textContent;
        });
        assert.match(message, /no WebGL/);
        assert.equal(await s.evaluate(() => getComputedStyle(document.getElementById('frame')).display), 'none');
        assert.deepEqual(s.lines, [], 'no console lines without a window');
      } finally {
        await s.close();
      }
    });
  });
}
