#pragma once

// Our own symbols (data/icons/symbols) become the fallback icon theme, so names the desktop's
// theme lacks ("camera.fill", "display.2", …) still find an image. Safe to call repeatedly.
void useQuilloraSymbolTheme();
