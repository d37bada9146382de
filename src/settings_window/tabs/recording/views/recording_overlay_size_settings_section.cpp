#include "settings_window/tabs/recording/views/recording_overlay_size_settings_section.h"

#include "recording/overlays/views/recording_overlay_size_preview_controller.h"
#include "settings/store/app_settings.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/settings_window_menu_rows.h"
#include "settings_window/tabs/recording/overlay_size_field.h"
#include "ui/theme/views/themed_slider.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace overlay_size_detail {

constexpr double kDefaultOverlayWidth = 320;
constexpr double kDefaultOverlayHeight = 220;
constexpr double kOverlayWidthMin = 280, kOverlayWidthMax = 480;
constexpr double kOverlayHeightMin = 180, kOverlayHeightMax = 360;
constexpr double kOverlaySliderStep = 10;

SettingsText* boundLabel(double bound) {
  return new SettingsText(OverlaySizeField::display(bound), SettingsTextStyle::caption, QFont::Normal,
                          SettingsText::Tone::secondary);
}

}  // namespace overlay_size_detail

using namespace overlay_size_detail;

RecordingOverlaySizeIntegerField::RecordingOverlaySizeIntegerField(std::function<double()> get,
                                                                   std::function<void(double)> set, double lower,
                                                                   double upper, const QString& accessibilityLabel,
                                                                   QWidget* parent)
    : QLineEdit(parent), m_get(std::move(get)), m_set(std::move(set)), m_lower(lower), m_upper(upper) {
  setAlignment(Qt::AlignCenter);
  setFixedWidth(52);
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  setAccessibleName(accessibilityLabel);
  connect(this, &QLineEdit::returnPressed, this, &RecordingOverlaySizeIntegerField::commitOverlaySizeDraft);
  syncOverlaySizeDraft();
}

void RecordingOverlaySizeIntegerField::syncOverlaySizeDraft() {
  const QString shown = OverlaySizeField::display(m_get());
  setText(shown);
  setAccessibleDescription(shown);
}

void RecordingOverlaySizeIntegerField::commitOverlaySizeDraft() {
  if (const std::optional<double> value = OverlaySizeField::parse(text(), m_lower, m_upper)) m_set(*value);
  syncOverlaySizeDraft();
}

void RecordingOverlaySizeIntegerField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  commitOverlaySizeDraft();
}

RecordingOverlaySizeSettingsSection::RecordingOverlaySizeSettingsSection(AppSettings& settings,
                                                                         RecordingOverlaySizePreviewController& sizePreview,
                                                                         QWidget* parent)
    : QWidget(parent), m_settings(settings), m_sizePreview(sizePreview) {
  setObjectName(QStringLiteral("RecordingOverlaySizeSettingsSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(28, 0, 28, 0);
  column->setSpacing(12);
  auto* intro = new SettingsText(tr("Starting size of the session bar. You can still resize it while recording."),
                                 SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
  intro->setWordWrap(true);
  column->addWidget(intro);
  AppSettings* s = &settings;
  column->addWidget(dimensionBlock(
      tr("Width"), kOverlayWidthMin, kOverlayWidthMax, [s] { return s->recordingOverlayWidth(); },
      [s](double v) { s->setRecordingOverlayWidth(v); }, m_widthSlider, m_widthField));
  column->addWidget(dimensionBlock(
      tr("Height"), kOverlayHeightMin, kOverlayHeightMax, [s] { return s->recordingOverlayHeight(); },
      [s](double v) { s->setRecordingOverlayHeight(v); }, m_heightSlider, m_heightField));

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  m_reset = new QPushButton(tr("Reset to default"));
  m_reset->setObjectName(QStringLiteral("RecordingOverlaySizeReset"));
  m_reset->setAutoDefault(false);
  m_reset->setAccessibleDescription(tr("Sets the session bar to %1 by %2.")
                                        .arg(OverlaySizeField::display(kDefaultOverlayWidth),
                                             OverlaySizeField::display(kDefaultOverlayHeight)));
  connect(m_reset, &QPushButton::clicked, this, &RecordingOverlaySizeSettingsSection::resetRecordingOverlaySize);
  m_preview = new QPushButton;
  m_preview->setObjectName(QStringLiteral("RecordingOverlaySizePreview"));
  m_preview->setAutoDefault(false);
  connect(m_preview, &QPushButton::clicked, this, &RecordingOverlaySizeSettingsSection::toggleRecordingOverlaySizePreview);
  buttons->addWidget(m_reset);
  buttons->addWidget(m_preview);
  buttons->addStretch(1);
  column->addLayout(buttons);

  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::recordingOverlayWidth) {
      m_widthSlider->reload();
      if (!m_widthField->hasFocus()) m_widthField->syncOverlaySizeDraft();
    } else if (id == SettingId::recordingOverlayHeight) {
      m_heightSlider->reload();
      if (!m_heightField->hasFocus()) m_heightField->syncOverlaySizeDraft();
    }
  });
  connect(&sizePreview, &RecordingOverlaySizePreviewController::previewVisibleChanged, this,
          &RecordingOverlaySizeSettingsSection::refreshPreviewButton);
  refreshPreviewButton();
}

QWidget* RecordingOverlaySizeSettingsSection::dimensionBlock(const QString& title, double lower, double upper,
                                                             std::function<double()> get, std::function<void(double)> set,
                                                             ThemedSlider*& slider,
                                                             RecordingOverlaySizeIntegerField*& field) {
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(makeSettingsWindowMenuControlLabel(title));
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addWidget(boundLabel(lower));
  slider = new ThemedSlider(DoubleBinding{get, set}, lower, upper, kOverlaySliderStep, palette().color(QPalette::Highlight));
  slider->setObjectName(title + QStringLiteral("Slider"));
  row->addWidget(slider, 1);
  row->addWidget(boundLabel(upper));
  field = new RecordingOverlaySizeIntegerField(get, set, lower, upper, title);
  field->setObjectName(title + QStringLiteral("Field"));
  row->addWidget(field);
  column->addLayout(row);
  return block;
}

void RecordingOverlaySizeSettingsSection::resetRecordingOverlaySize() {
  m_settings.setRecordingOverlayWidth(kDefaultOverlayWidth);
  m_settings.setRecordingOverlayHeight(kDefaultOverlayHeight);
}

void RecordingOverlaySizeSettingsSection::toggleRecordingOverlaySizePreview() {
  m_sizePreview.setPreviewRequested(!m_sizePreview.isPreviewVisible());
  m_sizePreview.updatePreviewPresentation();
  refreshPreviewButton();
}

void RecordingOverlaySizeSettingsSection::refreshPreviewButton() {
  const bool visible = m_sizePreview.isPreviewVisible();
  m_preview->setText(visible ? tr("Hide preview") : tr("Preview on screen"));
  m_preview->setAccessibleDescription(visible ? tr("Hides the sample session bar.")
                                              : tr("Shows a sample session bar on the screen."));
}
