// SPDX-License-Identifier: MIT
// Drives Tavrin's page in a real browser: the page served from 127.0.0.1 on
// a port the system picks (or opened from the file system), Debian's
// chromium through playwright-core and Debian's firefox-esr through
// puppeteer-core over WebDriver BiDi. A session reads the page's console
// lines as they come, sends keys and pointer input through the browser's
// automation protocol, and judges the canvas by the native tests' screen
// model.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { PNG } from 'pngjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const top = path.resolve(here, '../..');
// The built page and the model, from the web build (scripts/ci/web-test.sh).
export const buildDir = path.resolve(process.env.TAVRIN_WEB_BUILD || path.join(top, 'build/web/web'));

// The unpacked web download (web-test.sh makes it from web-zip.sh's zip),
// else the build's page: the same tavrin.html, .js and .wasm.
export const downloadDir = path.resolve(process.env.TAVRIN_WEB_DOWNLOAD || buildDir);

// The lines the console panel keeps (web/shell.html).
export const PANEL_LINES = 1000;

// How long a test waits for what it needs: generous, for a loaded machine.
export const LINE_TIMEOUT_MS = Number(process.env.TAVRIN_WEB_TIMEOUT_MS || 20000);
const SCENE_TIMEOUT_MS = LINE_TIMEOUT_MS;

// The engines to test; TAVRIN_WEB_BROWSERS=chromium (or firefox) for one.
export const engines = (process.env.TAVRIN_WEB_BROWSERS || 'chromium,firefox').split(',').filter(Boolean);

// ---------------------------------------------------------------------------
// The native tests' model and lines, built for node.

const require = createRequire(import.meta.url);
let modelPromise = null;
function model() {
  if (!modelPromise) {
    const judgeJs = path.join(buildDir, 'tavrin_screen_judge.js');
    if (!fs.existsSync(judgeJs)) {
      throw new Error(`${judgeJs} is missing: build the web tree first (bash scripts/ci/web-test.sh)`);
    }
    // Handed its wasm: this Emscripten would fetch() a path, which node's
    // fetch takes for a URL.
    modelPromise = require(judgeJs)({ wasmBinary: fs.readFileSync(judgeJs.replace(/\.js$/, '.wasm')) });
  }
  return modelPromise;
}

const STATE_KEYS = ['viewX', 'viewY', 'viewAngle', 'shapeX', 'shapeY', 'shapeAngle'];
function stateArgs(state) {
  return STATE_KEYS.map((k) => state[k] || 0);
}

// The model holds a canvas to the line rule of the GL that draws it, by the
// renderer WebGL names: state.renderer, else the last session's.
let lastRenderer = '';
function withRenderer(m, state, call) {
  const text = state.renderer ?? lastRenderer;
  const ptr = m._malloc(text.length * 3 + 1);
  try {
    m.stringToUTF8(text, ptr, text.length * 3 + 1);
    return call(ptr);
  } finally {
    m._free(ptr);
  }
}

// "" when the image (RGBA rows top-down) shows the state, else why not.
export async function judge(image, state) {
  const m = await model();
  const ptr = m._malloc(image.data.length);
  try {
    m.HEAPU8.set(image.data, ptr);
    return withRenderer(m, state, (r) => m.UTF8ToString(m._judge(image.width, image.height, ...stateArgs(state), r, ptr, 8)));
  } finally {
    m._free(ptr);
  }
}

// The colours the model allows at a window pixel: 'red', 'green', 'black'.
export async function allowedAt(state, x, y) {
  const m = await model();
  const bits = withRenderer(m, state, (r) => m._allowed(state.width, state.height, ...stateArgs(state), r, x, y));
  return ['black', 'red', 'green'].filter((_, i) => (bits & (1 << i)) !== 0);
}

// The view offset after pans of these many pixels each, in the viewer's
// float arithmetic, and its line.
// `view`, if given, is the offset before them, and is moved by them.
export async function panLines(steps, view = { viewX: 0, viewY: 0 }) {
  const m = await model();
  return steps.map(([dx, dy]) => {
    view.viewX = Math.fround(view.viewX + m._pan_step(dx));
    view.viewY = Math.fround(view.viewY + m._pan_step(-dy));
    return m.UTF8ToString(m._pan_line(view.viewX, view.viewY));
  });
}

// A window pixel well inside the polygon at rest: the native tests' own.
export async function insidePolygonAtRest() {
  const m = await model();
  return { x: m._inside_polygon_at_rest(0), y: m._inside_polygon_at_rest(1) };
}

