#pragma once

// Qt Multimedia plays through its FFmpeg backend unless the environment already names one: the
// same decoders the rest of the application uses, where the GStreamer default would need plugin
// packages of its own. Call before the application object is created.
void configureMediaBackend();
