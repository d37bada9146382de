#pragma once

#include "web/capture/tests/support/web_capture_fixture.h"

// The web-capture fixture (scratch settings, loopback server, temporary HOME) with web-recording
// networking on as well.
struct WebRecordingFixture : WebCaptureFixture {
  WebRecordingFixture() { settings->setWebRecordingNetworkEnabled(true); }
};
