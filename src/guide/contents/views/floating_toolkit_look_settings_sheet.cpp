#include "guide/contents/views/floating_toolkit_look_settings_sheet.h"

#include "guide/contents/views/guide_content_parts.h"
#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide/views/guide_view_parts.h"
#include "guide_windows/views/guide_window_controller.h"
#include "ui/controls/views/settings_text.h"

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
  link->setForegroundRole(QPalette::Link);
  link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: palette(link); text-align: left; }"));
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
}
