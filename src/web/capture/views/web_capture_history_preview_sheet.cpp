#include "web/capture/views/web_capture_history_preview_sheet.h"

#include "guide_windows/guide_window_session.h"
#include "history_windows/capture_history_sheet_parts.h"
#include "ui/controls/views/compact_info_panel.h"
#include "ui/theme/views/quillora_share_toolbar_button.h"
#include "web/capture/views/web_capture_history_preview_content.h"
#include "web/capture/views/web_capture_history_sheet_subject.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr double kWebPreviewHeight = 280.0;
constexpr double kWebPreviewExpandedHeight = 480.0;
}  // namespace

WebCaptureHistoryPreviewSheet::WebCaptureHistoryPreviewSheet(const WebCaptureHistoryStore::Entry& entry,
                                                             WebCaptureHistoryStore& historyStore,
                                                             GuideWindowSession* session, QWidget* parent)
    : QWidget(parent), m_subject(WebCaptureHistorySheetSubject::make(entry, historyStore)) {
  using namespace CaptureHistorySheetParts;
  setObjectName(QStringLiteral("webCaptureHistoryPreviewSheet"));
  QVBoxLayout* column = makeSheetColumn(this);
  const QColor accent = m_subject.tint;

  auto* previewPanel = new CompactInfoPanel(QStringLiteral("Preview"), QStringLiteral("eye"), accent, nullptr, this);
  previewPanel->contentLayout()->setSpacing(10);
  m_content = new WebCaptureHistoryPreviewContent(entry, historyStore, kWebPreviewHeight, true, true, previewPanel);
  previewPanel->contentLayout()->addWidget(m_content);
  m_expand = new QPushButton(QStringLiteral("Expand preview"), previewPanel);
  m_expand->setFlat(true);
  m_expand->setObjectName(QStringLiteral("expandPreviewButton"));
  CaptureHistorySheetParts::useReadableTint(m_expand, accent);
  connect(m_expand, &QPushButton::clicked, this, &WebCaptureHistoryPreviewSheet::togglePreview);
  previewPanel->contentLayout()->addWidget(m_expand, 0, Qt::AlignLeft);
  column->addWidget(previewPanel);

  column->addWidget(makeFilePanel(m_subject, 3, true, this));

  auto* actions = new QHBoxLayout;
  actions->setSpacing(12);
  m_reveal = new QPushButton(QStringLiteral("Show in File Manager"), this);
  m_reveal->setObjectName(QStringLiteral("showInFileManagerButton"));
  connect(m_reveal, &QPushButton::clicked, this, &WebCaptureHistoryPreviewSheet::showInFinder);
  actions->addWidget(m_reveal);
  actions->addStretch(1);
  const std::optional<QString> path = m_subject.file();
  m_share = new QuilloraShareToolbarButton(path ? std::optional<QUrl>(QUrl::fromLocalFile(*path)) : std::nullopt,
                                           path ? QFileInfo(*path).fileName() : m_subject.fileName, this);
  actions->addWidget(m_share);
  column->addLayout(actions);
  column->addStretch(1);

  connect(m_content, &RecentCapturePreviewContent::editingScreenshotChanged, this,
          &WebCaptureHistoryPreviewSheet::refresh);
  connect(m_content, &RecentCapturePreviewContent::previewChanged, this, &WebCaptureHistoryPreviewSheet::refresh);
  m_content->bindEditing(session);
  refresh();
}

void WebCaptureHistoryPreviewSheet::togglePreview() {
  m_isPreviewExpanded = !m_isPreviewExpanded;
  refresh();
}

void WebCaptureHistoryPreviewSheet::showInFinder() {
  if (m_subject.file() && m_subject.reveal) m_subject.reveal();
}

void WebCaptureHistoryPreviewSheet::refresh() {
  const bool editing = m_content->isEditingScreenshot();
  const double height = editing || m_isPreviewExpanded ? kWebPreviewExpandedHeight : kWebPreviewHeight;
  if (m_content->previewHeightLimit() != std::optional<double>(height + 52)) m_content->setMaxPreviewHeight(height);
  m_expand->setText(m_isPreviewExpanded ? QStringLiteral("Collapse preview") : QStringLiteral("Expand preview"));
  m_expand->setVisible(!editing);
  m_reveal->setEnabled(m_content->hasAvailableFile());
}
