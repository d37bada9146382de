#include "settings_window/cards/views/settings_popout_web_capture_settings_card.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings/store/unpublished_settings.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/settings_toggle_row.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

SettingsPopoutWebCaptureSettingsCard::SettingsPopoutWebCaptureSettingsCard(AppSettings& settings, QWidget* parent)
    : ModernGroupBox(tr("Web Capture settings"), QStringLiteral("globe"), colorblindAdjustedColor(SystemColors::teal()),
                     new QWidget, parent),
      m_settings(settings) {
  setObjectName(QStringLiteral("webCaptureSettingsCard"));
  setPopoutCardID(QStringLiteral("webCaptureSettings"));
  auto* column = new QVBoxLayout(content());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  auto* intro = new SettingsText(tr("Capture behavior for full-page website captures."), SettingsTextStyle::subheadline,
                                 QFont::Normal, SettingsText::Tone::secondary);
  intro->setWordWrap(true);
  column->addWidget(intro);

  AppSettings* s = &settings;
  // Not a published setting: read from the store each time, and the setter announces the change.
  m_automatic = new SettingsToggleRow(
      tr("Automatic capture"),
      tr("Saves a full-page screenshot when the page finishes loading. Turn this off to wait until you choose "
         "Capture Full Page."),
      BoolBinding{[s] { return isWebCaptureAutomaticCaptureEnabled(s->defaults()); },
                  [s](bool on) { setWebCaptureAutomaticCaptureEnabled(*s, on); }});
  m_automatic->setObjectName(QStringLiteral("WebCaptureAutomaticCaptureRow"));
  column->addWidget(m_automatic);

  auto* restoreBlock = new QVBoxLayout;
  restoreBlock->setSpacing(6);
  m_restore = new SettingsToggleRow(
      tr("Restore last session when opening Web Capture"),
      tr("Reopen the tab URLs from your last Web Capture session. Page logins and cookies are not restored."),
      BoolBinding{[s] { return s->webCaptureRestoreLastSession(); },
                  [s](bool on) { s->setWebCaptureRestoreLastSession(on); }});
  m_restore->setObjectName(QStringLiteral("WebCaptureRestoreLastSessionRow"));
  m_restore->setGraphicsEffect(new QGraphicsOpacityEffect(m_restore));
  restoreBlock->addWidget(m_restore);
  m_note = new SettingsText(tr("Turn on Web Capture network access in App Behavior → General → In-App Browser Internet "
                               "Access to restore sessions."),
                            SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
  m_note->setObjectName(QStringLiteral("WebCaptureRestoreNetworkNote"));
  m_note->setWordWrap(true);
  m_note->setContentsMargins(12, 0, 12, 4);
  restoreBlock->addWidget(m_note);
  column->addLayout(restoreBlock);

  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId) { refresh(); });
  connect(&settings, &AppSettings::objectWillChange, this, [this] {
    // The automatic-capture key changes without a setting id; its row reads the store again.
    QMetaObject::invokeMethod(this, &SettingsPopoutWebCaptureSettingsCard::refresh, Qt::QueuedConnection);
  });
  refresh();
}

void SettingsPopoutWebCaptureSettingsCard::refresh() {
  const bool network = m_settings.webCaptureNetworkEnabled();
  m_automatic->reload();
  m_restore->reload();
  m_restore->setEnabled(network);
  static_cast<QGraphicsOpacityEffect*>(m_restore->graphicsEffect())->setOpacity(network ? 1.0 : 0.55);
  m_note->setVisible(!network);
}
