#include "web/capture/views/web_capture_history_sheet_subject.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"

namespace WebCaptureHistorySheetSubject {

QColor accentColor() { return colorblindAdjustedColor(SystemColors::teal()); }

CaptureHistorySheetSubject make(const WebCaptureHistoryStore::Entry& entry, WebCaptureHistoryStore& store) {
  CaptureHistorySheetSubject subject;
  subject.id = entry.id.toString();
  subject.isRecording = false;
  subject.kindLabel = QStringLiteral("Web Capture");
  subject.tint = accentColor();
  subject.fileName = entry.fileName;
  subject.date = entry.date;
  subject.fileSize = entry.fileSize;
  subject.saveLocation = entry.saveLocation;
  WebCaptureHistoryStore* history = &store;
  subject.resolvedFile = [history, entry] { return history->resolvedURL(entry); };
  subject.reveal = [history, entry] { history->revealInFinder(entry); };
  subject.reconcile = [history](bool force) { history->scheduleReconcile(force); };
  subject.rename = [history, entry](const QString& newBaseName) { return history->rename(entry, newBaseName); };
  subject.moveToTrash = [history, entry] { return history->moveToTrash(entry); };
  subject.recordEditedCopy = [history](const QString& path) { history->addEntry(path); };
  return subject;
}

}  // namespace WebCaptureHistorySheetSubject
