#include "ui/kit/views/tools_inspector_group.h"

#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_section_header.h"

#include <QVBoxLayout>

ToolsInspectorGroup::ToolsInspectorGroup(const QString& title, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(new ToolsSectionHeader(title, false, 0.5, this));
  m_panel = new QWidget(this);
  m_panel->setObjectName(QStringLiteral("inspectorGroupPanel"));
  ToolsGroupedPanelStyle::apply(m_panel, 10);
  m_content = new QVBoxLayout(m_panel);
  m_content->setContentsMargins(12, 12, 12, 12);
  m_content->setSpacing(10);
  m_content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  column->addWidget(m_panel);
}

void ToolsInspectorGroup::addContent(QWidget* widget) { m_content->addWidget(widget); }
