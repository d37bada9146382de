#include "settings/store/settings_value_rules.h"

#include <QRegularExpression>

namespace SettingRules {

QString caseOrFirst(const QString& text, std::initializer_list<const char*> cases) {
  for (const char* c : cases)
    if (text == QLatin1String(c)) return text;
  return QString::fromLatin1(*cases.begin());
}

QString colorText(const QColor& color) {
  const QColor rgb = color.toRgb();
  return QStringLiteral("#%1%2%3%4")
      .arg(rgb.red(), 2, 16, QLatin1Char('0'))
      .arg(rgb.green(), 2, 16, QLatin1Char('0'))
      .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
      .arg(rgb.alpha(), 2, 16, QLatin1Char('0'))
      .toUpper();
}

std::optional<QColor> colorFromText(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^#([0-9A-Fa-f]{6})([0-9A-Fa-f]{2})?$"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const uint rgb = match.captured(1).toUInt(nullptr, 16);
  const int alpha = match.captured(2).isEmpty() ? 255 : match.captured(2).toInt(nullptr, 16);
  return QColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff), alpha);
}

}  // namespace SettingRules
