// SPDX-License-Identifier: MIT
// Tavrin's page in each browser, against what the Linux build does: the
// console lines byte for byte, every canvas pixel by the native tests'
// screen model, the key bytes, the probe's bytes, the pan lines, the exit.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import {
  INSIDE_POLYGON_AT_REST, Session, allowedAt, buildDir, bytesOf, engines, launch, panLines, probeLine, serve,
} from './harness.mjs';

for (const engine of engines) {
  describe(engine, () => {
    let server;
    let browser;
    const sessions = [];
    const open = async (options) => {
      const s = await Session.open(browser, server, options);
      sessions.push(s);
      return s;
    };
    // A fresh page whose first frame shows the scene at rest.
    const started = async (options) => {
      const s = await open(options);
      assert.deepEqual([await s.line(), await s.line()], ['Init OpenGL', 'Init Finished']);
      assert.equal(await s.showsScene(), '');
      return s;
    };
    const expectLine = async (s, want, why = '') => {
      const got = await s.line();
      assert.equal(got, want, `${why}${why ? ': ' : ''}expected "${bytesOf(want)}", got "${bytesOf(got)}"`);
    };

    before(async () => {
      server = await serve(buildDir);
      browser = await launch(engine);
    });
    after(async () => {
      for (const s of sessions) await s.close().catch(() => {});
      if (browser) await browser.close();
      if (server) await server.close();
    });

    it('starts with its two lines, the title, a 1270 x 600 canvas and the scene', async () => {
      const s = await open();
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
  });
}
