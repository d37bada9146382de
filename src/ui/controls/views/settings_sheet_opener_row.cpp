#include "ui/controls/views/settings_sheet_opener_row.h"

#include "ui/controls/views/settings_text.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

SettingsSheetOpenerRow::SettingsSheetOpenerRow(const QString& title, const QString& subtitle,
                                               const QString& systemImage, const QColor& accentColor,
                                               std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_action(std::move(action)) {
  setObjectName(QStringLiteral("settingsSheetOpenerRow"));
  setText(title);
  setAccessibleName(title);
  setAccessibleDescription(subtitle);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(12);
  auto* symbol = new SettingsSymbol(systemImage, 28, [accentColor](const QWidget*) {
    return SettingsSymbol::Look{13, accentColor};
  }, this);
  row->addWidget(symbol, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  m_title = new SettingsText(title, SettingsTextStyle::body, QFont::DemiBold, SettingsText::Tone::primary, this);
  m_subtitle = new SettingsText(subtitle, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary, this);
  m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(m_title);
  column->addWidget(m_subtitle);
  row->addLayout(column, 1);
  row->addSpacing(8);
  m_chevron = new SettingsSymbol(QStringLiteral("chevron.right"), 12, [](const QWidget* self) {
    QColor c = ThemeSystemColors::primary(ThemeEnvironment::colorScheme(self));
    c.setAlphaF(0.26f);
    return SettingsSymbol::Look{10, c};
  }, this);
  row->addWidget(m_chevron, 0, Qt::AlignVCenter);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_action) m_action();
  });
}

void SettingsSheetOpenerRow::setSubtitle(const QString& subtitle) {
  m_subtitle->setText(subtitle);
  setAccessibleDescription(subtitle);
  updateGeometry();
}

QSize SettingsSheetOpenerRow::sizeHint() const { return layout()->sizeHint(); }
QSize SettingsSheetOpenerRow::minimumSizeHint() const { return layout()->minimumSize(); }
int SettingsSheetOpenerRow::heightForWidth(int width) const { return layout()->heightForWidth(width); }

void SettingsSheetOpenerRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor primary = ThemeSystemColors::primary(ThemeEnvironment::colorScheme(this));
  QColor fill = primary, rim = primary;
  fill.setAlphaF(0.04f);
  rim.setAlphaF(0.08f);
  const QRectF card = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  const QPainterPath shape = ThemePaint::roundedRect(card, 10);
  ThemePaint::fill(p, shape, fill);
  ThemePaint::stroke(p, shape, rim, 0.5);
}
