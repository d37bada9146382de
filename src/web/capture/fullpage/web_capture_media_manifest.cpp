#include "web/capture/fullpage/web_capture_media_manifest.h"

#include "web/capture/fullpage/web_capture_capture_preparation.h"
#include "web/capture/fullpage/web_capture_page_script.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>

namespace {

// Numbers read leniently: a numeric value gives its value, anything else 0 (a numeric text too).
double manifestNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Float:
      return value.toDouble();
    default:
      return 0;
  }
}

bool manifestFlag(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  return manifestNumber(value) != 0;
}

}  // namespace

QString WebCaptureMediaEntry::rawValue(Kind kind) {
  switch (kind) {
    case Kind::image: return QStringLiteral("img");
    case Kind::video: return QStringLiteral("video");
    case Kind::canvas: return QStringLiteral("canvas");
    case Kind::backgroundImage: return QStringLiteral("bg-image");
  }
  return {};
}

std::optional<WebCaptureMediaEntry::Kind> WebCaptureMediaEntry::kindFromRawValue(const QString& raw) {
  for (Kind kind : {Kind::image, Kind::video, Kind::canvas, Kind::backgroundImage})
    if (rawValue(kind) == raw) return kind;
  return std::nullopt;
}

namespace WebCaptureMediaManifest {

QString sharedFunctions() { return WebCapturePageScript::resource(QStringLiteral("media_functions.js")); }

QString manifestScript() {
  // The same text for the whole run.
  static const QString script = QStringLiteral("(function() {\n  ") + sharedFunctions() +
                                QStringLiteral("\n  var minBgSize = ") + QStringLiteral("40") +
                                WebCapturePageScript::resource(QStringLiteral("media_manifest_body.js"));
  return script;
}

QString pendingIDsScript(const QStringList& ids) {
  return QStringLiteral("(function(){ var ids = ") + WebCaptureCapturePreparation::encodeJSONStringArray(ids) +
         QStringLiteral("; ") + sharedFunctions() +
         QStringLiteral(" return ids.filter(function(id){ return !quilloraIsMediaLoaded(id); }); })()");
}

QString nudgeScript(const QStringList& ids) {
  return QStringLiteral("(function() {\n  var ids = ") + WebCaptureCapturePreparation::encodeJSONStringArray(ids) +
         WebCapturePageScript::resource(QStringLiteral("media_nudge_body.js"));
}

WebCaptureStep<QList<WebCaptureMediaEntry>> parseManifest(const QVariant& reply) {
  if (reply.typeId() != QMetaType::QVariantList) {
    return WebCaptureError::javascriptEvaluationFailed(QStringLiteral("media manifest scan returned unexpected payload"));
  }
  QList<WebCaptureMediaEntry> entries;
  for (const QVariant& item : reply.toList()) {
    if (item.typeId() != QMetaType::QVariantMap) continue;
    const QVariantMap map = item.toMap();
    const QVariant id = map.value(QStringLiteral("id"));
    const QVariant kindText = map.value(QStringLiteral("kind"));
    if (id.typeId() != QMetaType::QString || kindText.typeId() != QMetaType::QString) continue;
    const std::optional<WebCaptureMediaEntry::Kind> kind = WebCaptureMediaEntry::kindFromRawValue(kindText.toString());
    if (!kind) continue;
    WebCaptureMediaEntry entry;
    entry.id = id.toString();
    entry.kind = *kind;
    entry.rect = QRectF(manifestNumber(map.value(QStringLiteral("x"))), manifestNumber(map.value(QStringLiteral("y"))),
                        manifestNumber(map.value(QStringLiteral("width"))),
                        manifestNumber(map.value(QStringLiteral("height"))));
    entry.isLoaded = manifestFlag(map.value(QStringLiteral("isLoaded")));
    entries.append(entry);
  }
  return entries;
}

QSet<QString> parsePendingIDs(const QVariant& reply) {
  QSet<QString> ids;
  if (reply.typeId() != QMetaType::QVariantList) return ids;
  const QVariantList list = reply.toList();
  for (const QVariant& item : list) {
    if (item.typeId() != QMetaType::QString) return {};
    ids.insert(item.toString());
  }
  return ids;
}

int unloadedCount(const QList<WebCaptureMediaEntry>& entries) {
  return int(std::count_if(entries.begin(), entries.end(), [](const WebCaptureMediaEntry& e) { return !e.isLoaded; }));
}

QList<WebCaptureMediaEntry> entriesBetween(const QList<WebCaptureMediaEntry>& entries, double top, double bottom) {
  QList<WebCaptureMediaEntry> kept;
  for (const WebCaptureMediaEntry& entry : entries) {
    // Both edges strict: a box ending exactly at the top, or starting exactly at the bottom, lies outside.
    if (entry.rect.top() + entry.rect.height() > top && entry.rect.top() < bottom) kept.append(entry);
  }
  return kept;
}

QString idListText(const QSet<QString>& ids) {
  QStringList sorted(ids.begin(), ids.end());
  std::sort(sorted.begin(), sorted.end());
  QStringList quoted;
  for (const QString& id : sorted) quoted << QLatin1Char('"') + id + QLatin1Char('"');
  return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace WebCaptureMediaManifest