// What each command key's press changes: { i: { shapeY: 10, ... }, ... }.
export async function keyCommands() {
  const m = await model();
  return JSON.parse(m.UTF8ToString(m._key_commands()));
}

export async function probeLine(x, y, r, g, b, a) {
  const m = await model();
  return m.UTF8ToString(m._probe_line(x, y, r, g, b, a));
}

// A line as bytes, each character its Latin-1 byte, for messages.
export function bytesOf(line) {
  return [...Buffer.from(line, 'latin1')].map((b) => (b >= 32 && b < 127 && b !== 92 ? String.fromCharCode(b) : `\\x${b.toString(16).padStart(2, '0')}`)).join('');
}

// ---------------------------------------------------------------------------
// The page, served as a static site would serve it.

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };

export function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

// The folder as a user opens it from the file system, with no server.
export function fileSite(dir) {
  return { url: `${pathToFileURL(dir).href}/`, close: async () => {} };
}

// ---------------------------------------------------------------------------
// The browsers, found on PATH or named by CHROMIUM / FIREFOX.

export function findBrowser(setting, names) {
  if (process.env[setting]) return process.env[setting];
  for (const name of names) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).stdout.trim();
    if (found) return found;
  }
  throw new Error(`no ${names.join(' or ')} on PATH; install it (bash scripts/ci/web-test.sh does) or set ${setting}`);
}

// Chromium's WebGL without a GPU is SwiftShader's; the rest keeps it off the
// network and out of the user's profile.
function chromiumArgs(extra) {
  return [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--disable-quic',
    ...extra,
  ];
}

// `uncapped`: frames as fast as the page draws them, not at the display's
// 60 Hz (for the benchmark).
export async function launch(engine, { noWebGL = false, uncapped = false } = {}) {
  if (engine === 'chromium') {
    const { chromium } = await import('playwright-core');
    // playwright-core gives every launch a fresh profile of its own; the
    // sandbox cannot run as root, and only there is it left off.
    const browser = await chromium.launch({
      executablePath: findBrowser('CHROMIUM', ['chromium', 'chromium-browser']),
      headless: true,
      chromiumSandbox: process.getuid() !== 0,
      args: chromiumArgs([...(noWebGL ? ['--disable-webgl'] : []),
                          ...(uncapped ? ['--disable-frame-rate-limit', '--disable-gpu-vsync'] : [])]),
    });
    return { engine, browser, close: () => browser.close() };
  }
  if (engine === 'firefox') {
    const { default: puppeteer } = await import('puppeteer-core');
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrin-firefox-'));
    // Mesa's llvmpipe over EGL: only with both the variable and the pref.
    const browser = await puppeteer.launch({
      browser: 'firefox',
      protocol: 'webDriverBiDi',
      executablePath: findBrowser('FIREFOX', ['firefox-esr', 'firefox']),
      headless: true,
      userDataDir: profile,
      env: { ...process.env, MOZ_WEBGL_FORCE_EGL: '1' },
      // A file:// page may not read the files beside it, as in a user's
      // Firefox (puppeteer's profile allows it).
      extraPrefsFirefox: {
        'security.fileuri.strict_origin_policy': true,
        ...(noWebGL ? { 'webgl.disabled': true } : { 'webgl.force-enabled': true }),
        ...(uncapped ? { 'layout.frame_rate': 0 } : {}),
      },
    });
    return {
      engine,
      browser,
      close: async () => {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
      },
    };
  }
  throw new Error(`unknown browser ${engine}`);
}

// ---------------------------------------------------------------------------
// One page of Tavrin, as a user has it open.

const VIEWPORT = { width: 1500, height: 1000 };
// CDP's modifier bits, and the keys' codes where a test names a key.
const MODIFIER_BITS = { Alt: 1, Control: 2, Meta: 4, Shift: 8 };
const CODES = { Shift: 'ShiftLeft', Control: 'ControlLeft', Alt: 'AltLeft', Enter: 'Enter', Escape: 'Escape',
                Backspace: 'Backspace', Tab: 'Tab', Delete: 'Delete', ArrowLeft: 'ArrowLeft', F1: 'F1', F5: 'F5', ' ': 'Space' };
const KEY_CODES = { Shift: 16, Control: 17, Alt: 18, Enter: 13, Escape: 27, Backspace: 8, Tab: 9, Delete: 46,
                    ArrowLeft: 37, F1: 112, F5: 116 };

