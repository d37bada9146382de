#pragma once

#include "web/capture/fullpage/web_capture_step.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// One media element of the page as the manifest scan saw it: its stable id (the page attribute
// "data-quillora-media-id"), what it is, its box in document points and whether it had loaded.
struct WebCaptureMediaEntry {
  enum class Kind { image, video, canvas, backgroundImage };

  QString id;
  Kind kind = Kind::image;
  QRectF rect;
  bool isLoaded = false;

  bool operator==(const WebCaptureMediaEntry&) const = default;

  // "img", "video", "canvas", "bg-image".
  static QString rawValue(Kind kind);
  static std::optional<Kind> kindFromRawValue(const QString& raw);
};

// The texts of the three media scripts and the reading of their replies; the snapshot service
// evaluates them.
namespace WebCaptureMediaManifest {

QString sharedFunctions();
QString manifestScript();
QString pendingIDsScript(const QStringList& ids);
QString nudgeScript(const QStringList& ids);

// An array of objects, else javascriptEvaluationFailed "media manifest scan returned unexpected
// payload"; unusable items are skipped.
WebCaptureStep<QList<WebCaptureMediaEntry>> parseManifest(const QVariant& reply);
// An array of texts gives their set; anything else counts as nothing pending.
QSet<QString> parsePendingIDs(const QVariant& reply);

int unloadedCount(const QList<WebCaptureMediaEntry>& entries);
// The entries whose box meets the open vertical range (top, bottom), in their order.
QList<WebCaptureMediaEntry> entriesBetween(const QList<WebCaptureMediaEntry>& entries, double top, double bottom);
// `["a", "b"]`: sorted ascending, double-quoted, for the diagnostic lines.
QString idListText(const QSet<QString>& ids);

}  // namespace WebCaptureMediaManifest
