#pragma once

#include "guide_windows/model/guide_window_id.h"
#include "history/log_manager.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;
class QWidget;
class CompactInfoPanel;
class GlassyButton;
struct CaptureHistorySheetSubject;

// The pieces the capture-history sheets (preview, rename, delete, convert) share: their tints,
// their text styles, the sheet column and the "File" panel, and closing their own guide window.
namespace CaptureHistorySheetParts {

// Red for a recording, blue for a screenshot, each through the colour-vision mapping.
QColor recordingTint();
QColor screenshotTint();
QColor kindTint(const LogManager::LogEvent& event);
// "Screen recording" or "Screenshot".
QString kindLabel(const LogManager::LogEvent& event);

// The column every sheet lays out in: spacing 28, 28 left and right, 24 top and bottom, at most
// 720 wide unless `growsWithWindow` (a preview takes all the width its window has).
QVBoxLayout* makeSheetColumn(QWidget* sheet, bool growsWithWindow = false);
// Keeps `sheet` at least as tall as the scroll area it is shown in (while that leaves room for
// what the sheet needs), so that a stretching part of the sheet grows with its window.
void fillEnclosingScrollArea(QWidget* sheet);

// Caption (smaller) and subheadline text, secondary (dimmed) where asked.
QLabel* captionLabel(const QString& text, bool secondary = true, QWidget* parent = nullptr);
QLabel* subheadlineLabel(const QString& text, QWidget* parent = nullptr);
// Gives the label the tint, deepened where it would not read on its panel, as the theme changes.
void useReadableTint(QLabel* label, const QColor& tint);
// The same for a flat button's text.
void useReadableTint(QAbstractButton* button, const QColor& tint);
// A wrapping explanation in the subheadline font, secondary style.
QLabel* aboutText(const QString& text, QWidget* parent = nullptr);
// A file name in the monospaced body font, selectable.
QLabel* fileNameLabel(const QString& text, QWidget* parent = nullptr);
// The caption in red (colour-vision adjusted) under a sheet's panels; hidden while empty.
QLabel* errorLabel(QWidget* parent = nullptr);
void showError(QLabel* label, const std::optional<QString>& text);
// A sheet's main button: prominent, full width, in `colour`. Return and Enter press it too, while
// `allowed` says the action may run.
GlassyButton* makeMainButton(QWidget* sheet, const QString& title, const QString& objectName, const QColor& colour,
                             const std::function<bool()>& allowed, const std::function<void()>& run);

// The "File" panel: kind, name, date and size, folder (the record's stored name and folder when
// it does not resolve). `folderLines` is how many lines the folder may take.
CompactInfoPanel* makeFilePanel(const LogManager::LogEvent& event, LogManager& logManager, int folderLines,
                                QWidget* parent = nullptr);
// The same for any sheet's subject; `showsKind` puts the kind above the name.
CompactInfoPanel* makeFilePanel(const CaptureHistorySheetSubject& subject, int folderLines, bool showsKind,
                                QWidget* parent = nullptr);

// Closes the guide window of `id` when it is open and visible; then runs `then` when given.
void closeGuideWindow(GuideWindowID id, const std::function<void()>& then = {});
// Escape in the sheet's window cancels it: its window closes and nothing is done.
void closesOnEscape(QWidget* sheet, GuideWindowID id);

// The record's file, or none; `availableOnly` also refuses a file that lies in the Trash.
std::optional<QString> resolvedFile(const LogManager::LogEvent& event, LogManager& logManager,
                                    bool availableOnly = false);

}  // namespace CaptureHistorySheetParts
