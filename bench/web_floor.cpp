// SPDX-License-Identifier: MIT
// The web page's floor: Tavrin's page, toolkit set-up and idle redisplay,
// with a frame that only clears. Its size and start-up are what any page
// built this way costs.
//
// Built with TAVRIN_FLOOR_DRAWS, the drawing floor: each frame also draws a
// triangle fan and a line strip, depth-tested as Tavrin's scene is, with
// one program of the plainest shaders made at the first frame, which is
// what any page that draws a polygon and a line with WebGL pays. Tavrin's
// start next to it is what Tavrin itself adds to drawing its first frame.

#include <GL/glut.h>
#if TAVRIN_FLOOR_DRAWS
#include <emscripten.h>
#endif

#include "app/Window.h"
#include "viewer/SceneViewer.h"

namespace {

#if TAVRIN_FLOOR_DRAWS
// Straight to WebGL, past the toolkit's GL emulation; the emulation's
// bindings are left as they were found.
EM_JS(void, drawPolygonAndLine, (), {
    var gl = GLctx;
    if (!Module.floorProgram) {
        var shader = function(type, text) {
            var s = gl.createShader(type);
            gl.shaderSource(s, text);
            gl.compileShader(s);
            return s;
        };
        var program = gl.createProgram();
        gl.attachShader(program, shader(gl.VERTEX_SHADER,
            'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }'));
        gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
            'precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }'));
        gl.bindAttribLocation(program, 0, 'p');
        gl.linkProgram(program);
        Module.floorProgram = program;
        Module.floorColour = gl.getUniformLocation(program, 'c');
        Module.floorBuffer = gl.createBuffer();
    }
    gl.useProgram(Module.floorProgram);
    gl.bindBuffer(gl.ARRAY_BUFFER, Module.floorBuffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 0.1, 0, 0.1, 0.1, 0.05, 0.15, 0, 0.1]), gl.STREAM_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.uniform4f(Module.floorColour, 1, 0, 0, 1);
    gl.drawArrays(gl.TRIANGLE_FAN, 0, 5);
    gl.uniform4f(Module.floorColour, 0, 1, 0, 1);
    gl.drawArrays(gl.LINE_STRIP, 0, 5);
    gl.disableVertexAttribArray(0);
    gl.bindBuffer(gl.ARRAY_BUFFER, null);
    gl.useProgram(null);
});
#endif

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
#if TAVRIN_FLOOR_DRAWS
    drawPolygonAndLine();
#endif
    glutSwapBuffers();
}

void idle() { glutPostRedisplay(); }

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitWindowSize(INITIAL_WIDTH, INITIAL_HEIGHT);
    glutInitDisplayMode(DISPLAY_MODE);
    glutCreateWindow(WINDOW_TITLE);
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
#if TAVRIN_FLOOR_DRAWS
    glEnable(GL_DEPTH_TEST);
#endif
    glutMainLoop();
    return 0;
}
