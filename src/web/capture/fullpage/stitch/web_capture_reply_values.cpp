#include "web/capture/fullpage/stitch/web_capture_reply_values.h"

#include <QLocale>
#include <cmath>

double webCaptureReplyNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
      const double number = value.toDouble();
      return std::isfinite(number) ? number : 0;
    }
    default:
      return 0;
  }
}

QString webCaptureDecimalText(double value) {
  QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
  if (std::isfinite(value) && !text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}
