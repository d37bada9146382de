#include "guide_windows/layout/views/flow_wrap_guide_pills.h"

#include "guide_windows/layout/views/flow_layout.h"

#include <QSizePolicy>

FlowWrapGuidePills::FlowWrapGuidePills(int spacing, QWidget* parent)
    : QWidget(parent), m_layout(new FlowLayout(spacing, this)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void FlowWrapGuidePills::addPill(QWidget* pill) { m_layout->addWidget(pill); }
