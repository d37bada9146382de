#pragma once

#include "guide/magnifier/views/mini_magnifier_anchor_view.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

class MiniMagnifierSession;
class QAbstractScrollArea;
class QTimer;
class QWidget;

// One lens image: the content under the lens and where the lens draws it (lens coordinates,
// origin at the top left of the lens square, already scaled by the zoom).
struct MiniMagnifierSample {
  QPixmap image;
  QRectF placement;
  double diameter = 0;
  double zoom = 0;
};

// Keeps the lens image fresh while the lens is on: a 125 ms tick, every scroll of a scroll area
// under the lens, and every change of zoom, size, position or content size ask for a capture;
// the requests of one event-loop turn merge into one. A capture renders only the square of the
// host's content under the lens (side diameter / zoom, at least 12) with the content's own
// painting; the lens is a sibling of the content and never part of its own image. Failures
// (no window, no room for a lens, nothing to render) keep the previous image. Main thread only.
class MiniMagnifierRenderBridge : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRefreshIntervalMs = 125;
  static constexpr double kMinimumSourceSide = 12;

  explicit MiniMagnifierRenderBridge(QObject* parent = nullptr);
  ~MiniMagnifierRenderBridge() override;

  QSizeF containerSize() const { return m_containerSize; }
  const std::optional<MiniMagnifierSample>& sample() const { return m_sample; }
  MiniMagnifierSession* session() const { return m_session; }

  // The widget whose painting is sampled and the anchor that gives the content area's place.
  void setContentView(QWidget* content) { m_content = content; }
  QWidget* contentView() const { return m_content; }
  void setContentAnchor(MiniMagnifierAnchorView* anchor);
  MiniMagnifierAnchorView* contentAnchor() const { return m_anchor; }

  void updateContainer(MiniMagnifierSession* session, const QSizeF& size);
  void start(MiniMagnifierSession* session);
  void stop();
  bool isStarted() const { return m_timer != nullptr; }
  void scheduleCapture();
  void attachScrollObservers();
  void detachScrollObservers();
  bool scrollObserversAttached() const { return m_didAttachScrollObservers; }

  // The refresh timer while started (tests slow it down to tell a scroll's refresh from a tick).
  QTimer* refreshTimer() const { return m_timer; }
  // Told how long each capture took on the interface thread, in nanoseconds (the benchmark).
  void setCaptureObserver(std::function<void(qint64 nanoseconds)> observer) { m_captureObserver = std::move(observer); }
  // Captures taken since creation.
  int captureCount() const { return m_captureCount; }
  // The content rectangle the latest capture rendered, in content coordinates.
  QRect lastSourceRect() const { return m_lastSource; }

  // Every scroll area in a widget tree, the root first, depth first.
  static QList<QAbstractScrollArea*> allScrollAreas(QWidget* root);

 signals:
  void containerSizeChanged(QSizeF size);
  void sampleChanged();

 private:
  void capture();

  QSizeF m_containerSize;
  std::optional<MiniMagnifierSample> m_sample;
  QPointer<MiniMagnifierAnchorView> m_anchor;
  QPointer<QWidget> m_content;
  QPointer<MiniMagnifierSession> m_session;
  QTimer* m_timer = nullptr;
  bool m_captureScheduled = false;
  bool m_isCapturing = false;
  bool m_didAttachScrollObservers = false;
  QList<QMetaObject::Connection> m_scrollConnections;
  int m_captureCount = 0;
  std::function<void(qint64)> m_captureObserver;
  QRect m_lastSource;
};
