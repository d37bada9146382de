#include "markup/custom_crop_ratio.h"

#include "platform/foundation/user_defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// A JSON number that is a whole number a 64-bit integer can hold.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const QVariant raw = value.toVariant();
  if (raw.typeId() == QMetaType::LongLong) return raw.toLongLong();
  const double d = value.toDouble();
  if (!std::isfinite(d) || std::trunc(d) != d || std::abs(d) >= 9.2e18) return std::nullopt;
  return qint64(d);
}

}  // namespace

std::optional<CustomCropRatioList> CustomCropRatioList::fromStoredText(const QByteArray& utf8) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
  CustomCropRatioList list;
  for (const QJsonValue& entry : document.array()) {
    if (!entry.isObject()) return std::nullopt;
    const QJsonObject object = entry.toObject();
    const std::optional<qint64> width = wholeNumber(object.value(QStringLiteral("width")));
    const std::optional<qint64> height = wholeNumber(object.value(QStringLiteral("height")));
    if (!width || !height) return std::nullopt;
    list.items.append({*width, *height});
  }
  return list;
}

QString CustomCropRatioList::storedText() const {
  // Written by hand to keep the member order people expect: width first.
  QString text = QStringLiteral("[");
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (i) text += ',';
    text += QStringLiteral("{\"width\":%1,\"height\":%2}").arg(items[i].width).arg(items[i].height);
  }
  return text + ']';
}

CustomCropRatioList CustomCropRatioList::load(const UserDefaults& defaults) {
  const std::optional<QString> text = defaults.stringValue(kKey);
  if (!text) return {};
  return fromStoredText(text->toUtf8()).value_or(CustomCropRatioList{});
}

void CustomCropRatioList::save(UserDefaults& defaults) const { defaults.set(kKey, storedText()); }
