// Kept apart from the viewer's headers: X names its drawable type Drawable too.
#include <GL/glx.h>

#include "tools/Image.h"
#include "tools/XSession.h"

namespace rig {

Image captureWindow() {
    static XSession x;
    return x.capture(glXGetCurrentDrawable());
}

}  // namespace rig
