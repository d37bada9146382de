#pragma once

#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide_windows/model/guide_window_id.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QPropertyAnimation;
class QScrollArea;
class QScrollBar;
class Scheduler;

// Wraps a guide's scroll area: when the content comes on screen, and whenever the window's focus
// generation changes while it is shown, it centres the focused anchor (one taller than the view
// comes in from its top; two animated scrolls, on the next turn and 0.15 s later, so content
// still settling ends in place) and outlines it for 1.5 s. A later focus moves the outline at
// once and keeps its own 1.5 s; the same anchor again does not extend the first. Owned by the
// scroll area.
class FeatureGuideScrollCoordinator : public QObject {
  Q_OBJECT
 public:
  static constexpr int kAnimationMs = 350;
  static constexpr int kSecondScrollMs = 150;
  static constexpr int kHighlightMs = 1500;
  // The ease-in-out of the scroll and the outline's fades.
  static QEasingCurve easeInOut();

  explicit FeatureGuideScrollCoordinator(QScrollArea* scrollArea);
  FeatureGuideScrollCoordinator(QScrollArea* scrollArea, Scheduler& scheduler);

  QScrollArea* scrollArea() const { return m_scrollArea; }

  // The window session's focus and its generation. A generation that differs from the last one
  // handles the focus when the content is on screen; otherwise the next showing does.
  void setFocus(const std::optional<FeatureGuideFocus>& focus, quint64 generation);
  std::optional<FeatureGuideFocus> focus() const { return m_focus; }
  quint64 focusGeneration() const { return m_generation; }

  // The anchor outlined now; none between highlights.
  std::optional<QString> highlightedAnchorId() const { return m_highlighted; }
  // The overlay drawing the current outline; none when the anchor is not in the content.
  FeatureGuideHighlightOverlay* highlightOverlay() const { return m_overlay; }

 signals:
  void highlightedAnchorChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void handleFocus();
  void scrollToAnchor(const QString& anchorId);
  void animateScrollBar(QPointer<QPropertyAnimation>& running, QScrollBar* bar, int target);
  void setHighlighted(const std::optional<QString>& anchorId);

  QScrollArea* m_scrollArea;
  Scheduler& m_scheduler;
  std::optional<FeatureGuideFocus> m_focus;
  quint64 m_generation = 0;
  std::optional<QString> m_highlighted;
  QPointer<FeatureGuideHighlightOverlay> m_overlay;
  QPointer<QPropertyAnimation> m_verticalScroll;
  QPointer<QPropertyAnimation> m_horizontalScroll;
};
