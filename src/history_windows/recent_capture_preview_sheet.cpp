#include "history_windows/recent_capture_preview_sheet.h"

#include "guide_windows/guide_window_session.h"
#include "history_windows/capture_history_sheet_parts.h"
#include "history_windows/recent_capture_preview_content.h"
#include "ui/controls/views/compact_info_panel.h"
#include "ui/theme/views/quillora_share_toolbar_button.h"

#include <QFileInfo>
#include <algorithm>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

RecentCapturePreviewSheet::RecentCapturePreviewSheet(const LogManager::LogEvent& event, LogManager& logManager,
                                                     GuideWindowSession* session, QWidget* parent)
    : QWidget(parent), m_event(event), m_logManager(&logManager) {
  setObjectName(QStringLiteral("recentCapturePreviewSheet"));
  // The sheet takes the whole window, width and height: the preview (and the editor) grow with it.
  QVBoxLayout* column = CaptureHistorySheetParts::makeSheetColumn(this, true);
  column->setSpacing(20);
  CaptureHistorySheetParts::fillEnclosingScrollArea(this);

  const bool screenshot = event.type == HistoryRecordType::screenshot;
  RecentCapturePreviewContent::Options options;
  options.maxPreviewHeight = std::nullopt;
  options.isCompactPlayback = false;
  options.allowsScreenshotZoom = screenshot;
  options.allowsScreenshotEditing = screenshot;
  m_content = new RecentCapturePreviewContent(event, logManager, options, this);
  m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  column->addWidget(m_content, 1);
  m_filePanel = CaptureHistorySheetParts::makeFilePanel(event, logManager, 3, this);
  column->addWidget(m_filePanel);

  m_actions = new QWidget(this);
  auto* actions = new QHBoxLayout(m_actions);
  actions->setContentsMargins(0, 0, 0, 0);
  actions->setSpacing(12);
  m_reveal = new QPushButton(QStringLiteral("Show in File Manager"), m_actions);
  m_reveal->setEnabled(m_content->hasAvailableFile());
  connect(m_reveal, &QPushButton::clicked, this, [this] {
    if (m_logManager) m_logManager->revealInFinder(m_event);
  });
  actions->addWidget(m_reveal);
  actions->addStretch(1);
  const std::optional<QString> path = logManager.resolvedFileURL(event);
  m_share = new QuilloraShareToolbarButton(path ? std::optional<QUrl>(QUrl::fromLocalFile(*path)) : std::nullopt,
                                           path ? QFileInfo(*path).fileName() : event.fileName, m_actions);
  actions->addWidget(m_share);
  column->addWidget(m_actions);

  // A save, a rename (here or in the file manager) or an outside edit rewrites the record: the
  // panel and the actions follow it.
  connect(&logManager, &HistoryFileStore::eventsChanged, this, &RecentCapturePreviewSheet::followRecord);
  connect(m_content, &RecentCapturePreviewContent::editingScreenshotChanged, this,
          &RecentCapturePreviewSheet::followEditing);
  // Escape closes a preview as it does the other sheets; the markup editor keeps Escape for its
  // own use and its unsaved work is never thrown away by it.
  m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  m_escape->setContext(Qt::WindowShortcut);
  const GuideWindowID id = session ? session->guideID() : GuideWindowID::capturePreview;
  connect(m_escape, &QShortcut::activated, this, [this, id] {
    if (!m_content->isEditingScreenshot()) CaptureHistorySheetParts::closeGuideWindow(id);
  });
  m_content->bindEditing(session);
  followEditing(m_content->isEditingScreenshot());
}

void RecentCapturePreviewSheet::followEditing(bool editing) {
  m_escape->setEnabled(!editing);
  // The editor takes the sheet; the file's facts and actions come back with the preview.
  m_filePanel->setVisible(!editing);
  m_actions->setVisible(!editing);
  m_content->setMinimumHeight(editing ? kMinimumEditorHeight : kMinimumPreviewHeight);
}

void RecentCapturePreviewSheet::followRecord() {
  if (!m_logManager) return;
  const QList<LogManager::LogEvent>& events = m_logManager->events();
  const auto it = std::find_if(events.cbegin(), events.cend(),
                               [this](const LogManager::LogEvent& e) { return e.id == m_event.id; });
  if (it == events.cend() || *it == m_event) return;
  m_event = *it;
  // The picture too: one another program saved over shows what the file holds now. Once the
  // history is done: it may be telling of the change from inside a look the preview itself made
  // (where its file is now), which must not find its record replaced under it.
  if (m_event.type == HistoryRecordType::screenshot)
    QMetaObject::invokeMethod(
        m_content,
        [content = QPointer<RecentCapturePreviewContent>(m_content), event = m_event] {
          if (content) content->setEvent(event);
        },
        Qt::QueuedConnection);
  CompactInfoPanel* panel = CaptureHistorySheetParts::makeFilePanel(m_event, *m_logManager, 3, this);
  panel->setVisible(m_filePanel->isVisibleTo(this));
  delete layout()->replaceWidget(m_filePanel, panel);
  delete m_filePanel;
  m_filePanel = panel;
  const std::optional<QString> path = m_logManager->resolvedFileURL(m_event);
  m_share->setFileURL(path ? std::optional<QUrl>(QUrl::fromLocalFile(*path)) : std::nullopt);
  m_reveal->setEnabled(static_cast<bool>(path));
}
