# SPDX-License-Identifier: MIT
# Sourced: sets `glut` to the name of freeglut's development package on this
# Debian release; its headers moved to libglut-dev after Debian 12.
release=""
if [ -r /etc/os-release ]; then
    release=$(. /etc/os-release && echo "${VERSION_ID:-}")
fi
glut=libglut-dev
if [ "$release" = 12 ]; then
    glut=freeglut3-dev
fi
