#pragma once

#include "web/browser/browser_kinds.h"

// What the launch picker shows: the two window kinds, the address step of a new window, or the
// address of one more standalone window. Two phases are equal when they are the same step and,
// for the address step of a new window, the same kind.
struct BrowserLaunchPickerPhase {
  enum class Step { chooseType, enterURL, pickAnotherURL };

  Step step = Step::chooseType;
  BrowserWindowKind selectedKind = BrowserWindowKind::standalone;  // meaningful for enterURL only

  static BrowserLaunchPickerPhase chooseType() { return {Step::chooseType, BrowserWindowKind::standalone}; }
  static BrowserLaunchPickerPhase enterURL(BrowserWindowKind kind) { return {Step::enterURL, kind}; }
  static BrowserLaunchPickerPhase pickAnotherURL() { return {Step::pickAnotherURL, BrowserWindowKind::standalone}; }

  bool isAddressStep() const { return step != Step::chooseType; }

  friend bool operator==(const BrowserLaunchPickerPhase& a, const BrowserLaunchPickerPhase& b) {
    if (a.step != b.step) return false;
    return a.step != Step::enterURL || a.selectedKind == b.selectedKind;
  }
  friend bool operator!=(const BrowserLaunchPickerPhase& a, const BrowserLaunchPickerPhase& b) { return !(a == b); }
};
