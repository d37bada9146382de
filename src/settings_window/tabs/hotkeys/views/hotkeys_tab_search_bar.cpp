#include "settings_window/tabs/hotkeys/views/hotkeys_tab_search_bar.h"

#include "ui/controls/views/settings_text.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

HotkeysTabSearchBar::HotkeysTabSearchBar(const QColor& fieldAccent, QWidget* parent)
    : QWidget(parent), m_accent(fieldAccent) {
  setObjectName(QStringLiteral("hotkeysTabSearchBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 9, 12, 9);
  row->setSpacing(8);
  auto* glass = new SettingsSymbol(QStringLiteral("magnifyingglass"), 16, [](const QWidget* self) {
    return SettingsSymbol::Look{13, ThemeSystemColors::secondary(ThemeEnvironment::colorScheme(self))};
  });
  glass->setAccessibleName(QString());
  row->addWidget(glass, 0, Qt::AlignVCenter);
  m_field = new QLineEdit;
  m_field->setObjectName(QStringLiteral("hotkeysSearchField"));
  m_field->setFrame(false);
  m_field->setPlaceholderText(QStringLiteral("Search shortcuts…"));
  m_field->setAccessibleName(QStringLiteral("Search keyboard shortcuts"));
  showSurfaceThrough(m_field);
  row->addWidget(m_field, 1);
  m_clear = new QToolButton;
  m_clear->setObjectName(QStringLiteral("hotkeysSearchClear"));
  m_clear->setAutoRaise(true);
  m_clear->setText(QStringLiteral("✕"));
  m_clear->setAccessibleName(QStringLiteral("Clear search"));
  m_clear->setVisible(false);
  row->addWidget(m_clear, 0, Qt::AlignVCenter);
  connect(m_clear, &QToolButton::clicked, m_field, &QLineEdit::clear);
  connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_clear->setVisible(!text.isEmpty());
    emit queryChanged(text);
  });
}

QString HotkeysTabSearchBar::query() const { return m_field->text(); }

void HotkeysTabSearchBar::setQuery(const QString& query) { m_field->setText(query); }

void HotkeysTabSearchBar::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
  QColor fill = ThemeSystemColors::primary(ThemeEnvironment::colorScheme(this));
  fill.setAlphaF(0.04f);
  p.fillPath(shape, fill);
  QColor stroke = m_accent;
  stroke.setAlphaF(0.22f);
  p.strokePath(shape, QPen(stroke, 0.5));
}
