import { Session, launch, serve, buildDir } from './harness.mjs';
const server = await serve(buildDir);
const b = await launch(process.argv[2] || 'chromium');
const s = await Session.open(b, server);
console.log(await s.line(), await s.line());
await s.evaluate(() => { window.ev = []; 
 for (const t of ['pointerdown','pointerup','pointermove', 'lostpointercapture', 'gotpointercapture']) document.getElementById('canvas').addEventListener(t, e => window.ev.push([t, e.button, e.buttons, e.clientX, e.clientY]), true); });
await s.move(1200, 300);
await s.button('right', true);
await s.move(1300, 300);
await s.button('left', true);
await s.button('left', false);
await s.move(1300, 700);
await s.button('right', false);
if (process.argv[2] === 'firefox') { await s.keyDown('a'); await s.keyDown('Control'); await s.keyUp('a'); await s.keyUp('Control'); }
await s.frames(3);
console.log(JSON.stringify(await s.evaluate(() => window.ev)), s.lines, s.errors);
await s.close(); await b.close(); await server.close();
