#include "diagnostics/diagnostics_window_model.h"

#include "platform/foundation/window_frame_geometry.h"

#include "platform/foundation/window_frame_string.h"

#include <QLocale>

namespace DiagnosticsWindowModel {

QString frameKey() { return QStringLiteral("QuilloraDiagnosticsWindowFrame"); }

QString emptyStateText() { return QStringLiteral("No capture runs in the last 30 days."); }

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

QString exportText(bool runActive, const QString& environment, const QString& transcript, const QString& journalText) {
  if (runActive) {
    if (!environment.isEmpty() && !transcript.isEmpty()) return environment + QStringLiteral("\n\n") + transcript;
    if (!environment.isEmpty()) return environment;
    return transcript;
  }
  return isBlank(journalText) ? QString() : journalText;
}

QString displayText(bool runActive, const QString& environment, const QString& transcript, const QString& journalText) {
  const QString text = exportText(runActive, environment, transcript, journalText);
  if (!runActive && isBlank(text)) return emptyStateText();
  return text;
}

QString statusText(bool runActive, int journalRecordCount) {
  if (runActive) return QStringLiteral("Live session");
  return journalRecordCount > 0 ? QStringLiteral("Last 30 days") : QStringLiteral("Idle");
}

QString exportFileName(const QDateTime& now) {
  // Fixed digits whatever the user's locale and calendar.
  return QStringLiteral("Quillora-Diagnostics-") +
         QLocale::c().toString(now.toLocalTime(), QStringLiteral("yyyy-MM-dd-HHmm")) + QStringLiteral(".txt");
}

std::optional<QRectF> restorableFrame(const std::optional<QString>& stored, const QList<QRectF>& screens) {
  return WindowFrameGeometry::restorableFrame(stored, QSizeF(kMinimumWidth, kMinimumHeight), screens);
}

}  // namespace DiagnosticsWindowModel
