#include "history_windows/recent_capture_delete_sheet.h"

#include "guide_windows/model/guide_window_id.h"
#include "history_windows/capture_history_sheet_parts.h"
#include "history_windows/recent_capture_preview_content.h"
#include "platform/foundation/scheduler.h"
#include "ui/controls/views/compact_info_panel.h"
#include "ui/theme/views/themed_buttons.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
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
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  closesOnEscape(this, m_windowID);
  const QColor tint = m_subject.tint;
  const QColor red = recordingTint();

  // The question and its answers stay in view at any window size: only the details between them
  // scroll, so a short window never hides the buttons below the fold.
  setMaximumWidth(720);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(28, 20, 28, 20);
  outer->setSpacing(14);

  const std::optional<QString> path = m_subject.file();
  const QString name = path ? QFileInfo(*path).fileName() : m_subject.fileName;
  m_question = new QLabel(QStringLiteral("Move \u201C%1\u201D to the Trash?").arg(name), this);
  m_question->setObjectName(QStringLiteral("trashQuestion"));
  m_question->setTextFormat(Qt::PlainText);
  m_question->setWordWrap(true);
  QFont headline = m_question->font();
  headline.setBold(true);
  if (headline.pointSizeF() > 0) headline.setPointSizeF(headline.pointSizeF() + 1);
  m_question->setFont(headline);
  outer->addWidget(m_question);

  auto* details = new QScrollArea(this);
  details->setObjectName(QStringLiteral("trashDetailsScrollArea"));
  details->setFrameShape(QFrame::NoFrame);
  details->setWidgetResizable(true);
  details->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  details->viewport()->setAutoFillBackground(false);
  details->setMinimumHeight(0);
  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);

  auto* about = new CompactInfoPanel(QStringLiteral("About this action"), QStringLiteral("trash"), red, nullptr, body);
  about->contentLayout()->addWidget(aboutText(wording.about, about));
  column->addWidget(about);
  column->addWidget(makeFilePanel(m_subject, 2, wording.showsKind, body));

  auto* previewPanel = new CompactInfoPanel(QStringLiteral("Preview"), QStringLiteral("eye"), tint, nullptr, body);
  previewPanel->contentLayout()->setSpacing(10);
  wording.preview.maxPreviewHeight = 200.0;
  wording.preview.allowsScreenshotEditing = false;
  m_preview = new RecentCapturePreviewContent(m_subject, wording.preview, previewPanel);
  previewPanel->contentLayout()->addWidget(m_preview);
  m_expand = new QPushButton(QStringLiteral("Expand preview"), previewPanel);
  m_expand->setFlat(true);
  m_expand->setObjectName(QStringLiteral("expandPreviewButton"));
  useReadableTint(m_expand, tint);
  connect(m_expand, &QPushButton::clicked, this, [this] { setPreviewExpanded(!m_isPreviewExpanded); });
  previewPanel->contentLayout()->addWidget(m_expand, 0, Qt::AlignLeft);
  column->addWidget(previewPanel);
  column->addStretch(1);
  details->setWidget(body);
  outer->addWidget(details, 1);

  m_error = CaptureHistorySheetParts::errorLabel(this);
  outer->addWidget(m_error);

  // Cancel is the default answer: Return and Enter press it (or the button that has the focus),
  // never the destructive one unless the user moved to it.
  auto* answers = new QHBoxLayout;
  answers->setSpacing(12);
  m_cancel = new GlassyButton(QStringLiteral("Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("cancelTrashButton"));
  m_cancel->setColor(tint);
  m_cancel->setProminent(false);
  m_cancel->setCompact(false);
  m_cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(m_cancel, &QAbstractButton::clicked, this, [this] { CaptureHistorySheetParts::closeGuideWindow(m_windowID); });
  m_button = new GlassyButton(QStringLiteral("Move to Trash"), this);
  m_button->setObjectName(QStringLiteral("moveToTrashButton"));
  m_button->setColor(red);
  m_button->setProminent(true);
  m_button->setCompact(false);
  m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(m_button, &QAbstractButton::clicked, this, [this] { moveToTrash(); });
  answers->addWidget(m_cancel);
  answers->addWidget(m_button);
  outer->addLayout(answers);
  setFocusProxy(m_cancel);
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
      auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
      if (focused && isAncestorOf(focused) && focused->isEnabled())
        focused->click();
      else
        m_cancel->click();
    });
  }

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

void RecentCaptureDeleteSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window opens on the safe answer.
  if (!m_hasShown) {
    m_hasShown = true;
    QPointer<GlassyButton> cancel(m_cancel);
    Scheduler::main().async([cancel] {
      if (cancel && cancel->isVisible()) cancel->setFocus(Qt::OtherFocusReason);
    });
  }
}

void RecentCaptureDeleteSheet::refresh() {
  CaptureHistorySheetParts::showError(m_error, m_errorMessage);
  m_button->setEnabled(canMoveToTrash());
}
