#include "history/views/recent_capture_preview_sheet.h"

#include "guide/windows/guide_window_session.h"
#include "history/views/capture_history_sheet_parts.h"
#include "history/views/recent_capture_preview_content.h"
#include "settings/ui/controls/views/compact_info_panel.h"
#include "ui/theme/views/quillora_share_toolbar_button.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

RecentCapturePreviewSheet::RecentCapturePreviewSheet(const LogManager::LogEvent& event, LogManager& logManager,
                                                     GuideWindowSession* session, QWidget* parent)
    : QWidget(parent), m_event(event), m_logManager(&logManager) {
  setObjectName(QStringLiteral("recentCapturePreviewSheet"));
  QVBoxLayout* column = CaptureHistorySheetParts::makeSheetColumn(this);
  column->setSpacing(20);

  const bool screenshot = event.type == HistoryRecordType::screenshot;
  RecentCapturePreviewContent::Options options;
  options.maxPreviewHeight = screenshot ? 480.0 : 420.0;
  options.isCompactPlayback = false;
  options.allowsScreenshotZoom = screenshot;
  options.allowsScreenshotEditing = screenshot;
  m_content = new RecentCapturePreviewContent(event, logManager, options, this);
  column->addWidget(m_content);
  column->addWidget(CaptureHistorySheetParts::makeFilePanel(event, logManager, 3, this));

  auto* actions = new QHBoxLayout;
  actions->setSpacing(12);
  m_reveal = new QPushButton(QStringLiteral("Show in File Manager"), this);
  m_reveal->setEnabled(m_content->hasAvailableFile());
  connect(m_reveal, &QPushButton::clicked, this, [this] {
    if (m_logManager) m_logManager->revealInFinder(m_event);
  });
  actions->addWidget(m_reveal);
  actions->addStretch(1);
  const std::optional<QString> path = logManager.resolvedFileURL(event);
  m_share = new QuilloraShareToolbarButton(path ? std::optional<QUrl>(QUrl::fromLocalFile(*path)) : std::nullopt,
                                           path ? QFileInfo(*path).fileName() : event.fileName, this);
  actions->addWidget(m_share);
  column->addLayout(actions);
  column->addStretch(1);

  m_content->bindEditing(session);
}
