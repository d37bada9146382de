#include "settings_window/tabs/recording/views/app_core_audio_settings_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/views/guide_window_controller.h"
#include "recording_windows/appcore/views/app_core_audio_mode_selector.h"
#include "recording_windows/appcore/views/app_core_per_app_audio_settings_section.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/views/settings_card_parts.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/option_group_keys.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace app_core_audio_view_detail {

SettingsText* captionText(const QString& text) {
  auto* label = new SettingsText(text, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
  label->setWordWrap(true);
  return label;
}

}  // namespace app_core_audio_view_detail

using namespace app_core_audio_view_detail;

AppCoreAudioSettingsView::AppCoreAudioSettingsView(AppSettings& settings, const QColor& tealAccent, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
  setObjectName(QStringLiteral("AppCoreAudioSettingsView"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  m_column = new QWidget;
  auto* column = new QVBoxLayout(m_column);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);
  auto* box = new ModernGroupBox(tr("Application Audio Capture"), QStringLiteral("waveform"), SystemColors::teal(),
                                 m_column, this);
  box->setObjectName(QStringLiteral("appCoreAudioSettingsGroup"));
  outer->addWidget(box);

  m_modes = new AppCoreAudioModeSelector(settings);
  column->addWidget(m_modes);

  auto* guideRow = new QHBoxLayout;
  guideRow->setSpacing(12);
  m_guide = new GlassyButton(tr("About AppCore audio…"));
  m_guide->setObjectName(QStringLiteral("AppCoreAudioGuideButton"));
  m_guide->setSymbol(QStringLiteral("book.fill"));
  m_guide->setColor(tealAccent);
  QFont font = m_guide->font();
  font.setPointSizeF(13);
  font.setWeight(QFont::DemiBold);
  m_guide->setFont(font);
  connect(m_guide, &QAbstractButton::clicked, this, [] { GuideWindowController::show(GuideWindowID::appCoreAudioEducation); });
  guideRow->addWidget(m_guide);
  guideRow->addStretch(1);
  column->addLayout(guideRow);

  m_shapeBlock = new QWidget;
  m_shapeBlock->setObjectName(QStringLiteral("AppCoreCaptureShapeBlock"));
  auto* shape = new QVBoxLayout(m_shapeBlock);
  shape->setContentsMargins(0, 0, 0, 0);
  shape->setSpacing(10);
  auto* segments = SettingsCardParts::optionRow();
  const QColor accent = colorblindAdjustedColor(SystemColors::blue());
  AppSettings* s = &settings;
  QWidget* self = this;
  m_screen = SettingsCardParts::optionButton(tr("Screen + Audio"), accent, false, [self, s] {
    QTimer::singleShot(0, self, [s] { s->setAppCoreCaptureShape(AppCoreCaptureShape::screen); });
  });
  m_screen->setObjectName(QStringLiteral("AppCoreCaptureShape.screen"));
  m_audioOnly = SettingsCardParts::optionButton(tr("Audio Only"), accent, false, [self, s] {
    QTimer::singleShot(0, self, [s] { s->setAppCoreCaptureShape(AppCoreCaptureShape::audioOnly); });
  });
  m_audioOnly->setObjectName(QStringLiteral("AppCoreCaptureShape.audioOnly"));
  m_screen->setAccessibleDescription(tr("Capture"));
  m_audioOnly->setAccessibleDescription(tr("Capture"));
  segments->addWidget(m_screen);
  segments->addWidget(m_audioOnly);
  OptionGroupKeys::formGroup({m_screen, m_audioOnly});
  shape->addLayout(segments);
  shape->addWidget(captionText(tr("Audio Only records microphone audio as waveforms — no screen is captured. "
                                  "Application audio is configured for screen recording above.")));
  m_audioOnlyHint = captionText(tr("Open the Audio Only capture window to monitor your microphone and record."));
  m_audioOnlyHint->setObjectName(QStringLiteral("AppCoreAudioOnlyHint"));
  shape->addWidget(m_audioOnlyHint);
  column->addWidget(m_shapeBlock);

  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::recordingEngine || id == SettingId::appCoreCaptureShape ||
        id == SettingId::appCoreAudioCaptureMode)
      refresh();
  });
  refresh();
}

void AppCoreAudioSettingsView::refresh() {
  const bool appCore = m_settings.recordingEngine() == QLatin1String("appcore");
  const bool audioOnly = m_settings.appCoreCaptureShapeCase() == AppCoreCaptureShape::audioOnly;
  m_shapeBlock->setVisible(appCore);
  m_screen->setSelected(!audioOnly);
  m_audioOnly->setSelected(audioOnly);
  m_audioOnlyHint->setVisible(isAppCoreAudioOnlyCapture(m_settings));
  const bool perApp = m_settings.appCoreAudioCaptureModeCase() == AppCoreAudioCaptureMode::perAppAudio;
  if (perApp && !m_perApp) {
    m_perApp = new AppCorePerAppAudioSettingsSection(m_settings, colorblindAdjustedColor(SystemColors::blue()));
    m_column->layout()->addWidget(m_perApp);
  } else if (!perApp && m_perApp) {
    m_perApp->hide();
    m_perApp->deleteLater();
    m_perApp = nullptr;
  }
}
