#include "archiver/interface/views/archiver_segmented_picker.h"

#include "colour_vision/colour_vision_mapping.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"
#include "ui/theme/views/option_group_keys.h"

#include <QHBoxLayout>

ArchiverSegmentedPicker::ArchiverSegmentedPicker(const QStringList& titles, const QString& accessibleName,
                                                 QWidget* parent)
    : QWidget(parent) {
  setAccessibleName(accessibleName);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  const QColor accent = colorblindAdjustedColor(QColor(0, 122, 255));
  for (int i = 0; i < titles.size(); ++i) {
    auto* segment = new SelectableOptionButton(titles.at(i), this);
    segment->setAccentColor(accent);
    segment->setCompact(true);
    segment->setCornerRadius(8);
    segment->setAccessibleName(titles.at(i));
    connect(segment, &QAbstractButton::clicked, this, [this, i] { emit chosen(i); });
    row->addWidget(segment, 1);
    m_segments.append(segment);
  }
  OptionGroupKeys::formGroup(m_segments);
}

bool ArchiverSegmentedPicker::event(QEvent* event) {
  // A colour-vision change arrives with the theme's: the accent is mapped again.
  if (event->type() == ThemedRoot::themeChangeEventType())
    for (SelectableOptionButton* segment : m_segments) segment->setAccentColor(colorblindAdjustedColor(QColor(0, 122, 255)));
  return QWidget::event(event);
}

void ArchiverSegmentedPicker::setSelectedIndex(int index) {
  m_selected = index;
  for (int i = 0; i < m_segments.size(); ++i) m_segments.at(i)->setSelected(i == index);
}
