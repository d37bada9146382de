#include "history_windows/recent_capture_rename_sheet.h"

#include "guide_windows/model/guide_window_id.h"
#include "history_windows/capture_history_sheet_parts.h"
#include "ui/controls/views/compact_info_panel.h"
#include "ui/theme/views/themed_buttons.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

RecentCaptureRenameSheet::RecentCaptureRenameSheet(const LogManager::LogEvent& event, LogManager& logManager,
                                                   QWidget* parent)
    : RecentCaptureRenameSheet(
          CaptureHistorySheetSubject::forRecord(event, logManager), GuideWindowID::captureRename,
          QStringLiteral("Renames the file on disk. While Quillora is running, a rename made in another program "
                         "is followed too, in the captures folder and in any folder the list has files in. A file "
                         "renamed while Quillora was not running is followed only if no other program saved over "
                         "it first; otherwise it leaves the list."),
          parent) {}

RecentCaptureRenameSheet::RecentCaptureRenameSheet(CaptureHistorySheetSubject subject, GuideWindowID windowID,
                                                   const QString& about, QWidget* parent)
    : QWidget(parent), m_subject(std::move(subject)), m_windowID(windowID) {
  using namespace CaptureHistorySheetParts;
  setObjectName(QStringLiteral("recentCaptureRenameSheet"));
  closesOnEscape(this, m_windowID);
  QVBoxLayout* column = makeSheetColumn(this);
  const QColor tint = m_subject.tint;

  auto* aboutPanel = new CompactInfoPanel(QStringLiteral("About"), QStringLiteral("pencil"), tint, nullptr, this);
  aboutPanel->contentLayout()->addWidget(aboutText(about, aboutPanel));
  column->addWidget(aboutPanel);

  const std::optional<QString> path = m_subject.file();
  auto* current = new CompactInfoPanel(QStringLiteral("Current file"), QStringLiteral("doc"), tint, nullptr, this);
  QLabel* kind = captionLabel(m_subject.kindLabel, false, current);
  QFont bold = kind->font();
  bold.setBold(true);
  kind->setFont(bold);
  useReadableTint(kind, tint);
  current->contentLayout()->addWidget(kind);
  if (path) {
    current->contentLayout()->addWidget(fileNameLabel(QFileInfo(*path).fileName(), current));
  } else {
    current->contentLayout()->addWidget(subheadlineLabel(QStringLiteral("File could not be found."), current));
  }
  column->addWidget(current);

  auto* name = new CompactInfoPanel(QStringLiteral("New name"), QStringLiteral("character.cursor.ibeam"), tint, nullptr,
                                    this);
  name->contentLayout()->addWidget(captionLabel(QStringLiteral("Without extension"), true, name));
  m_field = new QLineEdit(name);
  m_field->setObjectName(QStringLiteral("renameNameField"));
  m_field->setPlaceholderText(QStringLiteral("Name"));
  connect(m_field, &QLineEdit::textChanged, this, &RecentCaptureRenameSheet::refresh);
  name->contentLayout()->addWidget(m_field);
  const QString extension = QFileInfo(path ? *path : m_subject.fileName).suffix();
  m_extension = captionLabel(QStringLiteral("Extension: .") + extension, true, name);
  m_extension->setVisible(!extension.isEmpty());
  name->contentLayout()->addWidget(m_extension);
  column->addWidget(name);

  auto* action = new QVBoxLayout;
  action->setSpacing(10);
  m_error = CaptureHistorySheetParts::errorLabel(this);
  action->addWidget(m_error);
  m_button = CaptureHistorySheetParts::makeMainButton(
      this, QStringLiteral("Rename"), QStringLiteral("renameButton"), tint, [this] { return canRename(); }, [this] { performRename(); });
  action->addWidget(m_button);
  column->addLayout(action);

  refresh();
}

void RecentCaptureRenameSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) prepareOnAppear();
}

void RecentCaptureRenameSheet::prepareOnAppear() {
  // The list catches up with renames made in the file manager.
  if (m_subject.reconcile) m_subject.reconcile(true);
  if (const std::optional<QString> path = m_subject.file())
    m_field->setText(QFileInfo(*path).completeBaseName());
  // Opened from the keyboard (the row's menu) as from the mouse, the name is what the user came
  // to change: typing replaces it.
  m_field->setFocus(Qt::OtherFocusReason);
  m_field->selectAll();
  refresh();
}

bool RecentCaptureRenameSheet::canRename() const {
  if (m_isWorking || !m_subject.file()) return false;
  return !m_field->text().trimmed().isEmpty();
}

void RecentCaptureRenameSheet::performRename() {
  if (!m_subject.rename) return;
  m_errorMessage.reset();
  m_isWorking = true;
  refresh();
  const CaptureHistoryFileRenamer::Result result = m_subject.rename(m_field->text());
  m_isWorking = false;
  if (!result.ok()) {
    m_errorMessage = result.error->description();
    refresh();
    return;
  }
  refresh();
  CaptureHistorySheetParts::closeGuideWindow(m_windowID);
}

void RecentCaptureRenameSheet::refresh() {
  // The rename runs synchronously, so the field is never disabled for it (that would move the
  // focus out of the sheet).
  m_field->setEnabled(m_subject.file().has_value());
  CaptureHistorySheetParts::showError(m_error, m_errorMessage);
  m_button->setEnabled(canRename());
}
