#pragma once

#include "web/capture/fullpage/stitch/web_capture_stitch_planner.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <optional>

// What the page itself says about its prominent blocks in one tile: after every tile a scan
// lists the fixed and sticky elements, landmarks and sections in view, each tagged with a stable
// id. Blocks seen at one place of the viewport while the page scrolled a good way are repeated
// chrome. Positions are page points; crops are pixel rows.

struct WebCaptureSectionSample {
  QString id;
  QString tag;          // lower case, non-empty
  QRectF documentRect;  // viewport box plus the scroll offsets at the scan
  double viewportTop = 0;
  QString positioning;  // "fixed", "sticky" or "flow"
  bool operator==(const WebCaptureSectionSample&) const = default;
};

struct WebCaptureTileSectionLedger {
  qint64 tileIndex = 0;
  double scrollY = 0;
  QList<WebCaptureSectionSample> sections;  // at most 40, in the scan's order
  bool operator==(const WebCaptureTileSectionLedger&) const = default;
};

namespace WebCaptureSectionLedgerStitch {

inline constexpr int kMaxBlocks = 40;

struct ChromeBand {
  double medianViewportTop = 0;
  double medianHeight = 0;
  double medianBottom = 0;
};

// The scan's reply read leniently: malformed items are skipped; a reply without a "sections"
// list is none ("section ledger scan returned unexpected payload").
std::optional<WebCaptureTileSectionLedger> ledgerFromReply(qint64 tileIndex, const QVariant& reply);

struct Crops {
  WebCaptureRowCrops leading;   // repeated header rows to cut from the top of a tile
  WebCaptureRowCrops trailing;  // repeated footer rows to cut from its bottom
};
Crops crops(const QList<WebCaptureTileSectionLedger>& ledgers, const QList<WebCaptureTileMetadata>& tiles,
            double scale, double viewportHeight);

}  // namespace WebCaptureSectionLedgerStitch
