// SPDX-License-Identifier: MIT
// Tavrin's page in each browser, against what the Linux build does: the
// console lines byte for byte, every canvas pixel by the native tests'
// screen model, the key bytes, the probe's bytes, the pan lines, the exit.
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, it } from 'node:test';

import {
  INSIDE_POLYGON_AT_REST, LINE_TIMEOUT_MS, PANEL_LINES, Session, allowedAt, buildDir, bytesOf, downloadDir, engines,
  fileSite, judge, launch, panLines, probeLine, serve,
} from './harness.mjs';

const RUNNING = 'Tavrin is running: keys and the mouse work over the page.';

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
      const { x, y } = INSIDE_POLYGON_AT_REST;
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
      // Said at the top too, where the blank canvas does not hide it.
      assert.equal(await s.evaluate(() => {
        const notice = document.getElementById('notice');
        return getComputedStyle(notice).display === 'none' ? '' : notice.textContent;
      }), said);
      assert.deepEqual(s.lines, []);
    });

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
        { key: '2', modifiers: ['Control'], byte: 0x00 },
        { key: '[', modifiers: ['Control'], byte: 0x1b },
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
      const at = (x, y) => [...shot.data.subarray(4 * (y * shot.width + x), 4 * (y * shot.width + x) + 3)];
      // The frame's bottom edge lies between rows 499 and 500: take the row it lit.
      const lineY = [498, 499, 500, 501].find((y) => at(735, y).join() === '0,255,0');
      assert.notEqual(lineY, undefined, 'no green frame pixel near (735, 499)');
      // The page asks for no alpha (GLUT_RGB), so the canvas has none and
      // every pixel reads 255 there, the cleared background too.
      const { x, y } = INSIDE_POLYGON_AT_REST;
      const clicks = [
        [x, y, [255, 0, 0, 255]],
        [735, lineY, [0, 255, 0, 255]],
        [100, 50, [0, 0, 0, 255]],
        [0, 0, [0, 0, 0, 255]],
        [1269, 599, [0, 0, 0, 255]],
      ];
      for (const [cx, cy, rgba] of clicks) {
        await s.click(cx, cy);
        await expectLine(s, await probeLine(cx, cy, ...rgba), `click at (${cx}, ${cy})`);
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

        // The frame's lines, from what the canvas holds: its rows where
        // column 735 crosses it, its columns where row 400 does.
        const rows = [...Array(canvas.height).keys()].filter((y) => rgba(canvas, 735, y)[1] === 255);
        const columns = [...Array(canvas.width).keys()].filter((x) => rgba(canvas, x, 400)[1] === 255);
        assert.equal(rows.length + columns.length, 4, `frame lines: rows ${rows}, columns ${columns}`);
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
      await s.tap('l');
      await s.click(675, 274);
      await s.move(300, 300);
      await s.button('right', true);
      await s.move(350, 320);
      await s.button('right', false);
      await s.frames(10);
      assert.deepEqual(s.lines, [], 'lines after the exit');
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
      const commands = { i: ['shapeY', 10], k: ['shapeY', -10], j: ['shapeX', -10], l: ['shapeX', 10],
                         o: ['shapeAngle', 10], u: ['shapeAngle', -10], e: ['viewY', 10], d: ['viewY', -10],
                         s: ['viewX', -10], f: ['viewX', 10], w: ['viewAngle', 10], r: ['viewAngle', -10] };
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
          if (commands[key]) state[commands[key][0]] += commands[key][1];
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
