#include "settings_window/tabs/exclusions/views/exclusion_cards.h"

#include "platform/desktop/desktop_session.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings_window/cards/views/settings_popout_ineligible_message.h"
#include "ui/controls/views/settings_text.h"
#include "settings_window/tabs/exclusions/exclusion_lists.h"
#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"
#include "settings_window/tabs/exclusions/views/recording_exclusion_manager.h"
#include "settings_window/tabs/exclusions/views/window_capture_exclusion_manager.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/settings_card_host.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace {

// On a Wayland desktop the desktop takes every picture itself and leaves no application's window
// out of it (only Quillora's own windows can step aside): an exclusion list there would promise
// what cannot be kept. The editor stays, disabled, under the reason; the lists are kept for X11.
QWidget* withDesktopLimit(QWidget* editor, const QString& reason) {
  if (!DesktopSession::isWayland()) return editor;
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* notice = new SettingsText(reason, SettingsTextStyle::callout, QFont::Normal, SettingsText::Tone::primary);
  notice->setObjectName(QStringLiteral("desktopExclusionLimit"));
  layout->addWidget(notice);
  editor->setEnabled(false);
  // The editor's own buttons keep their colours when disabled: faded, it reads as out of use.
  auto* faded = new QGraphicsOpacityEffect(editor);
  faded->setOpacity(0.45);
  editor->setGraphicsEffect(faded);
  layout->addWidget(editor);
  return column;
}

}  // namespace

SettingsPopoutApplicationExclusionsCard::SettingsPopoutApplicationExclusionsCard(AppSettings& settings, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("SettingsPopoutApplicationExclusionsCard"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_editor = new WindowCaptureExclusionManager(settings);
  QWidget* content = withDesktopLimit(
      m_editor, tr("Not on this desktop: it takes the pictures itself and cannot leave other applications' windows out "
                   "of screenshots. The list applies in X11 sessions."));
  m_box = new ModernGroupBox(tr("Application Exclusions"), QStringLiteral("minus.circle.fill"),
                             ExclusionListParts::adjustedOrange(), content, this);
  m_box->setPopoutCardID(QStringLiteral("applicationExclusions"));
  column->addWidget(m_box);
}

SettingsPopoutRecordingExclusionsCard::SettingsPopoutRecordingExclusionsCard(AppSettings& settings,
                                                                             RecordingManager& recordingManager,
                                                                             QWidget* parent)
    : QWidget(parent), m_settings(settings), m_recordingManager(recordingManager) {
  setObjectName(QStringLiteral("SettingsPopoutRecordingExclusionsCard"));
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::recordingEngine || id == SettingId::appCoreCaptureShape) rebuild();
  });
  rebuild();
}

bool SettingsPopoutRecordingExclusionsCard::showsEditor() const {
  return RecordingExclusions::engineSupportsExclusions(m_settings) &&
         m_settings.appCoreCaptureShape() != QLatin1String("audioOnly");
}

void SettingsPopoutRecordingExclusionsCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The host mode is known once the card sits in its window.
  if (!showsEditor()) rebuild();
}

void SettingsPopoutRecordingExclusionsCard::rebuild() {
  const bool editor = showsEditor();
  if (m_built && editor && m_builtForEditor) return;
  m_built = true;
  m_builtForEditor = editor;
  if (m_current) {
    m_current->hide();
    m_current->deleteLater();
  }
  m_current = nullptr;
  m_editor = nullptr;
  m_note = nullptr;
  if (editor) {
    m_editor = new RecordingExclusionManager(m_settings, m_recordingManager);
    QWidget* content = withDesktopLimit(
        m_editor, tr("Not on this desktop: it records the screen itself and cannot leave other applications' windows "
                     "out of recordings. The list applies in X11 sessions."));
    auto* box = new ModernGroupBox(tr("Recording Exclusions"), QStringLiteral("minus.circle.fill"),
                                   ExclusionListParts::adjustedBlue(), content, this);
    box->setPopoutCardID(QStringLiteral("recordingExclusions"));
    m_current = box;
  } else if (SettingsCardHost::hostMode(this) != SettingsCardPopoutHostMode::fullSettings) {
    auto* note = new SettingsPopoutIneligibleMessage(
        tr("Recording Exclusions apply to MobilityCore and AppCore. Switch engine in All Settings."), this);
    m_note = note;
    m_current = note;
  }
  if (m_current) m_column->addWidget(m_current);
}
