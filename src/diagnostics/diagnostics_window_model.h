#pragma once

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// The diagnostics window's rules that need no widgets: what text it shows and exports, its
// status line, the export file name and which stored frame it may reuse.
namespace DiagnosticsWindowModel {

inline constexpr double kMinimumWidth = 520;
inline constexpr double kMinimumHeight = 560;
inline constexpr double kInitialWidth = 640;
inline constexpr double kInitialHeight = 720;

QString frameKey();        // "QuilloraDiagnosticsWindowFrame"
QString emptyStateText();  // "No capture runs in the last 30 days."

bool isBlank(const QString& text);

// What Copy and Export… use: the live run (environment, then transcript) while one is open,
// else the journal's text.
QString exportText(bool runActive, const QString& environment, const QString& transcript, const QString& journalText);
// What the window shows: the export text, or the empty-state text when no run is open and
// there is nothing to show.
QString displayText(bool runActive, const QString& environment, const QString& transcript, const QString& journalText);
// "Live session", "Last 30 days" or "Idle".
QString statusText(bool runActive, int journalRecordCount);

// "Quillora-Diagnostics-2026-03-05-0907.txt" for 09:07 local time on 5 March 2026.
QString exportFileName(const QDateTime& now);

// The stored frame when it parses, is at least 520 × 560 and lies on a screen.
std::optional<QRectF> restorableFrame(const std::optional<QString>& stored, const QList<QRectF>& screens);

}  // namespace DiagnosticsWindowModel
