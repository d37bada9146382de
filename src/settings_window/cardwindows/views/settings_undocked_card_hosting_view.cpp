#include "settings_window/cardwindows/views/settings_undocked_card_hosting_view.h"

#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QMouseEvent>
#include <QRegion>
#include <QVBoxLayout>

namespace undocked_hosting_detail {

QRect pixelRect(const QRectF& rect) { return rect.toAlignedRect(); }

}  // namespace undocked_hosting_detail

using namespace undocked_hosting_detail;

// The band itself: a transparent layer over the content, shaped to the band, so presses on the
// band reach the resize whatever the card shows beneath it.
class SettingsUndockedCardHostingView::Band : public QWidget {
 public:
  explicit Band(SettingsUndockedCardHostingView* host) : QWidget(host), m_host(host) {
    setObjectName(QStringLiteral("SettingsUndockedCardResizeBand"));
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
  }

  void reshape() {
    setGeometry(m_host->rect());
    const QSizeF panel(m_host->size());
    setMask(QRegion(pixelRect(SettingsUndockedCardGeometry::bandOuterRect(panel))) -
            QRegion(pixelRect(SettingsUndockedCardGeometry::bandInnerRect(panel))));
    raise();
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton &&
        m_host->beginResize(mapTo(window(), event->position()), event->globalPosition()))
      return event->accept();
    QWidget::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (m_host->m_isUserResizing) {
      m_host->dragResize(event->globalPosition());
      return event->accept();
    }
    updateCursor(event->position());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && m_host->m_isUserResizing) {
      m_host->endResize();
      return event->accept();
    }
    QWidget::mouseReleaseEvent(event);
  }

 private:
  // Resize cursors along the band's strips; none in its corner squares.
  void updateCursor(const QPointF& point) {
    for (const SettingsUndockedCardGeometry::CursorStrip& strip :
         SettingsUndockedCardGeometry::cursorStrips(QSizeF(m_host->size()))) {
      if (strip.rect.contains(point)) return setCursor(strip.horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }
    unsetCursor();
  }

  SettingsUndockedCardHostingView* m_host;
};

SettingsUndockedCardHostingView::SettingsUndockedCardHostingView(QWidget* rootView, QWidget* parent)
    : QWidget(parent), m_rootView(rootView), m_band(new Band(this)) {
  setObjectName(QStringLiteral("SettingsUndockedCardHostingView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (rootView) layout->addWidget(rootView);
  m_band->reshape();
}

SettingsUndockedCardResizeEdges SettingsUndockedCardHostingView::resizeEdges(const QPointF& windowPoint) const {
  const QWidget* panel = window();
  if (!panel || panel == this) return {};
  return SettingsUndockedCardGeometry::resizeEdges(QSizeF(panel->size()), windowPoint);
}

void SettingsUndockedCardHostingView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_band->reshape();
}

bool SettingsUndockedCardHostingView::beginResize(const QPointF& windowPoint, const QPointF& globalPoint) {
  const SettingsUndockedCardResizeEdges edges = resizeEdges(windowPoint);
  if (!edges) return false;
  m_isUserResizing = true;
  m_activeEdges = edges;
  m_resizeStartMouse = globalPoint;
  m_resizeStartFrame = QRectF(window()->geometry());
  return true;
}

void SettingsUndockedCardHostingView::dragResize(const QPointF& globalPoint) {
  QWidget* panel = window();
  if (!panel || panel == this) return;
  const QRect frame = SettingsUndockedCardGeometry::resizedFrame(m_resizeStartFrame, m_activeEdges,
                                                                 globalPoint - m_resizeStartMouse, m_resizeMinSize,
                                                                 m_resizeMaxSize)
                          .toRect();
  if (frame != panel->geometry()) panel->setGeometry(frame);
}

void SettingsUndockedCardHostingView::endResize() {
  m_isUserResizing = false;
  m_activeEdges = {};
  if (m_onResizeFinished) m_onResizeFinished();
}

SettingsUndockedCardMarginDragHandleView::SettingsUndockedCardMarginDragHandleView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SettingsUndockedCardMarginDragHandle"));
  setAttribute(Qt::WA_NoSystemBackground);
}

void SettingsUndockedCardMarginDragHandleView::setMargin(double margin) {
  m_margin = margin;
  layoutStrips();
}

void SettingsUndockedCardMarginDragHandleView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutStrips();
}

// The ring is four handle strips (or one over a small view): the window mover takes a press on a
// strip for a drag, and nothing inside the ring is a handle.
void SettingsUndockedCardMarginDragHandleView::layoutStrips() {
  const QList<QRectF> strips = SettingsUndockedCardGeometry::marginHandleStrips(QSizeF(size()), m_margin);
  while (m_strips.size() < strips.size()) {
    auto* strip = new QWidget(this);
    strip->setProperty(QuilloraBorderlessWindowMovementController::kDragHandleProperty, true);
    strip->setAttribute(Qt::WA_NoSystemBackground);
    m_strips << strip;
  }
  for (int i = 0; i < m_strips.size(); ++i) {
    m_strips[i]->setVisible(i < strips.size());
    if (i < strips.size()) m_strips[i]->setGeometry(pixelRect(strips[i]));
  }
}
