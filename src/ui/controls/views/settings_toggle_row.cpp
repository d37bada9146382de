#include "ui/controls/views/settings_toggle_row.h"

#include "ui/controls/views/settings_text.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <algorithm>

SettingsToggleRow::SettingsToggleRow(const QString& title, const QString& blurb, BoolBinding isOn,
                                     ToggleStyle toggleStyle, QWidget* parent)
    : QWidget(parent), m_isOn(std::move(isOn)) {
  setObjectName(QStringLiteral("settingsToggleRow"));
  m_titleLine = new QWidget(this);
  auto* line = new QHBoxLayout(m_titleLine);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  m_title = new SettingsText(title, SettingsTextStyle::body, QFont::DemiBold, SettingsText::Tone::primary, m_titleLine);
  // The title wraps rather than hold a narrow window wider than its view (the switch stays
  // beside its first line's block).
  line->addWidget(m_title, 0, Qt::AlignBaseline);
  line->addSpacing(8);
  line->addStretch(1);
  m_switch = toggleStyle ? toggleStyle(m_titleLine) : GlassyToggleStyle{}(m_titleLine);
  m_switch->setAccessibleName(title);
  m_switch->setAccessibleDescription(blurb);
  line->addWidget(m_switch, 0, Qt::AlignVCenter);

  m_blurb = new SettingsText(blurb, SettingsTextStyle::callout, QFont::Normal, SettingsText::Tone::secondary, this);
  m_blurb->setAlignment(Qt::AlignLeading | Qt::AlignTop);

  m_grid = new QGridLayout(this);
  m_grid->setContentsMargins(12, 10, 12, 10);
  m_grid->setHorizontalSpacing(kColumnSpacing);
  m_grid->setVerticalSpacing(6);
  placeBlurb(false);
  reload();
  connect(m_switch, &QAbstractButton::clicked, this, [this](bool checked) { m_isOn.assign(checked); });
}

int SettingsToggleRow::sideBySideIdealWidth() const {
  const int blurbIdeal = QFontMetrics(m_blurb->font()).horizontalAdvance(m_blurb->text()) + 1;
  const QMargins m = m_grid->contentsMargins();
  return m.left() + m.right() + m_titleLine->sizeHint().width() + kColumnSpacing + std::min(blurbIdeal, kBlurbMaxWidth);
}

void SettingsToggleRow::placeBlurb(bool sideBySide) {
  if (m_placed && sideBySide == m_sideBySide) return;
  m_placed = true;
  m_sideBySide = sideBySide;
  m_grid->removeWidget(m_titleLine);
  m_grid->removeWidget(m_blurb);
  m_grid->setColumnStretch(0, 0);
  m_grid->setColumnStretch(1, 0);
  if (sideBySide) {
    m_blurb->setMaximumWidth(kBlurbMaxWidth);
    m_grid->setVerticalSpacing(0);
    m_grid->addWidget(m_titleLine, 0, 0, Qt::AlignVCenter);
    // No horizontal alignment: an aligned label keeps its preferred width, wraps into more lines
    // than the height the grid gave it for the cell's width, and is cut.
    m_grid->addWidget(m_blurb, 0, 1, Qt::AlignVCenter);
    m_grid->setColumnStretch(0, 1);
  } else {
    m_blurb->setMaximumWidth(QWIDGETSIZE_MAX);
    m_grid->setVerticalSpacing(6);
    m_grid->addWidget(m_titleLine, 0, 0);
    m_grid->addWidget(m_blurb, 1, 0, Qt::AlignTop);
    m_grid->setColumnStretch(0, 1);
  }
  m_blurb->setVisible(!m_blurb->text().isEmpty());
}

void SettingsToggleRow::resizeEvent(QResizeEvent* event) {
  placeBlurb(event->size().width() >= sideBySideIdealWidth());
  QWidget::resizeEvent(event);
}

void SettingsToggleRow::reload() {
  // The row listens to clicks only, so showing the value again writes nothing back.
  m_switch->setChecked(m_isOn.value());
}
