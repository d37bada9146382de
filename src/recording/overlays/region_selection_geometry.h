#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// A screen as the region selections see it: its global frame, its display and its pixel scale.
struct RegionSelectionScreen {
  QRect frame;
  quint32 displayID = 0;
  double scale = 1;  // device pixels per device-independent pixel

  // The application's screens in Qt's order (main thread).
  static QList<RegionSelectionScreen> current();
};

// The arithmetic of the region selections: the rectangle a drag spans, its display-local form and
// what a selection window draws for it. Qt's global coordinates (y down); a window's coordinates
// are global minus its screen's top-left.
namespace RegionSelectionGeometry {

// A region narrower or lower than this (in device-independent pixels) is refused.
constexpr double kMinimumSize = 100;
// A press released closer than this to where it started, without a drag, was a click.
constexpr double kAccidentalClickDistance = 5;

// The rectangle spanned by two corners.
QRectF spannedRect(const QPointF& start, const QPointF& current);
// `global` relative to the top-left of the screen with frame `screenFrame`.
QRectF displayLocalRect(const QRectF& global, const QRectF& screenFrame);
// A display-local rectangle in the window coordinates of a screen: the same rectangle.
inline QRectF windowRectFromDisplayLocal(const QRectF& local) { return local; }

// What one selection window shows.
struct OverlayDrawing {
  QPainterPath veil;     // the dimmed part: the window less every cut-out (odd-even)
  QPainterPath outline;  // every cut-out's outline
  bool showsLabel = false;
  QString labelText;     // "  640 × 480  "
  QRectF labelFrame;     // 120 × 24, under the rectangle being drawn, kept 10 px above the bottom
};
OverlayDrawing overlayDrawing(const QSizeF& windowSize, const QList<QRectF>& committed, const QRectF& current);

// Numbers as the log lines print them: the shortest decimal form ("100", "99.5").
QString shortNumber(double value);
// "(x, y, width, height)".
QString rectText(const QRectF& rect);

}  // namespace RegionSelectionGeometry

// The text as a decimal integer: surrounding white space dropped, an optional "+" or "-"; none
// for an empty text, any other character, or a value outside 64 bits.
std::optional<qint64> trimmedIntegerValue(const QString& text);
