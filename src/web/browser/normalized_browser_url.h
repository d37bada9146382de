#pragma once

#include "web/browser/web_capture_error.h"

#include <QString>
#include <QUrl>

// Turns address-field text into a web address: an http or https address as typed, other text
// with "https://" in front; anything else (another scheme, "localhost:8080", no host) is refused
// with WebCaptureError::invalidURL carrying the text exactly as typed. Every browser address
// field goes through this one function, so all of them accept and refuse the same texts.
// Pure; safe on any thread.
WebCaptureResult<QUrl> normalizedBrowserURL(const QString& typed);
