#include "ui/controls/views/quit_protection_overlay_settings_section.h"

#include "settings/store/app_settings.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/settings_window_menu_rows.h"
#include "ui/theme/views/themed_slider.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

QuitProtectionOverlaySettingsSection::QuitProtectionOverlaySettingsSection(AppSettings& appSettings,
                                                                           const QColor& pickerAccent, QWidget* parent)
    : QWidget(parent), m_settings(appSettings) {
  setObjectName(QStringLiteral("quitProtectionOverlaySettingsSection"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(20);
  stack->addWidget(new SettingsWindowMenuSectionHeading(
      QStringLiteral("Quit protection overlay"),
      QStringLiteral("When Quillora blocks quitting because a recording is active or finishing, a temporary overlay "
                     "can explain why."),
      pickerAccent, 0, this));
  AppSettings* settings = &appSettings;
  m_row = new SettingsWindowMenuOffOnRow(
      QStringLiteral("Show quit protection overlay"),
      QStringLiteral("Display overlay notifications when quit is blocked due to active recordings."),
      BoolBinding{[settings] { return settings->enableQuitProtectionOverlay(); },
                  [settings](bool on) { settings->setEnableQuitProtectionOverlay(on); }},
      pickerAccent, true, this);
  stack->addWidget(m_row);

  m_duration = new QWidget(this);
  auto* column = new QVBoxLayout(m_duration);
  column->setContentsMargins(28, 0, 28, 0);
  column->setSpacing(8);
  column->addWidget(makeSettingsWindowMenuControlLabel(QStringLiteral("How long the overlay stays on screen"), m_duration));
  auto* line = new QHBoxLayout;
  line->addWidget(new SettingsText(QStringLiteral("1s"), SettingsTextStyle::caption, QFont::Normal,
                                   SettingsText::Tone::secondary, m_duration));
  m_slider = new ThemedSlider(
      DoubleBinding{[settings] { return settings->quitProtectionOverlayDuration(); },
                    [settings](double seconds) { settings->setQuitProtectionOverlayDuration(seconds); }},
      1, 10, 1, m_duration->palette().color(QPalette::Highlight), {}, m_duration);
  line->addWidget(m_slider, 1);
  m_value = new SettingsText(QString(), SettingsTextStyle::caption, QFont::Bold, SettingsText::Tone::primary, m_duration);
  m_value->setFixedWidth(36);
  m_value->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  line->addWidget(m_value);
  column->addLayout(line);
  stack->addWidget(m_duration);
  connect(&appSettings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::enableQuitProtectionOverlay || id == SettingId::quitProtectionOverlayDuration) reload();
  });
  reload();
}

void QuitProtectionOverlaySettingsSection::reload() {
  m_row->reload();
  const bool shown = m_settings.enableQuitProtectionOverlay();
  m_duration->setVisible(shown);
  m_value->setText(QString::number(int(m_settings.quitProtectionOverlayDuration())) + QStringLiteral("s"));
  m_slider->reload();
}
