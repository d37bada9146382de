#pragma once

#include <QPointer>
#include <QWidget>

class MiniMagnifierAnchorView;
class MiniMagnifierLensShadow;
class MiniMagnifierLensSurface;
class MiniMagnifierRenderBridge;
class MiniMagnifierSession;

// Wraps a panel's content so the mini magnifier can enlarge it: the content fills the host, a
// transparent anchor lies behind it, and while the session is on (and the area has room for a
// lens) the lens and its shadow lie over it. The host keeps its bridge running exactly while it
// is shown with the lens on, and holds its window still meanwhile. The session belongs to the
// panel's controller and outlives the host.
class MiniMagnifierHost : public QWidget {
  Q_OBJECT
 public:
  MiniMagnifierHost(MiniMagnifierSession& session, QWidget* content, QWidget* parent = nullptr);
  ~MiniMagnifierHost() override;

  QWidget* content() const { return m_content; }
  MiniMagnifierSession& session() const { return m_session; }
  MiniMagnifierRenderBridge& bridge() const { return *m_bridge; }
  MiniMagnifierAnchorView* anchor() const { return m_anchor; }
  MiniMagnifierLensSurface* lens() const { return m_lens; }
  // Whether the lens is laid over the content now.
  bool isLensShown() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void placeLens();
  void updateAnchor();

  MiniMagnifierSession& m_session;
  MiniMagnifierRenderBridge* m_bridge;
  MiniMagnifierAnchorView* m_anchor;
  QPointer<QWidget> m_content;
  MiniMagnifierLensShadow* m_shadow;
  MiniMagnifierLensSurface* m_lens;
};
