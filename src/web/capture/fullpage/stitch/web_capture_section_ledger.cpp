#include "web/capture/fullpage/stitch/web_capture_section_ledger.h"

#include "web/capture/fullpage/stitch/web_capture_pixel_math.h"
#include "web/capture/fullpage/stitch/web_capture_reply_values.h"

#include <QHash>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace {

QString textOf(const QVariantMap& map, const QString& key) {
  const QVariant value = map.value(key);
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

double median(QList<double> values) {
  std::sort(values.begin(), values.end());
  const qsizetype n = values.size();
  if (n == 0) return 0;
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct LedgerSighting {
  qint64 ledgerIdentity = 0;
  double scrollY = 0;
  WebCaptureSectionSample sample;
};

}  // namespace

namespace WebCaptureSectionLedgerStitch {

std::optional<WebCaptureTileSectionLedger> ledgerFromReply(qint64 tileIndex, const QVariant& reply) {
  if (reply.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = reply.toMap();
  const QVariant sections = map.value(QStringLiteral("sections"));
  if (sections.typeId() != QMetaType::QVariantList) return std::nullopt;
  const QVariantList items = sections.toList();
  for (const QVariant& item : items)
    if (item.typeId() != QMetaType::QVariantMap) return std::nullopt;
  WebCaptureTileSectionLedger ledger;
  ledger.tileIndex = tileIndex;
  ledger.scrollY = webCaptureReplyNumber(map.value(QStringLiteral("scrollY")));
  for (qsizetype i = 0; i < std::min<qsizetype>(items.size(), kMaxBlocks); ++i) {
    const QVariantMap item = items[i].toMap();
    WebCaptureSectionSample sample;
    sample.id = textOf(item, QStringLiteral("id"));
    if (sample.id.isEmpty()) continue;
    sample.tag = textOf(item, QStringLiteral("tag")).toLower();
    if (sample.tag.isEmpty()) continue;
    const double width = webCaptureReplyNumber(item.value(QStringLiteral("width")));
    const double height = webCaptureReplyNumber(item.value(QStringLiteral("height")));
    if (!(width >= 8) || !(height >= 8)) continue;
    const QString positioning = item.contains(QStringLiteral("positioning"))
                                    ? textOf(item, QStringLiteral("positioning")).toLower()
                                    : QStringLiteral("flow");
    sample.positioning = positioning == QLatin1String("fixed") || positioning == QLatin1String("sticky")
                             ? positioning
                             : QStringLiteral("flow");
    sample.documentRect = QRectF(webCaptureReplyNumber(item.value(QStringLiteral("x"))),
                                 webCaptureReplyNumber(item.value(QStringLiteral("y"))), width, height);
    sample.viewportTop = webCaptureReplyNumber(item.value(QStringLiteral("viewportTop")));
    ledger.sections.append(sample);
  }
  return ledger;
}

Crops crops(const QList<WebCaptureTileSectionLedger>& unsortedLedgers, const QList<WebCaptureTileMetadata>& tiles,
            double scale, double V) {
  Crops result;
  QHash<qint64, WebCaptureTileMetadata> tilesByIndex;
  QList<qint64> tileOrder;
  for (const WebCaptureTileMetadata& tile : tiles) {
    if (tilesByIndex.contains(tile.index)) continue;
    tilesByIndex.insert(tile.index, tile);
    tileOrder.append(tile.index);
  }
  QList<WebCaptureTileSectionLedger> ledgers;
  for (const WebCaptureTileSectionLedger& ledger : unsortedLedgers)
    if (tilesByIndex.contains(ledger.tileIndex) && std::isfinite(ledger.scrollY)) ledgers.append(ledger);
  std::stable_sort(ledgers.begin(), ledgers.end(), [](const auto& a, const auto& b) {
    return a.scrollY != b.scrollY ? a.scrollY < b.scrollY : a.tileIndex < b.tileIndex;
  });

  QHash<QString, QList<LedgerSighting>> groups;
  QList<QString> groupOrder;
  for (qsizetype identity = 0; identity < ledgers.size(); ++identity) {
    for (const WebCaptureSectionSample& sample : ledgers[identity].sections) {
      if (!std::isfinite(sample.viewportTop) || !std::isfinite(sample.documentRect.height())) continue;
      if (!groups.contains(sample.id)) groupOrder.append(sample.id);
      groups[sample.id].append({identity, ledgers[identity].scrollY, sample});
    }
  }

  const double minTravel = std::max(0.25 * V, 24.0);
  // A crop takes whole rows: a band that leaves most of the row to the page (a side column) is
  // no header, and cutting its rows would cut the page beside it.
  const double viewportWidth =
      tiles.isEmpty() || !(scale > 0) ? 0 : double(tiles.first().imagePixelSize.width) / scale;
  std::optional<double> headerHeight, footerHeight;
  for (const QString& id : std::as_const(groupOrder)) {
    const QList<LedgerSighting>& sightings = groups[id];
    QSet<qint64> seenIn;
    QList<double> tops, heights, bottoms, widths;
    bool chrome = true;
    for (const LedgerSighting& s : sightings) {
      seenIn.insert(s.ledgerIdentity);
      chrome = chrome && s.sample.positioning != QLatin1String("flow");
      tops << s.sample.viewportTop;
      heights << s.sample.documentRect.height();
      widths << s.sample.documentRect.width();
      bottoms << s.sample.viewportTop + s.sample.documentRect.height();
    }
    if (seenIn.size() < 2 || !chrome) continue;
    if (*std::max_element(tops.begin(), tops.end()) - *std::min_element(tops.begin(), tops.end()) > 2) continue;
    if (sightings.last().scrollY - sightings.first().scrollY < minTravel) continue;
    if (median(widths) < 0.5 * viewportWidth) continue;
    const ChromeBand band{median(tops), median(heights), median(bottoms)};
    const bool sized = band.medianHeight > 0 && band.medianHeight <= 0.4 * V;
    if (sized && std::fabs(band.medianViewportTop) <= 8)
      headerHeight = std::max(headerHeight.value_or(0), band.medianHeight);
    if (sized && std::fabs(band.medianBottom - V) <= 8)
      footerHeight = std::max(footerHeight.value_or(0), band.medianHeight);
  }

  // Tiles in page order: by their ledger's scroll offset, else their own.
  QHash<qint64, double> ledgerScroll;
  for (const WebCaptureTileSectionLedger& ledger : std::as_const(ledgers))
    if (!ledgerScroll.contains(ledger.tileIndex)) ledgerScroll.insert(ledger.tileIndex, ledger.scrollY);
  std::stable_sort(tileOrder.begin(), tileOrder.end(), [&](qint64 a, qint64 b) {
    const double ya = ledgerScroll.value(a, tilesByIndex[a].actualScrollY);
    const double yb = ledgerScroll.value(b, tilesByIndex[b].actualScrollY);
    return ya != yb ? ya < yb : a < b;
  });
  if (tileOrder.size() < 2) return result;
  if (headerHeight) {
    const qint64 h = webCaptureNear(*headerHeight * scale);
    for (qsizetype i = 1; i < tileOrder.size(); ++i) {
      const qint64 H = tilesByIndex[tileOrder[i]].imagePixelSize.height;
      if (h > 0 && H > 1) result.leading.insert(tileOrder[i], std::min(H - 1, h));
    }
  }
  if (footerHeight) {
    const qint64 f = webCaptureNear(*footerHeight * scale);
    for (qsizetype i = 0; i + 1 < tileOrder.size(); ++i) {
      const qint64 H = tilesByIndex[tileOrder[i]].imagePixelSize.height;
      if (f > 0 && H > 1) result.trailing.insert(tileOrder[i], std::min(H - 1, f));
    }
  }
  return result;
}

}  // namespace WebCaptureSectionLedgerStitch
