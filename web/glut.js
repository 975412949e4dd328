// SPDX-License-Identifier: MIT
// The page's side of the toolkit: where a browser does not give what
// freeglut on X11 gives, these replace Emscripten's GLUT functions of the
// same name, so that the program sees the same events as on Linux.
//
// - Keys: the byte of the character typed, as X11's XLookupString gives it
//   in the C locale: the character of the key with the modifiers as they
//   stand at the press or the release (Shift+1 is '!'), a Latin-1 character
//   as its byte, Escape 27, Return 13, Backspace 8, Tab 9, Delete 127, and
//   Ctrl mapping characters to control bytes as Xlib does. A key that gives
//   no character, or one outside Latin-1 (which has no byte in that locale),
//   is not seen. A held key's repeat is a release and a press, as the X
//   server sends it. Each key keeps the browser's action (reload, find,
//   zoom, Tab's focus, copying), but for the keys that scroll the page in
//   the middle of a drag.
// - Pointer: the canvas pixel under the pointer whatever the page's zoom or
//   the device's pixel ratio; every motion while a button is held, each as
//   it comes (also the ones the browser merges into one event), and past
//   the canvas's edge until the last button is released, as X's implicit
//   grab does; no context menu. A touch's first finger is the pointer with
//   the left button held.
// - Frames: the browser's animation frame runs the idle callback, then the
//   display callback when a redisplay was asked for. A canvas whose size
//   changed is reshaped first.
// - The first frame: Module.onFirstFrame hears of it, once the display
//   callback has drawn it; performance marks say when that callback began
//   (tavrin-first-display) and ended (tavrin-first-frame).
// - Exit: the program's exit() ends it, whatever the page has pending:
//   drawing and input stop, and Module.onExit hears the status.

