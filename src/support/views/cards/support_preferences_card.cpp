#include "support/views/cards/support_preferences_card.h"

#include "app/colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "settings/ui/cards/views/settings_card_parts.h"
#include "settings/ui/controls/views/settings_text.h"
#include "support/preferences/preferences_transfer.h"
#include "support/preferences/quillora_preferences_transfer_error.h"
#include "ui/theme/views/themed_buttons.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

QColor preferencesIndigo() { return colorblindAdjustedColor(SystemColors::indigo()); }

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
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    setStatusMessage(file.errorString());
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
  if (!m_environment.preferences) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    setStatusMessage(file.errorString());
    return;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    setStatusMessage(file.errorString());
    return;
  }
  file.close();
  if (const auto error = m_environment.preferences->importPreferencesBackup(bytes)) {
    setStatusMessage(preferencesTransferErrorDescription(*error));
    return;
  }
  setStatusMessage(QStringLiteral("Preferences restored."));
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
