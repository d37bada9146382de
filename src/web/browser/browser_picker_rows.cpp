#include "web/browser/browser_picker_rows.h"

namespace {

BrowserWindowFrontPickerItem pickerRowFor(const BrowserWindowRecord& window, const QString& title) {
  BrowserWindowFrontPickerItem row;
  row.id = window.windowID;
  row.title = title;
  row.subtitle = BrowserPickerRows::tabSubtitle(window.tabs, window.activeTabID);
  row.thumbnailProvider = window.thumbnail;
  row.bringToFront = window.bringToFront;
  return row;
}

}  // namespace

namespace BrowserPickerRows {

QString tabSubtitle(const QList<BrowserTabRecord>& tabs, const std::optional<QUuid>& activeTabID) {
  const BrowserTabRecord* page = nullptr;
  if (activeTabID) {
    for (const BrowserTabRecord& tab : tabs)
      if (tab.id == *activeTabID) page = &tab;
  }
  if (!page && !tabs.isEmpty()) page = &tabs.first();
  QString label;
  if (page) label = !page->title.isEmpty() ? page->title : page->url.toString(QUrl::FullyEncoded);
  const QString count = tabs.size() == 1 ? QStringLiteral("1 tab") : QStringLiteral("%1 tabs").arg(tabs.size());
  return label.isEmpty() ? count : label + QStringLiteral(" • ") + count;
}

QList<BrowserWindowFrontPickerItem> recordingBrowserPickerItems(const QList<BrowserWindowRecord>& windows,
                                                                bool recordMicrophone) {
  QList<BrowserWindowFrontPickerItem> rows;
  for (qsizetype i = 0; i < windows.size(); ++i) {
    const BrowserWindowRecord& window = windows.at(i);
    BrowserWindowFrontPickerItem row = pickerRowFor(window, QStringLiteral("Recording Browser %1").arg(i + 1));
    row.isRecording = window.hasActiveRecording;
    row.hasMicrophoneAudio = recordMicrophone && window.audioTabID.has_value();
    rows << row;
  }
  return rows;
}

QList<BrowserWindowFrontPickerItem> captureBrowserPickerItems(const QList<BrowserWindowRecord>& windows) {
  QList<BrowserWindowFrontPickerItem> rows;
  for (qsizetype i = 0; i < windows.size(); ++i) {
    const BrowserWindowRecord& window = windows.at(i);
    BrowserWindowFrontPickerItem row = pickerRowFor(window, QStringLiteral("Web Capture %1").arg(i + 1));
    row.isRecording = std::any_of(window.tabs.begin(), window.tabs.end(), [](const BrowserTabRecord& tab) {
      return tab.isCapturing;
    });
    row.hasMicrophoneAudio = false;
    rows << row;
  }
  return rows;
}

}  // namespace BrowserPickerRows
