#include "history/history_file_codec.h"

#include "platform/foundation/iso8601.h"
#include "platform/foundation/uuid.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <cmath>

namespace {

QDateTime dateFromReferenceSeconds(double seconds) {
  const double unixMs = (double(HistoryFileCodec::kReferenceDateUnixSeconds) + seconds) * 1000.0;
  return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(unixMs)), Qt::UTC);
}

double referenceSecondsOf(const QDateTime& date) {
  return double(date.toMSecsSinceEpoch()) / 1000.0 - double(HistoryFileCodec::kReferenceDateUnixSeconds);
}

// Decodes one record; an empty `error` on success. Every key but "bookmarkData" must be there
// with its type; unknown keys are ignored.
HistoryFileRecord decodeRecord(const QJsonValue& value, HistoryFileCodec::Typing typing, QString* error) {
  HistoryFileRecord event;
  if (!value.isObject()) {
    *error = QStringLiteral("the record is not an object");
    return event;
  }
  const QJsonObject o = value.toObject();
  auto stringField = [&](const char* key, QString* out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) {
      if (error->isEmpty())
        *error = QStringLiteral("“%1” is %2").arg(QLatin1String(key), v.isUndefined() ? QStringLiteral("missing")
                                                                                          : QStringLiteral("not a string"));
      return false;
    }
    *out = v.toString();
    return true;
  };
  QString id, type;
  if (stringField("id", &id)) {
    const QUuid uuid = QUuid::fromString(id);
    if (id.size() != 36 || uuid.isNull()) *error = QStringLiteral("“id” is not a UUID");
    else event.id = uuid.toString(QUuid::WithoutBraces).toUpper();
  }
  if (typing == HistoryFileCodec::Typing::typed && stringField("type", &type)) {
    if (type == QLatin1String("screenshot")) event.type = HistoryRecordType::screenshot;
    else if (type == QLatin1String("recording")) event.type = HistoryRecordType::recording;
    else if (error->isEmpty()) *error = QStringLiteral("“type” is not “screenshot” or “recording”");
  }
  stringField("fileName", &event.fileName);
  stringField("saveLocation", &event.saveLocation);
  const QJsonValue date = o.value(QLatin1String("date"));
  if (date.isDouble()) {
    event.date = dateFromReferenceSeconds(date.toDouble());
  } else if (date.isString() && Iso8601::parse(date.toString())) {
    event.date = *Iso8601::parse(date.toString());  // written by the first builds
  } else if (error->isEmpty()) {
    *error = date.isUndefined() ? QStringLiteral("“date” is missing") : QStringLiteral("“date” is not a date");
  }
  const QJsonValue size = o.value(QLatin1String("fileSize"));
  const double sizeValue = size.toDouble(std::nan(""));
  if (size.isDouble() && std::isfinite(sizeValue) && std::floor(sizeValue) == sizeValue &&
      std::fabs(sizeValue) <= 9.2e18) {
    event.fileSize = size.toInteger(qint64(sizeValue));
  } else if (error->isEmpty()) {
    *error = size.isUndefined() ? QStringLiteral("“fileSize” is missing") : QStringLiteral("“fileSize” is not an integer");
  }
  const QJsonValue bookmark = o.value(QLatin1String("bookmarkData"));
  if (bookmark.isString()) {
    const auto decoded = QByteArray::fromBase64Encoding(bookmark.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) event.bookmarkData = *decoded;
    else if (error->isEmpty()) *error = QStringLiteral("“bookmarkData” is not Base64");
  } else if (!bookmark.isUndefined() && !bookmark.isNull() && error->isEmpty()) {
    *error = QStringLiteral("“bookmarkData” is not a string");
  }
  event.incomplete = o.value(QLatin1String("incomplete")).toBool(false);
  return event;
}