// Run in the page before its own scripts: keeps every text the status line
// shows, and whether the first frame had been drawn by then.
function watchStatus() {
  window.tavrinStatusSeen = [];
  new MutationObserver(() => {
    const status = document.getElementById('status');
    const seen = window.tavrinStatusSeen;
    if (!status || (seen.length > 0 && seen[seen.length - 1].text === status.textContent)) return;
    seen.push({ text: status.textContent, drawn: performance.getEntriesByName('tavrin-first-frame').length > 0 });
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

export class Session {
  // `watch`: keep the status line's texts (statusSeen()). `init`: a
  // function run in the page before its own scripts. `askRenderer`: ask
  // which GL draws (for the judge) once the page has loaded, on a context
  // of its own; the benchmark does not, so as not to slow the start it times.
  static async open(launched, server, { deviceScaleFactor = 1, hasTouch = false, page = 'tavrin.html', watch = false,
                                        init = null, askRenderer = true } = {}) {
    const s = new Session();
    s.engine = launched.engine;
    s.lines = [];
    s.errors = [];
    s.waiters = [];
    s.held = new Set();
    s.pressed = new Set();
    const onConsole = (type, text) => {
      if (type === 'log') {
        s.lines.push(text);
        s.waiters.splice(0).forEach((w) => w());
      } else if (type === 'error') {
        s.errors.push(text);
      }
    };
    s.fingers = new Map();
    if (s.engine === 'chromium') {
      s.context = await launched.browser.newContext({ viewport: VIEWPORT, deviceScaleFactor, hasTouch });
      s.page = await s.context.newPage();
      s.cdp = await s.context.newCDPSession(s.page);
      s.page.on('console', (m) => onConsole(m.type(), m.text()));
      s.page.on('pageerror', (e) => s.errors.push(String(e)));
      if (watch) await s.page.addInitScript(watchStatus);
      if (init) await s.page.addInitScript(init);
    } else {
      s.page = await launched.browser.newPage();
      await s.page.setViewport({ ...VIEWPORT, deviceScaleFactor, hasTouch });
      s.page.on('console', (m) => onConsole(m.type(), m.text()));
      s.page.on('pageerror', (e) => s.errors.push(String(e)));
      if (watch) await s.page.evaluateOnNewDocument(watchStatus);
      if (init) await s.page.evaluateOnNewDocument(init);
    }
    await s.page.goto(server.url + page);
    if (!askRenderer) return s;
    // What draws WebGL here, asked of a context of its own.
    s.renderer = await s.evaluate(() => {
      const gl = document.createElement('canvas').getContext('webgl');
      const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
      return gl ? String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER)) : '';
    });
    lastRenderer = s.renderer;
    return s;
  }

  async close() {
    if (this.context) await this.context.close();
    else await this.page.close();
  }

  // The next console line, waited for with a bound.
  async line(timeout = LINE_TIMEOUT_MS) {
    const deadline = Date.now() + timeout;
    while (this.lines.length === 0) {
      const left = deadline - Date.now();
      if (left <= 0) {
        throw new Error(`no console line within ${timeout} ms${this.errors.length ? `; page errors: ${this.errors.join(' | ')}` : ''}`);
      }
      await new Promise((resolve) => {
        const t = setTimeout(resolve, left);
        this.waiters.push(() => {
          clearTimeout(t);
          resolve();
        });
      });
    }
    return this.lines.shift();
  }

  // The browser's window at another size, as a user's smaller window.
  async viewport(width, height) {
    if (this.engine === 'chromium') await this.page.setViewportSize({ width, height });
    else await this.page.setViewport({ ...this.page.viewport(), width, height });
    this.rect = null;
  }

  evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  // Resolves once the page has drawn `count` more animation frames.
  frames(count = 2) {
    return this.evaluate((n) => new Promise((resolve) => {
      const step = () => (--n <= 0 ? resolve() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }), count);
  }

  // Waits until fn(arg), run in the page, gives a truthy value, and gives
  // it; else throws, naming what was awaited.
  async until(what, fn, arg) {
    const deadline = Date.now() + LINE_TIMEOUT_MS;
    for (;;) {
      const got = await this.evaluate(fn, arg);
      if (got) return got;
      if (Date.now() > deadline) throw new Error(`no ${what} within ${LINE_TIMEOUT_MS} ms`);
      await this.frames(1);
    }
  }

  // The texts the status line has shown, each with whether the first
  // frame had been drawn then (a session opened with `watch`).
  statusSeen() {
    return this.evaluate(() => window.tavrinStatusSeen);
  }

  // The lines the console panel shows, once it has taken those printed so
  // far: it takes them at the next animation frame.
  async panelLines() {
    await this.frames(1);
    return this.evaluate(() => [...document.getElementById('console').children].map((line) => line.textContent));
  }

  async canvasRect() {
    return this.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, cssWidth: r.width, cssHeight: r.height, width: c.width, height: c.height };
    });
  }

  // --- keys: the key value a keyboard layout gives, as the browser sends it.

  // A key already down goes down again as the keyboard's repeat.
  async keyDown(key) {
    const repeat = this.pressed.has(key);
    this.pressed.add(key);
    if (key in MODIFIER_BITS) this.held.add(key);
    await this.sendKey(key, true, repeat);
  }

  async keyUp(key) {
    await this.sendKey(key, false, false);
    this.pressed.delete(key);
    this.held.delete(key);
  }

  async tap(key, modifiers = []) {
    for (const m of modifiers) await this.keyDown(m);
    await this.keyDown(key);
    await this.keyUp(key);
    for (const m of [...modifiers].reverse()) await this.keyUp(m);
  }

  async sendKey(key, down, repeat) {
    if (this.engine === 'chromium') {
      let modifiers = 0;
      for (const m of this.held) modifiers |= MODIFIER_BITS[m];
      const printable = [...key].length === 1;
      const upper = printable ? key.toUpperCase() : '';
      await this.cdp.send('Input.dispatchKeyEvent', {
        type: down ? (printable && !this.held.has('Control') ? 'keyDown' : 'rawKeyDown') : 'keyUp',
        key,
        code: CODES[key] || (/^[A-Z]$/.test(upper) ? `Key${upper}` : /^[0-9]$/.test(key) ? `Digit${key}` : ''),
        windowsVirtualKeyCode: KEY_CODES[key] || (/^[A-Z0-9]$/.test(upper) ? upper.charCodeAt(0) : 0),
        modifiers,
        autoRepeat: repeat,
        text: down && printable && !this.held.has('Control') ? key : undefined,
      });
    } else if (down) {
      await this.page.keyboard.down(key);
    } else {
      await this.page.keyboard.up(key);
    }
  }

  // --- the pointer, in canvas pixels (fractions allowed), as CSS positions.

  // The canvas's place on the page, read again after a resize.
  async toPage(x, y) {
    if (!this.rect) this.rect = await this.canvasRect();
    const r = this.rect;
    return [r.left + (x * r.cssWidth) / r.width, r.top + (y * r.cssHeight) / r.height];
  }

  async move(x, y) {
    await this.burst([[x, y]]);
  }

  // Motion to each of these canvas positions, all sent before the page
  // handles the first, as a fast hand's motion piles up between frames.
  // `buttons` is the DOM's bit set of the buttons held.
  async burst(points, buttons = 0) {
    const at = [];
    for (const [x, y] of points) at.push(await this.toPage(x, y));
    if (this.engine === 'chromium') {
      if (at.length > 1) {
        await Promise.all(at.map(([x, y]) => this.cdp.send('Input.dispatchMouseEvent', {
          type: 'mouseMoved', x, y, button: 'none', buttons,
        })));
      }
      // Through playwright-core, which keeps the pointer's place and buttons
      // for the presses that follow.
      await this.page.mouse.move(...at[at.length - 1]);
    } else {
      // puppeteer-core rounds a position to CSS pixels; the protocol takes it whole.
      await this.page.mainFrame().browsingContext.performActions([{
        type: 'pointer', id: '__puppeteer_mouse',
        actions: at.map(([x, y]) => ({ type: 'pointerMove', x, y })),
      }]);
    }
  }

  async button(name, down) {
    if (down) await this.page.mouse.down({ button: name });
    else await this.page.mouse.up({ button: name });
  }

  async click(x, y, name = 'left') {
    await this.move(x, y);
    await this.button(name, true);
    await this.button(name, false);
  }

  // --- a touch screen's fingers (a session opened with hasTouch), in
  // canvas pixels; puppeteer-core rounds them to CSS pixels.

  async finger(id, x, y) {
    const at = await this.toPage(x, y);
    if (this.engine === 'chromium') {
      const type = this.fingers.has(id) ? 'touchMove' : 'touchStart';
      this.fingers.set(id, at);
      await this.touchPoints(type);
    } else if (this.fingers.has(id)) {
      await this.fingers.get(id).move(...at);
    } else {
      this.fingers.set(id, await this.page.touchscreen.touchStart(...at));
    }
  }

  async lift(id) {
    if (this.engine === 'chromium') {
      // CDP releases the points a touchEnd lists.
      const at = this.fingers.get(id);
      this.fingers.delete(id);
      await this.touchPoints('touchEnd', [[id, at]]);
    } else {
      await this.fingers.get(id).end();
      this.fingers.delete(id);
    }
  }

  touchPoints(type, points = [...this.fingers]) {
    return this.cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([id, [x, y]]) => ({ id, x, y })),
    });
  }

  // --- what the page shows.

  // The canvas as shown, RGBA rows top-down, one pixel per canvas pixel
  // (taken at the device's pixels: with a ratio above 1 the caller samples).
  async capture() {
    const r = await this.canvasRect();
    const clip = { x: r.left, y: r.top, width: r.cssWidth, height: r.cssHeight };
    const png = await this.page.screenshot({ clip, type: 'png' });
    return PNG.sync.read(Buffer.from(png));
  }

  // The colour a probe of canvas pixel (x, y) must read, alpha included
  // (the canvas has none, so it reads 255), from a capture of the canvas.
  static colourAt(shot, x, y) {
    const i = 4 * (y * shot.width + x);
    return [...shot.data.subarray(i, i + 3), 255];
  }

  // The canvas's own pixels, RGBA rows top-down, read from its GL context
  // in the animation frame after one of Tavrin's, before the browser
  // shows it: what the program drew, whatever the page shows of it.
  async canvasPixels() {
    const { width, height, data } = await this.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => {
      const c = document.getElementById('canvas');
      const gl = c.getContext('webgl');
      const up = new Uint8Array(4 * c.width * c.height);
      gl.readPixels(0, 0, c.width, c.height, gl.RGBA, gl.UNSIGNED_BYTE, up);
      let text = '';
      for (let y = c.height - 1; y >= 0; --y) {
        text += String.fromCharCode.apply(null, up.subarray(4 * y * c.width, 4 * (y + 1) * c.width));
      }
      resolve({ width: c.width, height: c.height, data: btoa(text) });
    })));
    return { width, height, data: Buffer.from(data, 'base64') };
  }

  // The page's viewport as the screen shows it, in device pixels.
  async screen() {
    // Once setRatio() has changed Chromium's ratio, through the protocol
    // itself: playwright-core would set the ratio the page was opened with
    // again to take its screenshot.
    const png = this.ratioSet && this.engine === 'chromium'
      ? Buffer.from((await this.cdp.send('Page.captureScreenshot', { format: 'png' })).data, 'base64')
      : await this.page.screenshot({ type: 'png' });
    return PNG.sync.read(Buffer.from(png));
  }

  // A new device pixel ratio for the open page, as when its window moves
  // to another screen. In Chromium, take no capture() after it.
  async setRatio(deviceScaleFactor) {
    this.rect = null;
    this.ratioSet = true;
    if (this.engine === 'chromium') {
      // Chromium's emulation looks at the page's media queries again only
      // when the viewport's size changes: a pixel narrower for a frame, as
      // a window moved to another screen is resized.
      const metrics = (width) => this.cdp.send('Emulation.setDeviceMetricsOverride', {
        ...VIEWPORT, width, deviceScaleFactor, mobile: false,
      });
      await metrics(VIEWPORT.width - 1);
      await this.frames(1);
      await metrics(VIEWPORT.width);
    } else {
      await this.page.setViewport({ ...VIEWPORT, deviceScaleFactor });
    }
  }

  // Waits until the canvas has this many pixels, or says what it has.
  async canvasSize(width, height) {
    const deadline = Date.now() + SCENE_TIMEOUT_MS;
    this.rect = null;
    for (;;) {
      const r = await this.canvasRect();
      if (r.width === width && r.height === height && r.cssWidth === width && r.cssHeight === height) return '';
      if (Date.now() > deadline) return `the canvas is ${r.width} x ${r.height} (${r.cssWidth} x ${r.cssHeight} CSS pixels)`;
      await this.frames(1);
    }
  }

  // Waits until the canvas shows the state, or says how it does not. The
  // size is each capture's own, as the canvas had it then.
  async showsScene(state = {}) {
    const deadline = Date.now() + SCENE_TIMEOUT_MS;
    let why = '';
    do {
      const shot = await this.capture();
      why = await judge(shot, { ...state, width: shot.width, height: shot.height, renderer: this.renderer });
      if (why === '') return '';
      await this.frames(1);
    } while (Date.now() < deadline);
    return `${why}\n  (judged by the rules for the renderer WebGL names: "${this.renderer}")`;
  }
}
