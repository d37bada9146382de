#include "history_windows/recent_capture_delete_sheet.h"

#include "guide_windows/model/guide_window_id.h"
#include "history_windows/capture_history_sheet_parts.h"
#include "history_windows/recent_capture_preview_content.h"
#include "platform/foundation/scheduler.h"
#include "ui/controls/views/compact_info_panel.h"
#include "ui/theme/views/themed_buttons.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

RecentCaptureDeleteSheet::Wording recordDeleteWording(const LogManager::LogEvent& event) {
  RecentCaptureDeleteSheet::Wording wording;
  wording.windowID = GuideWindowID::captureDelete;
  wording.about = QStringLiteral(
      "This moves the file to the Trash. You can restore it from the file manager at any time. Quillora hides trashed "
      "items from Recent captures until the file is back in a normal folder.");
  wording.preview.maxPreviewHeight = 200.0;
  wording.preview.isCompactPlayback = true;
  wording.preview.allowsScreenshotZoom = event.type == HistoryRecordType::screenshot;
  wording.preview.allowsScreenshotEditing = false;
  return wording;
}

}  // namespace

RecentCaptureDeleteSheet::RecentCaptureDeleteSheet(const LogManager::LogEvent& event, LogManager& logManager,
                                                   QWidget* parent)
    : RecentCaptureDeleteSheet(CaptureHistorySheetSubject::forRecord(event, logManager), recordDeleteWording(event),
                               parent) {}

RecentCaptureDeleteSheet::RecentCaptureDeleteSheet(CaptureHistorySheetSubject subject, Wording wording,
                                                   QWidget* parent)
    : QWidget(parent), m_subject(std::move(subject)), m_windowID(wording.windowID) {
  using namespace CaptureHistorySheetParts;
  setObjectName(QStringLiteral("recentCaptureDeleteSheet"));
  closesOnEscape(this, m_windowID);
  QVBoxLayout* column = makeSheetColumn(this);
  const QColor tint = m_subject.tint;
  const QColor red = recordingTint();

  auto* about = new CompactInfoPanel(QStringLiteral("About this action"), QStringLiteral("trash"), red, nullptr, this);
  about->contentLayout()->addWidget(aboutText(wording.about, about));
  column->addWidget(about);
  column->addWidget(makeFilePanel(m_subject, 2, wording.showsKind, this));

  auto* previewPanel = new CompactInfoPanel(QStringLiteral("Preview"), QStringLiteral("eye"), tint, nullptr, this);
  previewPanel->contentLayout()->setSpacing(10);
  wording.preview.maxPreviewHeight = 200.0;
  wording.preview.allowsScreenshotEditing = false;
  m_preview = new RecentCapturePreviewContent(m_subject, wording.preview, previewPanel);
  previewPanel->contentLayout()->addWidget(m_preview);
  m_expand = new QPushButton(QStringLiteral("Expand preview"), previewPanel);
  m_expand->setFlat(true);
  m_expand->setObjectName(QStringLiteral("expandPreviewButton"));
  QPalette palette = m_expand->palette();
  palette.setColor(QPalette::ButtonText, tint);
  m_expand->setPalette(palette);
  connect(m_expand, &QPushButton::clicked, this, [this] { setPreviewExpanded(!m_isPreviewExpanded); });
  previewPanel->contentLayout()->addWidget(m_expand, 0, Qt::AlignLeft);
  column->addWidget(previewPanel);

  auto* action = new QVBoxLayout;
  action->setSpacing(10);
  m_error = CaptureHistorySheetParts::errorLabel(this);
  action->addWidget(m_error);
  m_button = CaptureHistorySheetParts::makeMainButton(
      this, QStringLiteral("Move to Trash"), QStringLiteral("moveToTrashButton"), red, [this] { return canMoveToTrash(); }, [this] { moveToTrash(); });
  action->addWidget(m_button);
  column->addLayout(action);

  refresh();
}

bool RecentCaptureDeleteSheet::canMoveToTrash() const {
  return !m_isWorking && m_subject.isAvailable();
}

void RecentCaptureDeleteSheet::setPreviewExpanded(bool expanded) {
  m_isPreviewExpanded = expanded;
  m_preview->setMaxPreviewHeight(expanded ? 420.0 : 200.0);
  m_expand->setText(expanded ? QStringLiteral("Collapse preview") : QStringLiteral("Expand preview"));
}

void RecentCaptureDeleteSheet::moveToTrash() {
  if (!canMoveToTrash()) return;
  m_errorMessage.reset();
  m_isWorking = true;
  refresh();
  // On the main thread after the press has been drawn, as a task of its own.
  QPointer<RecentCaptureDeleteSheet> self(this);
  Scheduler::main().async([self] {
    if (!self) return;
    std::optional<CaptureHistoryFileTrasherError> error =
        self->m_subject.moveToTrash
            ? self->m_subject.moveToTrash()
            : CaptureHistoryFileTrasherError{CaptureHistoryFileTrasherError::Kind::fileNotFound, {}};
    self->m_isWorking = false;
    if (!error) {
      self->refresh();
      CaptureHistorySheetParts::closeGuideWindow(self->m_windowID);
      return;
    }
    self->m_errorMessage = error->description();
    self->refresh();
  });
}

void RecentCaptureDeleteSheet::refresh() {
  CaptureHistorySheetParts::showError(m_error, m_errorMessage);
  m_button->setEnabled(canMoveToTrash());
}
