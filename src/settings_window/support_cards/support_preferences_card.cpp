#include "settings_window/support_cards/support_preferences_card.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/log.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/views/settings_card_parts.h"
#include "ui/controls/views/settings_text.h"
#include "support/preferences/preferences_transfer.h"
#include "support/preferences/quillora_preferences_transfer_error.h"
#include "ui/theme/views/themed_buttons.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QColor preferencesIndigo() { return colorblindAdjustedColor(SystemColors::indigo()); }

QString changeLine(const PreferencesImportChange& change) {
  return QStringLiteral("%1: %2 \u2192 %3").arg(change.label, change.before, change.after);
}

// "A (reason), B (reason) and 3 more".
QString refusedList(const PreferencesImportReview& review, int shownAtMost) {
  const QStringList all = review.refusedDescriptions();
  QStringList shown = all.mid(0, shownAtMost);
  QString text = shown.join(QStringLiteral(", "));
  if (all.size() > shown.size()) text += QStringLiteral(" and %1 more").arg(all.size() - shown.size());
  return text;
}

// The first dropped item's local file, or none (text, a web image without a file, a remote URL).
std::optional<QString> firstDroppedFile(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = mime->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return std::nullopt;
  return urls.first().toLocalFile();
}

// "Or drop a preferences file here." inside a dashed rounded outline, indigo while a file hovers.
class SupportPreferencesDropZone final : public QWidget {
 public:
  SupportPreferencesDropZone() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    auto* text = new SettingsText(QStringLiteral("Or drop a preferences file here."), SettingsTextStyle::caption,
                                  QFont::Normal, SettingsText::Tone::secondary);
    text->setAlignment(Qt::AlignHCenter);
    m_text = text;
    column->addWidget(text);
  }
  void setTargeted(bool targeted) {
    m_targeted = targeted;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor stroke = static_cast<SettingsText*>(m_text)->textColor();
    stroke.setAlphaF(0.35);
    QPen pen(m_targeted ? preferencesIndigo() : stroke, 1);
    pen.setDashPattern({5, 4});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }

 private:
  QWidget* m_text = nullptr;
  bool m_targeted = false;
};

}  // namespace

