#pragma once

// The process-wide rendering choice for web views: Qt Quick's software scene graph, so that a
// full page taller than the GPU texture limit (16,384 px) still grabs correctly, and shared GL
// contexts as Qt WebEngine requires. Call once, before the application object is created
// (main() and the web tests do).
void configureWebRendering();
