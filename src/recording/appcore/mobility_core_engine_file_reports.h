#pragma once

#include <QUrl>

class MobilityCoreCaptureEngineDelegate;

// How the screen engines report a finished file to their delegate, naming the facade that
// started them. Main thread. A missing delegate hears nothing.

// Saved when `verified`; else not saved with verificationFailed "Playable/video/audio/duration".
void notifyFileVerified(MobilityCoreCaptureEngineDelegate* delegate, const QUrl& url, bool verified);
// Not saved, with verificationFailed "Writer finish failed".
void notifyWriterFinishFailed(MobilityCoreCaptureEngineDelegate* delegate, const QUrl& url);
// Kept only up to a failure: not a clean finish, with recordingCutShort and the reason.
void notifyFileCutShort(MobilityCoreCaptureEngineDelegate* delegate, const QUrl& url, const QString& reason);