// The complete top-level elements of a JSON array that breaks off or is damaged further on (a
// crash or a full disk in the middle of a write by another program): each element from its
// opening bracket to the matching closing one, strings and their escapes skipped. Stops at the
// first element that does not end.
QList<QByteArray> completeArrayElements(const QByteArray& bytes) {
  QList<QByteArray> elements;
  qsizetype at = 0;
  const qsizetype size = bytes.size();
  const auto skipSpace = [&] {
    while (at < size && (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\r' || bytes[at] == '\t')) ++at;
  };
  skipSpace();
  if (at >= size || bytes[at] != '[') return elements;
  ++at;
  for (;;) {
    skipSpace();
    while (at < size && bytes[at] == ',') {
      ++at;
      skipSpace();
    }
    if (at >= size || bytes[at] == ']') return elements;
    if (bytes[at] != '{' && bytes[at] != '[') return elements;  // records are objects
    const qsizetype start = at;
    int depth = 0;
    bool inString = false;
    for (; at < size; ++at) {
      const char c = bytes[at];
      if (inString) {
        if (c == '\\') ++at;
        else if (c == '"') inString = false;
        continue;
      }
      if (c == '"') inString = true;
      else if (c == '{' || c == '[') ++depth;
      else if ((c == '}' || c == ']') && --depth == 0) break;
    }
    if (at >= size) return elements;  // broke off inside this element
    ++at;
    elements.append(bytes.mid(start, at - start));
  }
}

}  // namespace

namespace HistoryFileCodec {

QByteArray encode(const QList<HistoryFileRecord>& events, Typing typing) {
  QJsonArray array;
  for (const HistoryFileRecord& event : events) {
    QJsonObject o;
    o[QStringLiteral("id")] = event.id;
    if (typing == Typing::typed)
      o[QStringLiteral("type")] = event.type == HistoryRecordType::recording ? QStringLiteral("recording")
                                                                               : QStringLiteral("screenshot");
    o[QStringLiteral("fileName")] = event.fileName;
    o[QStringLiteral("saveLocation")] = event.saveLocation;
    o[QStringLiteral("date")] = referenceSecondsOf(event.date);
    o[QStringLiteral("fileSize")] = event.fileSize;
    if (!event.bookmarkData.isEmpty())
      o[QStringLiteral("bookmarkData")] = QString::fromLatin1(event.bookmarkData.toBase64());
    if (event.incomplete) o[QStringLiteral("incomplete")] = true;
    array.append(o);
  }
  // The file's established form escapes "/"; outside strings compact JSON has no "/" at all.
  QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
  bytes.replace("/", "\\/");
  return bytes;
}

Decoded decode(const QByteArray& bytes, Typing typing) {
  Decoded result;
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    result.errors.append(QStringLiteral("the file is not valid JSON (%1 at offset %2)")
                             .arg(parseError.errorString())
                             .arg(parseError.offset));
    // Every record that is whole before the damage is kept.
    const QList<QByteArray> elements = completeArrayElements(bytes);
    for (qsizetype i = 0; i < elements.size(); ++i) {
      QString error;
      const QJsonDocument element = QJsonDocument::fromJson(elements.at(i));
      const HistoryFileRecord event =
          decodeRecord(element.isObject() ? QJsonValue(element.object()) : QJsonValue(), typing, &error);
      if (error.isEmpty()) result.events.append(event);
      else result.errors.append(QStringLiteral("damaged record %1: %2").arg(i + 1).arg(error));
    }
    result.salvaged = true;
    return result;
  }
  if (!document.isArray()) {
    result.errors.append(QStringLiteral("the file does not hold a list of records"));
    return result;
  }
  const QJsonArray array = document.array();
  for (qsizetype i = 0; i < array.size(); ++i) {
    QString error;
    const HistoryFileRecord event = decodeRecord(array.at(i), typing, &error);
    if (error.isEmpty()) result.events.append(event);
    else result.errors.append(QStringLiteral("record %1 of %2: %3").arg(i + 1).arg(array.size()).arg(error));
  }
  return result;
}

}  // namespace HistoryFileCodec
