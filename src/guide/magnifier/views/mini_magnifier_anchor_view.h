#pragma once

#include <QPointer>
#include <QWidget>

class MiniMagnifierRenderBridge;

// A transparent widget laid behind the magnified content: it gives the bridge the content area's
// place and, while the lens is on, holds its window still (MiniMagnifierWindowAnchors), so that a
// drag near the lens never moves the panel. Takes no mouse events.
class MiniMagnifierAnchorView : public QWidget {
  Q_OBJECT
 public:
  explicit MiniMagnifierAnchorView(QWidget* parent = nullptr);
  ~MiniMagnifierAnchorView() override;

  void setBridge(MiniMagnifierRenderBridge* bridge) { m_bridge = bridge; }
  bool magnifierIsOn() const { return m_magnifierIsOn; }
  void setMagnifierIsOn(bool on) { m_magnifierIsOn = on; }
  // Holds `window` (none: lets go of the one held).
  void updatePositionAnchor(QWidget* window);
  QWidget* positionAnchoredWindow() const { return m_positionAnchoredWindow; }

 private:
  QPointer<MiniMagnifierRenderBridge> m_bridge;
  bool m_magnifierIsOn = false;
  QPointer<QWidget> m_positionAnchoredWindow;
};
