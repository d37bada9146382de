#pragma once

// Curve and distance helpers shared by the recording region outline and the markup editor's
// freehand strokes and hit tests. Header-only and free of any project include so that any area
// may use it without linking this one.

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>

#include <algorithm>
#include <cmath>

// A smooth curve through every point: a uniform Catmull-Rom spline written as cubic Bézier
// segments, the end points repeated beyond both ends. No points: an empty path; one point: only a
// move to it; two points: a straight line.
inline QPainterPath regionOutlinePath(const QList<QPointF>& points) {
  QPainterPath path;
  const qsizetype n = points.size();
  if (n == 0) return path;
  path.moveTo(points.front());
  if (n == 1) return path;
  if (n == 2) {
    path.lineTo(points.at(1));
    return path;
  }
  const auto at = [&](qsizetype index) { return points.at(std::clamp<qsizetype>(index, 0, n - 1)); };
  for (qsizetype k = 1; k < n; ++k) {
    const QPointF first = at(k - 1) + (at(k) - at(k - 2)) / 6.0;
    const QPointF second = at(k) - (at(k + 1) - at(k - 1)) / 6.0;
    path.cubicTo(first, second, at(k));
  }
  return path;
}

// Euclidean distance from p to the segment a–b; to a when the segment has no length.
inline qreal distanceFromPointToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a;
  const qreal lengthSquared = d.x() * d.x() + d.y() * d.y();
  if (!(lengthSquared > 0)) return QLineF(a, p).length();
  const qreal u = std::clamp(QPointF::dotProduct(p - a, d) / lengthSquared, 0.0, 1.0);
  return QLineF(a + u * d, p).length();
}