var LibraryTavrinPage = {
  $TavrinPage__deps: ['$GLUT', '$callUserCallback'],
  $TavrinPage: {
    listeners: [],
    width: 0,
    height: 0,
    redisplay: false,
    frames: 0,
    buttons: 0,
    pointerX: 0,
    pointerY: 0,

    listen: function(target, type, handler) {
      target.addEventListener(type, handler, true);
      TavrinPage.listeners.push([target, type, handler]);
    },

    // Xlib's control mapping of a character (XLookupString).
    withControl: function(c) {
      if ((c >= 64 && c < 127) || c == 32) return c & 0x1f;
      if (c == 50) return 0;
      if (c >= 51 && c <= 55) return c - 24;
      if (c == 56) return 127;
      if (c == 47) return 31;
      return c;
    },

    keyByte: function(event) {
      var named = {'Escape': 27, 'Enter': 13, 'Backspace': 8, 'Tab': 9, 'Delete': 127};
      var c;
      if (Object.prototype.hasOwnProperty.call(named, event.key)) {
        c = named[event.key];
      } else {
        // One character is a key that types it; a longer value names a key
        // that types nothing ("Shift", "ArrowLeft", "Dead"). (No key comes
        // in the middle of a composition: the page has nothing editable,
        // where an input method would compose.)
        var chars = Array.from(event.key || '');
        if (chars.length != 1) return null;
        c = chars[0].codePointAt(0);
        if (c > 255) return null;
      }
      return event.ctrlKey ? TavrinPage.withControl(c) : c;
    },

    key: function(func, event) {
      var c = TavrinPage.keyByte(event);
      if (c === null || !func) return;
      callUserCallback(function() {
        {{{ makeDynCall('viii', 'func') }}}(c, TavrinPage.pointerX, TavrinPage.pointerY);
      });
    },

    // The keys whose default scrolls the page (Tab's by moving the focus):
    // in the middle of a drag that would move the canvas under the held
    // pointer. Every other key keeps the browser's action.
    scrollKeys: ['Tab', ' ', 'PageUp', 'PageDown', 'Home', 'End', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'],

    onKeydown: function(event) {
      if (TavrinPage.buttons != 0 && TavrinPage.scrollKeys.indexOf(event.key) >= 0) event.preventDefault();
      if (event.repeat && TavrinPage.keyByte(event) !== null) {
        TavrinPage.key(GLUT.keyboardUpFunc, event);
      }
      TavrinPage.key(GLUT.keyboardFunc, event);
    },

    onKeyup: function(event) { TavrinPage.key(GLUT.keyboardUpFunc, event); },

    // The canvas pixel under the event's position: its CSS size may differ
    // from its pixel size (zoom, a style), and positions may be fractional.
    position: function(event) {
      var canvas = Module['canvas'];
      var rect = canvas.getBoundingClientRect();
      var x = (event.clientX - rect.left) * canvas.width / rect.width;
      var y = (event.clientY - rect.top) * canvas.height / rect.height;
      return [Math.floor(x), Math.floor(y)];
    },

    // GLUT numbers the buttons left 0, middle 1, right 2 as the DOM's
    // event.button does; event.buttons has them as bits 1, 4 and 2.
    buttonBits: [1, 4, 2],

    // Listened to on the window: a press counts on the canvas only, and
    // from then until the last button is up every motion and button counts
    // wherever the pointer is, as X's implicit grab has it.
    onPointer: function(event) {
      // A touch screen's first finger is the pointer with the left button,
      // as on X11; the other fingers are not seen.
      if (event.pointerType == 'touch' && !event.isPrimary) return;
      var canvas = Module['canvas'];
      if (TavrinPage.buttons == 0 && (event.type != 'pointerdown' || event.target != canvas)) {
        TavrinPage.pointerX = TavrinPage.position(event)[0];
        TavrinPage.pointerY = TavrinPage.position(event)[1];
        return;
      }
      event.preventDefault();
      var p = TavrinPage.position(event);
      if (event.type == 'pointermove' && TavrinPage.buttons != 0 && GLUT.motionFunc) {
        var moves = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
        if (moves.length == 0) moves = [event];
        moves.forEach(function(move) {
          var q = TavrinPage.position(move);
          if (q[0] == TavrinPage.pointerX && q[1] == TavrinPage.pointerY) return;
          TavrinPage.pointerX = q[0];
          TavrinPage.pointerY = q[1];
          callUserCallback(function() { {{{ makeDynCall('vii', 'GLUT.motionFunc') }}}(q[0], q[1]); });
        });
      }
      TavrinPage.pointerX = p[0];
      TavrinPage.pointerY = p[1];
      // The button this event is about: pressed on a down, released on an
      // up, and on a move (a second button while one is held) whichever
      // it was not. With none held any more, all are up.
      var changes = [];
      var button = event.button;
      if (button >= 0 && button <= 2) {
        var held = (TavrinPage.buttons & TavrinPage.buttonBits[button]) != 0;
        var pressed = event.type == 'pointerdown' ? true : event.type == 'pointerup' ? false : !held;
        if (pressed != held) changes.push([button, pressed]);
      }
      changes.forEach(function(c) { TavrinPage.buttons ^= TavrinPage.buttonBits[c[0]]; });
      if (event.buttons == 0) {
        for (var b = 0; b <= 2; ++b) {
          if (TavrinPage.buttons & TavrinPage.buttonBits[b]) changes.push([b, false]);
        }
        TavrinPage.buttons = 0;
      }
      if (TavrinPage.buttons != 0 && canvas.hasPointerCapture && !canvas.hasPointerCapture(event.pointerId)) {
        // Motion past the browser's window too.
        try { canvas.setPointerCapture(event.pointerId); } catch (e) {}
      }
      changes.forEach(function(c) {
        if (!GLUT.mouseFunc) return;
        callUserCallback(function() {
          {{{ makeDynCall('viiii', 'GLUT.mouseFunc') }}}(c[0], c[1] ? 0 /* GLUT_DOWN */ : 1 /* GLUT_UP */, p[0], p[1]);
        });
      });
    },

    // The frame from the browser's animation frame.
    frame: function() {
      var canvas = Module['canvas'];
      if ((canvas.width != TavrinPage.width || canvas.height != TavrinPage.height) && GLUT.reshapeFunc) {
        TavrinPage.width = canvas.width;
        TavrinPage.height = canvas.height;
        {{{ makeDynCall('vii', 'GLUT.reshapeFunc') }}}(canvas.width, canvas.height);
      }
      if (GLUT.idleFunc) {{{ makeDynCall('v', 'GLUT.idleFunc') }}}();
      if (TavrinPage.redisplay && GLUT.displayFunc) {
        TavrinPage.redisplay = false;
        if (TavrinPage.frames == 0) performance.mark('tavrin-first-display');
        {{{ makeDynCall('v', 'GLUT.displayFunc') }}}();
        if (TavrinPage.frames++ == 0) {
          performance.mark('tavrin-first-frame');
          if (Module['onFirstFrame']) Module['onFirstFrame']();
        }
      }
    },
  },

  glutInit__deps: ['$TavrinPage', '$Browser'],
  glutInit: function(argcp, argv) {
    GLUT.initTime = Date.now();
    TavrinPage.listen(window, 'keydown', TavrinPage.onKeydown);
    TavrinPage.listen(window, 'keyup', TavrinPage.onKeyup);
    var canvas = Module['canvas'];
    ['pointerdown', 'pointermove', 'pointerup'].forEach(function(type) {
      TavrinPage.listen(window, type, TavrinPage.onPointer);
    });
    // The right button is Tavrin's, not the browser's menu. (The press
    // that onPointer cancels keeps the browser from sending the mouse
    // events, and so from their actions, such as the middle button's
    // scrolling.)
    TavrinPage.listen(canvas, 'contextmenu', function(event) { event.preventDefault(); });
    __ATEXIT__.push(function() {
      TavrinPage.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2], true); });
      TavrinPage.listeners = [];
    });
  },

  glutInitWindowSize: function(width, height) {
    Module['canvas'].width = GLUT.initWindowWidth = width;
    Module['canvas'].height = GLUT.initWindowHeight = height;
  },

  // The window's title is the page's. Without a GL context there is no
  // window: the toolkit says so and ends the program, as freeglut does.
  glutCreateWindow__deps: ['$TavrinPage', '$Browser', 'exit'],
  glutCreateWindow: function(name) {
    document.title = UTF8ToString(name);
    // WebGL's defaults are on for all three; the display mode says which
    // the window has.
    var attributes = {
      antialias: (GLUT.initDisplayMode & 0x0080 /* GLUT_MULTISAMPLE */) != 0,
      depth: (GLUT.initDisplayMode & 0x0010 /* GLUT_DEPTH */) != 0,
      alpha: (GLUT.initDisplayMode & 0x0008 /* GLUT_ALPHA */) != 0,
    };
    Module.ctx = Browser.createContext(Module['canvas'], true, true, attributes);
    if (!Module.ctx) {
      if (Module['onNoWebGL']) Module['onNoWebGL']();
      err('Tavrin: this browser gives the page no WebGL, so there is nothing to draw with');
      _exit(1);
    }
    return 1;
  },

  glutIdleFunc: function(func) { GLUT.idleFunc = func; },

  glutPostRedisplay: function() { TavrinPage.redisplay = true; },

  glutMainLoop__deps: ['$TavrinPage', '$setMainLoop', '$runtimeKeepalivePush'],
  glutMainLoop: function() {
    TavrinPage.redisplay = true;
    // The frames keep the program running between events.
    {{{ runtimeKeepalivePush() }}}
    setMainLoop(TavrinPage.frame, 0, true);
  },

  // Standard output and error, byte by byte to the page's Module.stdout and
  // Module.stderr: all the program writes, so the page needs no file system
  // (-sFILESYSTEM=0), whose code and set-up would only slow its start.
  fd_write: function(fd, iov, iovcnt, pnum) {
    var put = Module[fd == 2 ? 'stderr' : 'stdout'];
    var num = 0;
    for (var i = 0; i < iovcnt; ++i) {
      var ptr = HEAPU32[(iov + i * 8) >> 2];
      var len = HEAPU32[(iov + i * 8 + 4) >> 2];
      for (var j = 0; j < len; ++j) put(HEAPU8[ptr + j]);
      num += len;
    }
    HEAPU32[pnum >> 2] = num;
    return 0;
  },

  // The exit() of the C library: the end of the program, as on Linux,
  // though the page still has frames and listeners pending.
  exit: function(status) {
    noExitRuntime = false;
    runtimeKeepaliveCounter = 0;
    exit(status);
  },
};

mergeInto(LibraryManager.library, LibraryTavrinPage);
