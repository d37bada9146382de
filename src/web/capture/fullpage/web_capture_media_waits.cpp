// The media manifest and the waits that keep a tile from being taken while the page still
// loads: the network monitor with its quiet gate, the capture pins put back after a scroll, and
// the media-load wait of one viewport.

#include "web/capture/web_capture_snapshot_service.h"

#include "platform/foundation/log.h"
#include "web/capture/fullpage/web_capture_capture_preparation.h"
#include "web/capture/fullpage/web_capture_page_script.h"

#include <QWebEngineView>
#include <cmath>

namespace {

constexpr qint64 kNetworkQuietBudgetMs = 2000;
constexpr double kNetworkIdleMs = 500;
constexpr qint64 kMediaBudgetMs = 3000;
constexpr int kWaitPollMs = 100;

void mediaWaitLog(bool enabled, const QString& text) {
  if (enabled) qlog(QStringLiteral("Quillora WebCapture: ") + text);
}

// Milliseconds truncated toward zero; a reading that is no finite number is written as such.
QString idleText(double ms) {
  if (!std::isfinite(ms)) return QStringLiteral("nan");
  return QString::number(qint64(std::trunc(ms)));
}

}  // namespace

WebCaptureTask<QList<WebCaptureMediaEntry>> WebCaptureSnapshotService::scanMediaManifest(QWebEngineView* view) {
  const WebCaptureStep<QVariant> reply =
      co_await WebCapturePageScript::evaluate(view, WebCaptureMediaManifest::manifestScript());
  if (!reply.ok()) co_return reply.failure();
  co_return WebCaptureMediaManifest::parseManifest(reply.value());
}

WebCaptureTask<QSet<QString>> WebCaptureSnapshotService::pendingMediaIDs(QStringList ids, QWebEngineView* view) {
  if (ids.isEmpty()) co_return QSet<QString>();
  const WebCaptureStep<QVariant> reply =
      co_await WebCapturePageScript::evaluate(view, WebCaptureMediaManifest::pendingIDsScript(ids));
  if (!reply.ok()) co_return reply.failure();
  co_return WebCaptureMediaManifest::parsePendingIDs(reply.value());
}

WebCaptureTask<WebCaptureDone> WebCaptureSnapshotService::nudgeMutedVideos(QStringList ids, QWebEngineView* view) {
  if (ids.isEmpty()) co_return WebCaptureDone{};
  const WebCaptureStep<QVariant> reply =
      co_await WebCapturePageScript::evaluate(view, WebCaptureMediaManifest::nudgeScript(ids));
  if (!reply.ok()) co_return reply.failure();
  co_return WebCaptureDone{};
}

int WebCaptureSnapshotService::unloadedMediaCount(const QList<WebCaptureMediaEntry>& entries) {
  return WebCaptureMediaManifest::unloadedCount(entries);
}

QList<WebCaptureMediaEntry> WebCaptureSnapshotService::mediaEntries(const QList<WebCaptureMediaEntry>& entries,
                                                                    double from, double to) {
  return WebCaptureMediaManifest::entriesBetween(entries, from, to);
}

QString WebCaptureSnapshotService::networkMonitorScript() {
  return WebCapturePageScript::resource(QStringLiteral("network_monitor.js"));
}

WebCaptureTask<WebCaptureDone> WebCaptureSnapshotService::waitForNetworkQuiet(QWebEngineView* view, bool diagnostics,
                                                                              WebCaptureCancellationToken cancel) {
  QPointer<QWebEngineView> guard(view);
  const qint64 deadline = m_scheduler.monotonicMs() + kNetworkQuietBudgetMs;
  for (;;) {
    const WebCaptureStep<std::optional<WebCaptureNetworkActivitySnapshot>> reading =
        co_await WebCaptureCapturePreparation::networkActivitySnapshot(guard);
    if (!reading.ok()) co_return reading.failure();
    if (!reading.value()) {
      mediaWaitLog(diagnostics, QStringLiteral("net-quiet monitor missing; skipping gate"));
      co_return WebCaptureDone{};
    }
    const WebCaptureNetworkActivitySnapshot activity = *reading.value();
    // The quiet test comes first: a quiet reading taken after the deadline still counts.
    if (activity.inFlight == 0 && std::isfinite(activity.msSinceLastActivity) &&
        activity.msSinceLastActivity >= kNetworkIdleMs) {
      mediaWaitLog(diagnostics, QStringLiteral("net-quiet reached idleMs=") + idleText(activity.msSinceLastActivity));
      co_return WebCaptureDone{};
    }
    if (m_scheduler.monotonicMs() >= deadline) {
      mediaWaitLog(diagnostics, QStringLiteral("net-quiet budget exhausted inFlight=%1 idleMs=%2")
                                    .arg(activity.inFlight)
                                    .arg(idleText(activity.msSinceLastActivity)));
      co_return WebCaptureDone{};
    }
    co_await WebCaptureAwait::pause(m_scheduler, kWaitPollMs);
    if (cancel.isCancelled()) co_return WebCaptureCancelled{};
  }
}

WebCaptureTask<WebCaptureDone> WebCaptureSnapshotService::reassertCapturePins(QWebEngineView* view) {
  static const QString script = WebCapturePageScript::resource(QStringLiteral("reassert_pins.js"));
  const WebCaptureStep<QVariant> reply = co_await WebCapturePageScript::evaluate(view, script);
  if (!reply.ok()) co_return reply.failure();
  co_return WebCaptureDone{};
}

WebCaptureTask<QSet<QString>> WebCaptureSnapshotService::waitForPendingMedia(QList<WebCaptureMediaEntry> entries,
                                                                            QWebEngineView* view, bool diagnostics,
                                                                            QString label,
                                                                            WebCaptureCancellationToken cancel) {
  QPointer<QWebEngineView> guard(view);
  QStringList ids;
  for (const WebCaptureMediaEntry& entry : entries)
    if (entry.kind != WebCaptureMediaEntry::Kind::canvas) ids << entry.id;
  if (ids.isEmpty()) co_return QSet<QString>();
  const qint64 deadline = m_scheduler.monotonicMs() + kMediaBudgetMs;
  bool nudged = false;
  for (;;) {
    const WebCaptureStep<QSet<QString>> pending = co_await pendingMediaIDs(ids, guard);
    if (!pending.ok()) co_return pending.failure();
    if (pending.value().isEmpty()) co_return QSet<QString>();
    if (m_scheduler.monotonicMs() >= deadline) {
      mediaWaitLog(diagnostics, QStringLiteral("manifest[%1] budget exhausted pendingIDs=%2")
                                    .arg(label, WebCaptureMediaManifest::idListText(pending.value())));
      co_return pending.value();
    }
    if (!nudged) {
      nudged = true;
      QStringList videos;
      for (const WebCaptureMediaEntry& entry : entries) {
        if (entry.kind == WebCaptureMediaEntry::Kind::video && pending.value().contains(entry.id)) videos << entry.id;
      }
      if (!videos.isEmpty()) {
        const WebCaptureVoidStep nudge = co_await nudgeMutedVideos(videos, guard);
        if (!nudge.ok()) co_return nudge.failure();
        const QSet<QString> nudgedIDs(videos.begin(), videos.end());
        mediaWaitLog(diagnostics, QStringLiteral("manifest[%1] nudged videos=%2")
                                      .arg(label, WebCaptureMediaManifest::idListText(nudgedIDs)));
      }
    }
    co_await WebCaptureAwait::pause(m_scheduler, kWaitPollMs);
    if (cancel.isCancelled()) co_return WebCaptureCancelled{};
  }
}
