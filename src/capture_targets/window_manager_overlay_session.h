#pragma once

#include "capture/screenshot/window_selection_eligibility.h"

#include <QString>

// The kind of one window pick and what it carries for its caller.
struct WindowManagerOverlaySession {
  enum class Kind { singleScreenshot, multiScreenshot, singleRecording, multiRecording, registerGameClientPick };
  using Context = WindowSelectionEligibility::Context;

  Kind kind = Kind::singleScreenshot;
  bool includeShadow = false;                  // screenshot kinds; not used for picking
  int maxCount = 1;                            // multi kinds
  Context context = Context::windowCapture;    // singleRecording
  bool supportsGameClientWindows = false;      // singleRecording

  static WindowManagerOverlaySession singleScreenshot(bool includeShadow) {
    return {Kind::singleScreenshot, includeShadow, 1, Context::windowCapture, false};
  }
  static WindowManagerOverlaySession multiScreenshot(bool includeShadow, int maxCount) {
    return {Kind::multiScreenshot, includeShadow, maxCount, Context::windowCapture, false};
  }
  static WindowManagerOverlaySession singleRecording(Context context, bool supportsGameClientWindows) {
    return {Kind::singleRecording, false, 1, context, supportsGameClientWindows};
  }
  static WindowManagerOverlaySession multiRecording(int maxCount) {
    return {Kind::multiRecording, false, maxCount, Context::mobilityCoreRecording, false};
  }
  static WindowManagerOverlaySession registerGameClientPick() {
    return {Kind::registerGameClientPick, false, 1, Context::mobilityCoreRecording, false};
  }

  // Same kind with equal values of that kind.
  bool operator==(const WindowManagerOverlaySession& other) const;

  bool isMulti() const { return kind == Kind::multiScreenshot || kind == Kind::multiRecording; }
  bool isScreenshot() const { return kind == Kind::singleScreenshot || kind == Kind::multiScreenshot; }
  // Whose rules decide which windows may be picked.
  Context eligibilityContext() const;
  // A window recording that may target a game client's window.
  bool isGameWindowMode() const { return kind == Kind::singleRecording && supportsGameClientWindows; }
  // Several windows at once: a multi kind whose maximum is 2 or more.
  bool isMultiSelectLayout() const { return isMulti() && maxCount >= 2; }
  bool isSingleSelection() const { return !isMultiSelectLayout(); }
  // The most windows a pick can return (1 for the single kinds).
  int maximum() const { return isMulti() ? maxCount : 1; }

  QString title() const;
  QString confirmTitle() const { return isScreenshot() ? QStringLiteral("Capture") : QStringLiteral("Select"); }
};
