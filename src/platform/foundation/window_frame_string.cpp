#include "platform/foundation/window_frame_string.h"

#include <QRegularExpression>
#include <cmath>

namespace {
QString number(double v) { return QString::number(v, 'g', 15); }
}  // namespace

namespace WindowFrameString {

QString encode(const QRectF& frame) {
  return QStringLiteral("{{%1, %2}, {%3, %4}}")
      .arg(number(frame.x()), number(frame.y()), number(frame.width()), number(frame.height()));
}

std::optional<QRectF> decode(const QString& text) {
  static const QRegularExpression re(QStringLiteral(
      "^\\s*\\{\\s*\\{\\s*([-+0-9.eE]+)\\s*,\\s*([-+0-9.eE]+)\\s*\\}\\s*,\\s*\\{\\s*([-+0-9.eE]+)\\s*,\\s*([-+0-9.eE]+)\\s*\\}\\s*\\}\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = m.captured(i + 1).toDouble(&ok);
    if (!ok || !std::isfinite(v[i])) return std::nullopt;
  }
  if (v[2] < 0 || v[3] < 0) return std::nullopt;
  return QRectF(v[0], v[1], v[2], v[3]);
}

}  // namespace WindowFrameString
