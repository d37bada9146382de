#include "tools/magnifier/views/magnifier_controls_guide_content.h"

#include "ui/kit/views/tools_kit_style.h"
#include "tools/magnifier/views/toolkit_magnifier_settings_panel.h"

#include <QVBoxLayout>

MagnifierControlsGuideContent::MagnifierControlsGuideContent(QWidget* parent)
    : MagnifierControlsGuideContent(ToolkitMagnifierSettingsPanel::makeShared(false, true), parent) {}

MagnifierControlsGuideContent::MagnifierControlsGuideContent(ToolkitMagnifierSettingsPanel* panel, QWidget* parent)
    : QScrollArea(parent), m_panel(panel) {
  setObjectName(QStringLiteral("magnifierControlsGuideContent"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* page = new QWidget;
  page->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->addWidget(panel);
  layout->addStretch(1);
  setWidget(page);
  viewport()->setAutoFillBackground(false);
  ToolsSurfaceBackgroundStyle::apply(this, ToolsSurfaceBackgroundStyle::Level::window);
}
