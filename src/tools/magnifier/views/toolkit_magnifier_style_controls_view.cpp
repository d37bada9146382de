#include "tools/magnifier/views/toolkit_magnifier_style_controls_view.h"

#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_label.h"
#include "ui/kit/views/tools_section_header.h"
#include "tools/magnifier/toolkit_magnifier_state.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

QFont toolsCaption2Font(QFont caption) {
  if (caption.pixelSize() > 0) caption.setPixelSize(std::max(caption.pixelSize() - 1, 1));
  else if (caption.pointSizeF() > 1) caption.setPointSizeF(caption.pointSizeF() - 1);
  return caption;
}

ToolkitMagnifierSegmentedPicker::ToolkitMagnifierSegmentedPicker(const QString& title, const QStringList& segments,
                                                                 bool small, QWidget* parent)
    : QWidget(parent), m_segments(segments) {
  setAccessibleName(title);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (int i = 0; i < segments.size(); ++i) {
    auto* segment = new QPushButton(segments[i]);
    segment->setCheckable(true);
    segment->setAccessibleName(segments[i]);
    if (small) segment->setFont(toolsFont(segment, ToolsTextStyle::caption));
    m_group.addButton(segment, i);
    row->addWidget(segment);
  }
  m_group.setExclusive(true);
  connect(&m_group, &QButtonGroup::idClicked, this, &ToolkitMagnifierSegmentedPicker::chosen);
}

void ToolkitMagnifierSegmentedPicker::setSelectedIndex(int index) {
  if (QAbstractButton* segment = m_group.button(index)) segment->setChecked(true);
}

namespace magnifier_style_detail {

QWidget* styleCaption(const QString& title, bool compact, bool embedded) {
  if (embedded) {
    auto* header = new ToolsSectionHeader(title, false, 0.5);
    header->setForeground(ToolsLabel::Foreground::secondary);
    return header;
  }
  auto* caption = new ToolsLabel(title, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary);
  if (compact) {
    caption->setFont(toolsCaption2Font(caption->font()));
  }
  return caption;
}

QStringList labelsOf(const QList<ToolkitMagnifierShape>& cases) {
  QStringList labels;
  for (ToolkitMagnifierShape shape : cases) labels << ToolkitMagnifierShapes::label(shape);
  return labels;
}

QStringList labelsOf(const QList<ToolkitMagnifierOutlineColor>& cases) {
  QStringList labels;
  for (ToolkitMagnifierOutlineColor colour : cases) labels << ToolkitMagnifierOutlineColors::label(colour);
  return labels;
}

}  // namespace magnifier_style_detail

using namespace magnifier_style_detail;

ToolkitMagnifierStyleControlsView::ToolkitMagnifierStyleControlsView(ToolkitMagnifierState& state, bool compact,
                                                                     bool embeddedInInspectorGroup, QWidget* parent)
    : QWidget(parent), m_state(state) {
  auto* sections = new QVBoxLayout(this);
  sections->setContentsMargins(0, 0, 0, 0);
  sections->setSpacing(compact ? 4 : 10);
  auto addSection = [&](const QString& title, ToolkitMagnifierSegmentedPicker* picker) {
    auto* section = new QVBoxLayout;
    section->setSpacing(compact ? 4 : 6);
    section->addWidget(styleCaption(title, compact, embeddedInInspectorGroup));
    section->addWidget(picker, 0, Qt::AlignLeft);
    sections->addLayout(section);
  };
  m_shape = new ToolkitMagnifierSegmentedPicker(QStringLiteral("Shape"), labelsOf(ToolkitMagnifierShapes::allCases()), compact);
  m_shape->setObjectName(QStringLiteral("shapePicker"));
  m_outline = new ToolkitMagnifierSegmentedPicker(QStringLiteral("Outline"),
                                                  labelsOf(ToolkitMagnifierOutlineColors::allCases()), compact);
  m_outline->setObjectName(QStringLiteral("outlinePicker"));
  addSection(QStringLiteral("Shape"), m_shape);
  addSection(QStringLiteral("Outline"), m_outline);

  connect(m_shape, &ToolkitMagnifierSegmentedPicker::chosen, this,
          [this](int index) { m_state.setShape(ToolkitMagnifierShapes::allCases().value(index)); });
  connect(m_outline, &ToolkitMagnifierSegmentedPicker::chosen, this,
          [this](int index) { m_state.setOutlineColor(ToolkitMagnifierOutlineColors::allCases().value(index)); });
  connect(&m_state, &ToolkitMagnifierState::shapeChanged, this, [this] { showState(); });
  connect(&m_state, &ToolkitMagnifierState::outlineColorChanged, this, [this] { showState(); });
  showState();
}

void ToolkitMagnifierStyleControlsView::showState() {
  m_shape->setSelectedIndex(int(ToolkitMagnifierShapes::allCases().indexOf(m_state.shape())));
  m_outline->setSelectedIndex(int(ToolkitMagnifierOutlineColors::allCases().indexOf(m_state.outlineColor())));
}
