#pragma once

// The process-wide rendering choice for web views: Qt Quick's software scene graph, so that a
// full page taller than the GPU texture limit (16,384 px) still grabs correctly, and shared GL
// contexts as Qt WebEngine requires. Call once, before the application object is created
// (main() and the web tests do).
//
// With the software scene graph Chromium composites without OpenGL and never draws with the
// share context Qt WebEngine creates as the application object is built; creating it loads the
// OpenGL driver (with llvmpipe: LLVM, eight rasteriser threads and some 55 MiB) into a process
// that may never show a web page. The tray application passes `standIn`: a context object that
// is never created takes its place, so Qt WebEngine makes none and finds the share context it
// reads; any other OpenGL user (a video widget) finds nothing to share with and draws alone.
enum class WebGlShareContext { created, standIn };
void configureWebRendering(WebGlShareContext shareContext = WebGlShareContext::created);