SupportPreferencesCard::SupportPreferencesCard(const SupportCardsEnvironment& environment, QWidget* parent)
    : SupportCardFrame(environment, SettingsPopoutCardID::supportPreferences, QStringLiteral("Preferences"),
                       QStringLiteral("arrow.up.arrow.down"), preferencesIndigo(), std::nullopt, 16, parent) {
  setObjectName(QStringLiteral("SupportPreferencesCard"));
  column()->addWidget(new SettingsText(
      QStringLiteral("Save a copy of Quillora settings, or restore one. This includes theme, engines, shortcuts, "
                     "archiver preferences, and folder access. It does not include Recent Captures or the diagnostics "
                     "journal."),
      SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
  m_export = SettingsCardParts::optionButton(QStringLiteral("Export Preferences…"), preferencesIndigo(), true,
                                             [this] { exportPreferences(); });
  m_import = SettingsCardParts::optionButton(QStringLiteral("Import Preferences…"), preferencesIndigo(), true,
                                             [this] { importPreferences(); });
  for (SelectableOptionButton* button : {m_export, m_import}) {
    button->setAccessibleName(button->text());
    button->setAccessibleDescription(QString());
    column()->addWidget(button);
  }
  m_dropZone = new SupportPreferencesDropZone;
  column()->addWidget(m_dropZone);
  m_status = new SettingsText(QString(), SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
  m_status->setObjectName(QStringLiteral("supportPreferencesStatus"));
  m_status->hide();
  column()->addWidget(m_status);
  // The whole card takes the drop, not only the dashed zone.
  setAcceptDrops(true);
  followColorVision([this] {
    m_export->setAccentColor(preferencesIndigo());
    m_import->setAccentColor(preferencesIndigo());
    m_dropZone->update();
  });
}

void SupportPreferencesCard::exportPreferences() {
  if (!m_environment.chooseExportFile) return;
  QPointer<SupportPreferencesCard> self(this);
  m_environment.chooseExportFile(this, [self](const QString& path) {
    if (self) self->exportPreferences(path);
  });
}

void SupportPreferencesCard::exportPreferences(const QString& path) {
  if (!m_environment.preferences) return;
  const QByteArray bytes = m_environment.preferences->exportPreferencesBackup();
  QString error;
  if (!AtomicFile::write(path, bytes, &error, {AtomicFile::NotAFile::writeThroughDevice, true, false})) {
    setStatusMessage(QStringLiteral("The preferences could not be exported: %1.").arg(error));
    return;
  }
  setStatusMessage(QStringLiteral("Preferences exported."));
}

void SupportPreferencesCard::importPreferences() {
  if (!m_environment.chooseImportFile) return;
  QPointer<SupportPreferencesCard> self(this);
  m_environment.chooseImportFile(this, [self](const QString& path) {
    if (self) self->importPreferences(path);
  });
}

void SupportPreferencesCard::importPreferences(const QString& path) {
  if (!m_environment.preferences || m_confirmation) return;
  const qint64 limit = PreferencesTransfer::kMaxBackupBytes;
  // A backup is small: a larger file (or a device that never ends) is refused without reading it
  // into memory.
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) {
    setStatusMessage(preferencesTransferErrorDescription(QuilloraPreferencesTransferError::notAFile));
    return;
  }
  if (info.exists() && info.size() > limit) {
    setStatusMessage(preferencesTransferErrorDescription(QuilloraPreferencesTransferError::tooLarge));
    return;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    setStatusMessage(file.errorString());
    return;
  }
  const QByteArray bytes = file.read(limit + 1);
  if (file.error() != QFileDevice::NoError) {
    setStatusMessage(file.errorString());
    return;
  }
  file.close();
  const PreferencesTransfer::ImportPlan plan = m_environment.preferences->planImport(bytes);
  if (plan.error) {
    setStatusMessage(preferencesTransferErrorDescription(*plan.error));
    return;
  }
  if (plan.review.accepted.isEmpty()) {
    m_environment.preferences->sayHeldBack(plan.review);
    setStatusMessage(QStringLiteral("Nothing was restored: that backup holds no preference Quillora accepts (%1).")
                         .arg(refusedList(plan.review, 8)));
    return;
  }
  // A backup of what is set now changes nothing: there is nothing to ask about.
  if (plan.review.changes.isEmpty()) {
    applyImport(plan.review);
    return;
  }
  askBeforeApplying(path, plan.review);
}

void SupportPreferencesCard::askBeforeApplying(const QString& path, const PreferencesImportReview& review) {
  auto* box = new QMessageBox(window());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->setObjectName(QStringLiteral("supportPreferencesImportConfirmation"));
  box->setIcon(QMessageBox::Question);
  box->setTextFormat(Qt::PlainText);
  box->setWindowTitle(QStringLiteral("Restore Preferences"));
  box->setText(QStringLiteral("Restore preferences from \u201c%1\u201d?").arg(QFileInfo(path).fileName()));

  QStringList folders;
  QStringList others;
  for (const PreferencesImportChange& change : review.changes) (change.folder ? folders : others) << changeLine(change);
  QStringList lines;
  if (!folders.isEmpty()) lines << QStringLiteral("Folders that will change:") << folders << QString();
  if (!others.isEmpty())
    lines << (others.size() == 1 ? QStringLiteral("1 other setting will change.")
                                 : QStringLiteral("%1 other settings will change.").arg(others.size()));
  if (!review.refused.isEmpty()) lines << QStringLiteral("Not restored: %1.").arg(refusedList(review, 6));
  lines << QStringLiteral("Your current preferences are saved as a backup first.");
  box->setInformativeText(lines.join(QLatin1Char('\n')).trimmed());
  QStringList details;
  for (const PreferencesImportChange& change : review.changes) details << changeLine(change);
  if (!review.refused.isEmpty()) details << QString() << QStringLiteral("Not restored:") << review.refusedDescriptions();
  if (!details.isEmpty()) box->setDetailedText(details.join(QLatin1Char('\n')).trimmed());

  QPushButton* restore = box->addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
  restore->setObjectName(QStringLiteral("supportPreferencesImportRestore"));
  QPushButton* cancel = box->addButton(QMessageBox::Cancel);
  // Replacing preferences is the destructive choice: Return and Escape both keep what is there.
  restore->setAutoDefault(false);
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  m_confirmation = box;

  qlog(QStringLiteral("[Quillora Preferences] import asks: %1 changes, %2 refused").arg(review.changes.size()).arg(review.refused.size()));
  QPointer<SupportPreferencesCard> self(this);
  connect(box, &QMessageBox::finished, this, [self, box, restore, review] {
    if (!self) return;
    self->m_confirmation = nullptr;
    if (box->clickedButton() == restore)
      self->applyImport(review);
    else
      self->setStatusMessage(QStringLiteral("Import cancelled. Nothing was changed."));
  });
  box->open();
}

void SupportPreferencesCard::applyImport(const PreferencesImportReview& review) {
  const PreferencesTransfer::ApplyOutcome outcome = m_environment.preferences->applyReviewedImport(review);
  if (!outcome.applied) {
    setStatusMessage(QStringLiteral("Nothing was restored: your current preferences could not be saved first (%1).")
                         .arg(outcome.error));
    return;
  }
  QString message = QStringLiteral("Preferences restored.");
  if (!outcome.review.refused.isEmpty())
    message += QStringLiteral(" Not restored: %1.").arg(refusedList(outcome.review, 8));
  if (outcome.safetyCopyPath.isEmpty())
    message += QStringLiteral(" Nothing needed to change.");
  else
    message += QStringLiteral(" Your previous preferences were saved to \u201c%1\u201d.").arg(outcome.safetyCopyPath);
  setStatusMessage(message);
}

void SupportPreferencesCard::setStatusMessage(const QString& message) {
  m_statusMessage = message;
  m_status->setText(message);
  m_status->show();
}

void SupportPreferencesCard::setDropTargeted(bool targeted) {
  m_dropTargeted = targeted;
  static_cast<SupportPreferencesDropZone*>(m_dropZone)->setTargeted(targeted);
}

void SupportPreferencesCard::dragEnterEvent(QDragEnterEvent* event) {
  if (!firstDroppedFile(event->mimeData())) {
    event->ignore();
    return;
  }
  setDropTargeted(true);
  event->acceptProposedAction();
}

void SupportPreferencesCard::dragMoveEvent(QDragMoveEvent* event) {
  if (firstDroppedFile(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void SupportPreferencesCard::dragLeaveEvent(QDragLeaveEvent* event) {
  setDropTargeted(false);
  SupportCardFrame::dragLeaveEvent(event);
}

void SupportPreferencesCard::dropEvent(QDropEvent* event) {
  setDropTargeted(false);
  const std::optional<QString> path = firstDroppedFile(event->mimeData());
  if (!path) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // Imported once the drop has finished, so the drag source is not kept waiting on the import.
  QPointer<SupportPreferencesCard> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, file = *path] {
        if (self) self->importPreferences(file);
      },
      Qt::QueuedConnection);
}
