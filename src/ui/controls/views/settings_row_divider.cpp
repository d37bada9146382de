#include "ui/controls/views/settings_row_divider.h"

#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QPainter>

SettingsRowDivider::SettingsRowDivider(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(1);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsRowDivider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor separator = ThemeSystemColors::separator(ThemeEnvironment::colorScheme(this));
  QColor over = separator;
  over.setAlphaF(separator.alphaF() * 0.45f);
  const QRect line(kLeadingInset, 0, width() - kLeadingInset, 1);
  p.fillRect(line, separator);
  p.fillRect(line, over);
}
