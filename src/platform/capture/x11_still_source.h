#pragma once

#include "platform/capture/still_source.h"

class XcbStillCapture;

// Stills straight from the X server, on the still-capture worker's own connection
// (StillCaptureWorker): the X11 session's StillSource.
class X11StillSource : public StillSource {
 public:
  static constexpr int kAnswerTimeoutMs = 5000;

  int answerTimeoutMs() const override { return kAnswerTimeoutMs; }
  StillPicture display(quint32 displayID, int timeoutMs) override;
  using StillSource::desktop;
  std::optional<StillPicture> desktop(int, const std::shared_ptr<const PortalRequest::Withdrawal>&) override {
    return std::nullopt;
  }
  StillPicture window(quint32 windowID, int timeoutMs) override;
  void prepareWindowStills() override;
  bool desktopChoosesWindows() const override { return false; }
  QList<StillPicture> chosenWindows(bool, int) override;

  // The display's monitor rectangle on a connection the caller owns (the worker's, or a
  // benchmark's): the pointer drawn in, the excluded windows painted over.
  static StillPicture displayOn(XcbStillCapture& connection, quint32 displayID);
};
