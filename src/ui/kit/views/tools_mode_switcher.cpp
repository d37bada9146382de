#include "ui/kit/views/tools_mode_switcher.h"

#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/option_group_keys.h"

#include <QHBoxLayout>

ToolsModeSwitcher::ToolsModeSwitcher(QList<Mode> modes, int selection, const QString& accessibilityLabel,
                                     ToolsModeSwitcherPlacement placement, QWidget* parent)
    : QWidget(parent), m_modes(std::move(modes)), m_selection(selection) {
  setAccessibleName(accessibilityLabel);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  const bool header = placement == ToolsModeSwitcherPlacement::archiverHeader;
  for (const Mode& mode : m_modes) {
    auto* segment = new SelectableOptionButton(mode.title, this);
    segment->setAccentColor(mode.accent);
    segment->setCornerRadius(8);
    segment->setCompact(true);
    segment->setOptionLayout(SelectableOptionButtonLayout::roundedRect);
    segment->setShowsAccentFill(true);
    if (header) segment->setLayoutMetrics(SegmentLayoutMetrics{12, 6, 8, 8});
    segment->setSelected(mode.key == selection);
    segment->setAccessibleName(mode.title);
    segment->setSizePolicy(header ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    const int key = mode.key;
    connect(segment, &QAbstractButton::clicked, this, [this, key] {
      setSelection(key);
      emit selectionChosen(key);
    });
    row->addWidget(segment);
    m_segments.append(segment);
  }
  OptionGroupKeys::formGroup(m_segments);
  // In a header the row keeps its ideal width instead of filling the space.
  setSizePolicy(header ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ToolsModeSwitcher::setSelection(int key) {
  m_selection = key;
  for (int i = 0; i < m_segments.size(); ++i) m_segments.at(i)->setSelected(m_modes.at(i).key == key);
}

void ToolsModeSwitcher::setAccent(int key, const QColor& accent) {
  for (int i = 0; i < m_segments.size(); ++i)
    if (m_modes.at(i).key == key) m_segments.at(i)->setAccentColor(accent);
}
