#include "guide/magnifier/views/mini_magnifier_anchor_view.h"

#include "guide/magnifier/views/mini_magnifier_render_bridge.h"
#include "guide/magnifier/views/mini_magnifier_window_anchors.h"

MiniMagnifierAnchorView::MiniMagnifierAnchorView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

MiniMagnifierAnchorView::~MiniMagnifierAnchorView() { updatePositionAnchor(nullptr); }

void MiniMagnifierAnchorView::updatePositionAnchor(QWidget* window) {
  if (window == m_positionAnchoredWindow) return;
  QWidget* previous = m_positionAnchoredWindow;
  m_positionAnchoredWindow = window;
  MiniMagnifierWindowAnchors::release(previous);
  MiniMagnifierWindowAnchors::acquire(window);
}
