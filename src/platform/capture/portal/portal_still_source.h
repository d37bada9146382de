#pragma once

#include "platform/capture/still_source.h"

#include <QMutex>
#include <QRect>
#include <limits>
#include <memory>

// Stills in a Wayland session, where only the desktop can read its own pixels: displays and the
// whole desktop from one non-interactive screenshot of org.freedesktop.portal.Screenshot, cut by
// the displays' geometry; windows from org.freedesktop.portal.ScreenCast's window source (the
// desktop's own chooser), one frame each. Our excluded windows are taken off the screen while the
// desktop takes its picture. A refusal, a cancel or a missing portal is a failure with its kind,
// never an empty picture.
class PortalStillSource : public StillSource {
 public:
  // The screenshot's own bound. The desktop may first ask the user (once) whether screenshots are
  // allowed: that question is waited for apart, with no clock (see screenshot_permission.h).
  static constexpr int kAnswerTimeoutMs = 60000;
  // The desktop's window chooser has no clock (see chosenWindows).
  static constexpr int kChooserTimeoutMs = std::numeric_limits<int>::max();

  PortalStillSource();
  ~PortalStillSource() override;

  int answerTimeoutMs() const override { return kAnswerTimeoutMs; }
  bool isAskingUser() const override;
  bool asksUserFirst() const override { return true; }
  bool settleUserQuestion(const std::shared_ptr<const PortalRequest::Withdrawal>& withdrawal) override;
  void withdrawUserQuestionWaits() override;
  StillPicture display(quint32 displayID, int timeoutMs) override;
  using StillSource::desktop;
  std::optional<StillPicture> desktop(int timeoutMs,
                                      const std::shared_ptr<const PortalRequest::Withdrawal>& withdrawal) override;
  StillPicture window(quint32 windowID, int timeoutMs) override;
  void prepareWindowStills() override {}
  bool desktopChoosesWindows() const override { return true; }
  QList<StillPicture> chosenWindows(bool multiple, int timeoutMs) override;

  // While the desktop's window chooser is open for a still, the user's cancel is ours to honour:
  // withdrawing closes the chooser at once, and the still ends as cancelled.
  static bool isChoosingWindows();
  static void withdrawWindowChoice();

  // The part of a desktop picture that shows `display`, both rectangles in the desktop's layout
  // (desktopBounds: what the picture covers; a picture of another size is scaled, as a desktop
  // with scaled displays gives). Null when the display lies outside the picture.
  static QImage cutDisplay(const QImage& desktop, const QRect& desktopBounds, const QRect& display);

 private:
  struct Pending;
  // One screenshot of the desktop for every request that arrives while it is taken: the displays
  // of an all-displays capture share one question to the desktop.
  // A withdrawn caller stops waiting for it at once; once all have, it is not taken at all.
  StillPicture sharedScreenshot(int timeoutMs, const std::shared_ptr<const PortalRequest::Withdrawal>& withdrawal);
  void takeScreenshot(const std::shared_ptr<Pending>& pending, int timeoutMs);

  QMutex m_lock;
  std::shared_ptr<Pending> m_pending;  // the screenshot being taken, if any
};
