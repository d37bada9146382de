#include "ui/theme/quillora_ui_theme.h"

#include <QHash>

QColor colorFromHex(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && !text.at(begin).isLetterOrNumber()) ++begin;
  while (end > begin && !text.at(end - 1).isLetterOrNumber()) --end;
  // As a hexadecimal scanner reads it: an optional "0x", then the longest run of hexadecimal
  // digits; no digit at all leaves 0.
  if (end - begin > 2 && text.at(begin) == u'0' && (text.at(begin + 1) == u'x' || text.at(begin + 1) == u'X'))
    begin += 2;
  quint64 value = 0;
  for (qsizetype i = begin; i < end; ++i) {
    const char16_t c = text.at(i).unicode();
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit < 0) break;
    value = (value << 4) | quint64(digit);
  }
  return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

const QList<QuilloraUIThemeShadowLayer>& emptyShadowLayers() {
  static const QList<QuilloraUIThemeShadowLayer> none;
  return none;
}

size_t qHash(QuilloraUIThemeChromeProfile profile, size_t seed) noexcept {
  return qHash(QuilloraUIThemes::rawValue(profile), seed);
}

namespace QuilloraUIThemes {

std::optional<QuilloraUIThemeChromeProfile> chromeProfileFromRawValue(const QString& raw) {
  for (int i = 0; i <= int(QuilloraUIThemeChromeProfile::highContrast); ++i) {
    const auto profile = QuilloraUIThemeChromeProfile(i);
    if (rawValue(profile) == raw) return profile;
  }
  return std::nullopt;
}

}  // namespace QuilloraUIThemes
