#include "guide/contents/views/floating_toolkit_look_settings_sheet.h"

#include "guide/contents/views/guide_content_parts.h"
#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide/views/guide_view_parts.h"
#include "guide_windows/views/guide_window_controller.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

FloatingToolkitLookSettingsSheet::FloatingToolkitLookSettingsSheet(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FloatingToolkitLookSettingsSheet"));
  auto* stack = new QWidget;
  FeatureGuideAnchor::mark(stack, QStringLiteral("intro"));
  auto* column = new QVBoxLayout(stack);
  column->setContentsMargins(28, 24, 28, 24);
  column->setSpacing(16);
  column->addWidget(GuideViewParts::headline(QStringLiteral("On-Screen Toolkit")));
  column->addWidget(GuideViewParts::text(
      QStringLiteral("On-Screen Toolkit visibility, toolbar opacity, layout, toolbar buttons, and related options are in "
                     "Appearance → Interface Theme → Settings Window & Menu… under On-Screen Toolkit. When the toolkit "
                     "is off, only the master toggle is shown."),
      SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));

  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  row->addWidget(GuideViewParts::text(QStringLiteral("Open"), SettingsTextStyle::caption, QFont::Normal,
                                      SettingsText::Tone::secondary));
  // A button takes "&" for its mnemonic: "&&" shows the "&" of the path.
  auto* link = new QPushButton(QStringLiteral("Appearance → Interface Theme → Settings Window && Menu…"));
  link->setObjectName(QStringLiteral("floatingToolkitLookSettingsLink"));
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setFont(settingsFont(link->font(), SettingsTextStyle::caption));
  // No colour in the style sheet: one there is fixed when the button is polished, before the
  // window's theme reaches it (High Contrast's black then showed the light palette's blue at
  // 2.3:1). The palette's text is set at each theme instead.
  link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
  connect(link, &QPushButton::clicked, this, [] {
    GuideWindowController::show(GuideWindowID::settingsWindowStyle, std::nullopt, QStringLiteral("floatingToolkit"),
                                QStringLiteral("On-Screen Toolkit"));
  });
  m_link = link;
  row->addWidget(link);
  row->addStretch(1);
  column->addLayout(row);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GuideContentParts::limitedWidth(stack, 560, false));
  refreshLinkColour();
}

bool FloatingToolkitLookSettingsSheet::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::Show) refreshLinkColour();
  return QWidget::event(event);
}

void FloatingToolkitLookSettingsSheet::refreshLinkColour() {
  // The theme's link colour, as text on the window: 4.5:1, 7:1 under High Contrast.
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const double ratio = ctx.profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.0 : 4.5;
  const QColor window = ThemePaint::composited(ctx.d.colors.windowBackground, ctx.dark() ? Qt::black : Qt::white);
  QColor colour = ThemePaint::composited(ctx.k.accent, window);
  if (ThemePaint::contrastRatio(colour, window) < ratio) colour = ThemePaint::readableText(colour, window, ratio);
  QPalette palette = m_link->palette();
  if (palette.color(QPalette::ButtonText) == colour) return;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Link})
      palette.setColor(group, role, colour);
  m_link->setPalette(palette);
}
