#include "settings_window/tabs/pages/views/color_vision_mode_section.h"

#include "colour_vision/colour_vision_mapping.h"
#include "colour_vision/colour_vision_settings.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/views/settings_card_parts.h"
#include "ui/controls/views/settings_row_divider.h"
#include "ui/controls/views/settings_toggle_row.h"
#include "settings_window/tabs/pages/color_vision_section_rules.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"
#include "ui/theme/views/option_group_keys.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using ColorVisionSectionRules::Mode;

ColorPairStrip::ColorPairStrip(QWidget* parent) : QWidget(parent) {
  setFixedHeight(36);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ColorPairStrip::setPair(const QString& firstName, const QColor& first, const QString& secondName,
                             const QColor& second) {
  m_names[0] = firstName;
  m_names[1] = secondName;
  m_fills[0] = first;
  m_fills[1] = second;
  update();
}

QColor ColorPairStrip::labelColor(int swatch) const {
  return ColorVisionSectionRules::swatchLabelColor(m_fills[swatch],
                                                   ThemeEnvironment::colorScheme(this) == ColorScheme::dark);
}

void ColorPairStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(area, 8, 8);
  p.setClipPath(shape);
  const bool dark = ThemeEnvironment::colorScheme(this) == ColorScheme::dark;
  const double half = (area.width() - 1) / 2;
  QFont font = p.font();
  font.setPixelSize(10);
  font.setWeight(QFont::DemiBold);
  p.setFont(font);
  for (int i = 0; i < 2; ++i) {
    const QRectF swatch(area.left() + i * (half + 1), area.top(), half, area.height());
    p.fillRect(swatch, m_fills[i]);
    p.setPen(labelColor(i));
    p.drawText(swatch, Qt::AlignCenter, m_names[i]);
  }
  QColor hairline = palette().color(QPalette::WindowText);
  hairline.setAlphaF(dark ? 0.2f : 0.28f);
  p.fillRect(QRectF(area.left() + half, area.top(), 1, area.height()), hairline);
  p.setClipping(false);
  p.setPen(QPen(ThemeEnvironment::context(this).d.colors.border, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
}

ColorVisionModeAppearanceSection::ColorVisionModeAppearanceSection(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
  setObjectName(QStringLiteral("colorVisionModeSection"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(16);
  auto* top = new QVBoxLayout;
  top->setSpacing(12);
  auto* modes = new QHBoxLayout;
  modes->setSpacing(10);
  AppSettings* s = &settings;
  m_off = SettingsCardParts::optionButton(QStringLiteral("Off"), colorblindAdjustedColor(SystemColors::blue()), false,
                                          [s] { ColorVisionSectionRules::selectStandardColors(*s); });
  m_off->setObjectName(QStringLiteral("colorVisionModeOff"));
  m_off->setAccessibleName(QStringLiteral("Off, standard app colors"));
  m_off->setToolTip(QStringLiteral("Disables color vision adjustments"));
  m_redGreen = SettingsCardParts::optionButton(QStringLiteral("Red–Green"), SystemColors::red(), false,
                                               [s] { ColorVisionSectionRules::enableColorVisionMode(*s, Mode::redGreen); });
  m_redGreen->setObjectName(QStringLiteral("colorVisionModeRedGreen"));
  m_redGreen->setAccessibleName(QStringLiteral("Red–green color vision mode"));
  m_redGreen->setToolTip(QStringLiteral("Adjusts red, green, and pink colors throughout the app"));
  m_blueYellow = SettingsCardParts::optionButton(QStringLiteral("Blue–Yellow"), SystemColors::blue(), false, [s] {
    ColorVisionSectionRules::enableColorVisionMode(*s, Mode::blueYellow);
  });
  m_blueYellow->setObjectName(QStringLiteral("colorVisionModeBlueYellow"));
  m_blueYellow->setAccessibleName(QStringLiteral("Blue–yellow color vision mode"));
  m_blueYellow->setToolTip(QStringLiteral("Adjusts blue and yellow colors throughout the app"));
  for (SelectableOptionButton* button : {m_off, m_redGreen, m_blueYellow}) modes->addWidget(button);
  OptionGroupKeys::formGroup({m_off, m_redGreen, m_blueYellow});
  top->addLayout(modes);

  m_preview = new QWidget;
  m_preview->setObjectName(QStringLiteral("colorVisionPreview"));
  auto* previewBox = new QVBoxLayout(m_preview);
  previewBox->setContentsMargins(12, 12, 12, 12);
  m_strip = new ColorPairStrip;
  previewBox->addWidget(m_strip);
  top->addWidget(m_preview);
  outer->addLayout(top);

  auto optionsColumn = [](const QString& name) {
    auto* box = new QWidget;
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(4, 0, 0, 0);
    column->setSpacing(0);
    return box;
  };
  m_redGreenOptions = optionsColumn(QStringLiteral("colorVisionRedGreenOptions"));
  m_redToBlue = new SettingsToggleRow(
      QStringLiteral("Change Red to Blue"), QStringLiteral("Maps red colors to blue instead of orange."),
      {[s] { return s->changeRedToBlueInRedGreenMode(); }, [s](bool on) { s->setChangeRedToBlueInRedGreenMode(on); }});
  m_redGreenOptions->layout()->addWidget(m_redToBlue);
  outer->addWidget(m_redGreenOptions);

  m_blueYellowOptions = optionsColumn(QStringLiteral("colorVisionBlueYellowOptions"));
  m_orange = new SettingsToggleRow(
      QStringLiteral("Use Orange Instead of Purple"), QStringLiteral("Maps blue colors to orange instead of purple."),
      {[s] { return ColorVisionSectionRules::isOrangePreferred(*s); },
       [s](bool on) { ColorVisionSectionRules::setOrangePreferred(*s, on); }});
  m_keepGreen = new SettingsToggleRow(
      QStringLiteral("Keep Green As Green"),
      QStringLiteral("Keeps green elements as green instead of mapping them to red."),
      {[s] { return s->keepGreenAsGreenInBlueYellowMode(); }, [s](bool on) { s->setKeepGreenAsGreenInBlueYellowMode(on); }});
  auto* yellowColumn = static_cast<QVBoxLayout*>(m_blueYellowOptions->layout());
  yellowColumn->addWidget(m_orange);
  yellowColumn->addSpacing(8);
  yellowColumn->addWidget(new SettingsRowDivider);
  yellowColumn->addSpacing(8);
  yellowColumn->addWidget(m_keepGreen);
  outer->addWidget(m_blueYellowOptions);

  colorVisionChangeObserver(m_settings, this, [this] { refresh(); });
  refresh();
}

void ColorVisionModeAppearanceSection::refresh() {
  const bool redGreen = m_settings.redGreenColorblindModeEnabled();
  const bool blueYellow = m_settings.blueYellowColorblindModeEnabled();
  // Both may come from storage on; each button shows its own flag.
  const QList<std::pair<SelectableOptionButton*, bool>> selection{
      {m_off, !redGreen && !blueYellow}, {m_redGreen, redGreen}, {m_blueYellow, blueYellow}};
  for (const auto& [button, selected] : selection) {
    button->setSelected(selected);
    button->setAccessibleDescription(selected ? QStringLiteral("On") : QStringLiteral("Off"));
  }
  m_off->setAccentColor(colorblindAdjustedColor(SystemColors::blue()));
  const Mode mode = ColorVisionSectionRules::mode(m_settings);
  if (mode == Mode::redGreen)
    m_strip->setPair(QStringLiteral("Red"), SystemColors::red(), QStringLiteral("Green"), SystemColors::green());
  else if (mode == Mode::blueYellow)
    m_strip->setPair(QStringLiteral("Blue"), SystemColors::blue(), QStringLiteral("Yellow"), SystemColors::yellow());
  m_preview->setVisible(mode != Mode::off);
  m_redGreenOptions->setVisible(mode == Mode::redGreen);
  m_blueYellowOptions->setVisible(mode == Mode::blueYellow);
  for (SettingsToggleRow* row : {m_redToBlue, m_orange, m_keepGreen}) row->reload();
}
