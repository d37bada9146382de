#include "settings_window/cardwindows/views/settings_parked_camera_capture_header_controls.h"

#include "settings/store/app_settings.h"
#include "settings_window/cards/views/settings_card_pop_in_control.h"
#include "settings_window/cardwindows/settings_parked_companion_chrome.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/quillora_window_pin_control.h"

#include <QEvent>
#include <QHBoxLayout>

QWidget* makeParkedCardControlsRow(AppSettings& settings, SettingsUndockedCardWindowSession* session,
                                   std::function<void()> onPopIn, double scale) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(qRound(6 * scale));
  QPointer<SettingsUndockedCardWindowSession> guarded(session);
  auto* pin = new QuilloraWindowPinControl(settings, session->isWindowPinned(), std::nullopt, [guarded] {
    if (guarded) guarded->togglePinned();
  });
  QObject::connect(session, &SettingsUndockedCardWindowSession::isWindowPinnedChanged, pin,
                   &QuilloraWindowPinControl::setPinned);
  auto* popIn = new SettingsCardPopInControl(settings, std::move(onPopIn));
  for (SelectorIconButton* control : {static_cast<SelectorIconButton*>(pin), static_cast<SelectorIconButton*>(popIn)}) {
    if (scale != 1.0) {
      control->setTileSize(36 * scale, 32 * scale);
      control->setIconPointSize(14 * scale);
    }
    layout->addWidget(control);
  }
  return row;
}

SettingsParkedCameraCaptureHeaderControls::SettingsParkedCameraCaptureHeaderControls(QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("SettingsParkedCameraCaptureHeaderControls"));
  setAccessibleName(tr("Parked card controls"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  resolveChrome();
}

bool SettingsParkedCameraCaptureHeaderControls::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) resolveChrome();
  return QWidget::event(event);
}

void SettingsParkedCameraCaptureHeaderControls::resolveChrome() {
  SettingsParkedCompanionChromeBox* chrome = SettingsParkedCompanionChromeBox::find(this);
  if (chrome == m_chrome && (m_content || !chrome)) return;
  m_chrome = chrome;
  delete m_content.data();
  SettingsUndockedCardWindowSession* session = chrome ? chrome->session() : nullptr;
  if (!session) return;
  AppSettings* settings = ThemeEnvironment::settings(this);
  if (!settings) settings = &AppSettings::shared();
  QPointer<SettingsParkedCompanionChromeBox> box(chrome);
  QWidget* content = makeParkedCardControlsRow(*settings, session, [box] {
    if (box) box->popIn();
  });
  content->setParent(this);
  layout()->addWidget(content);
  m_content = content;
}
