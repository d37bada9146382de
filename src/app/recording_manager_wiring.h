#pragma once

// Gives the recording manager and the start orchestration what they reach above their own area:
// the capture-run journal, notices, capture history, diagnostics buffers, the window picker, the
// control bar's generation, the game detector and the running applications. Start-up.
void installRecordingManagerServices();
