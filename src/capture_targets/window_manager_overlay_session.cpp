#include "capture_targets/window_manager_overlay_session.h"

bool WindowManagerOverlaySession::operator==(const WindowManagerOverlaySession& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::singleScreenshot: return includeShadow == other.includeShadow;
    case Kind::multiScreenshot: return includeShadow == other.includeShadow && maxCount == other.maxCount;
    case Kind::singleRecording:
      return context == other.context && supportsGameClientWindows == other.supportsGameClientWindows;
    case Kind::multiRecording: return maxCount == other.maxCount;
    case Kind::registerGameClientPick: return true;
  }
  return false;
}

WindowManagerOverlaySession::Context WindowManagerOverlaySession::eligibilityContext() const {
  switch (kind) {
    case Kind::singleScreenshot:
    case Kind::multiScreenshot: return Context::windowCapture;
    case Kind::singleRecording: return context;
    case Kind::multiRecording:
    case Kind::registerGameClientPick: return Context::mobilityCoreRecording;
  }
  return Context::windowCapture;
}

QString WindowManagerOverlaySession::title() const {
  switch (kind) {
    case Kind::singleScreenshot: return QStringLiteral("Window Screenshot");
    case Kind::multiScreenshot: return QStringLiteral("Multi-Window Screenshot");
    case Kind::singleRecording: return QStringLiteral("Window Recording");
    case Kind::multiRecording: return QStringLiteral("Multi-Window Recording");
    case Kind::registerGameClientPick: return QStringLiteral("Pick Game Window");
  }
  return {};
}
