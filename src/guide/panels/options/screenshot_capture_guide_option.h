#pragma once

#include "guide/panels/options/quillora_screenshot_mode.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The accent a capture type's card is framed in; the views turn it into a colour.
enum class ScreenshotGuideAccent { blue, green, purple, orange };

// One screenshot capture type as the guides explain it.
struct ScreenshotCaptureGuideOption {
  QuilloraScreenshotMode id;
  QString method;
  QString subtitle;
  QString icon;
  ScreenshotGuideAccent accent;
  QString performance;
  QString complexity;
  QStringList bestFor;
  QStringList useCases;
  QStringList staticConsiderations;
};

// The catalogue and the availability rule. Constants made once on first use (safe from any
// thread); the lists keep the order the guides show them in.
namespace ScreenshotCaptureGuideOptions {

// The most windows one multi-window capture takes.
inline constexpr int kMultiWindowLimit = 10;

// fullscreen, selection, window, multiWindow.
const QList<ScreenshotCaptureGuideOption>& singleDisplayOptions();
// currentDisplay, allDisplays.
const QList<ScreenshotCaptureGuideOption>& multiDisplayOnlyOptions();
// The single-display options followed by the multi-display-only ones.
const QList<ScreenshotCaptureGuideOption>& allOptions();

// Whether the stored display mode ("single", "multi") offers `mode`: exactly "single" offers the
// single-display options; every other value offers all six.
bool isAvailable(QuilloraScreenshotMode mode, const QString& displayMode);

// The line the window card opens with, for the multi-window companion of the window-screenshot
// shortcut as display text (none: "not assigned").
QString multiWindowShortcutNote(const std::optional<QString>& companionShortcut);

}  // namespace ScreenshotCaptureGuideOptions
