#pragma once

#include <QString>
#include <QWidget>

class QPropertyAnimation;

// A place inside a guide's content that a guide window can be opened on. The anchor id is held
// in the widget's "featureGuideAnchor" property, the marking the settings window's style sheet
// uses too; only a FeatureGuideScrollCoordinator around the content scrolls to it and outlines
// it, so an anchor shown anywhere else is never outlined.
namespace FeatureGuideAnchor {

inline constexpr char propertyName[] = "featureGuideAnchor";

void mark(QWidget* widget, const QString& anchorId);
QString anchorId(const QWidget* widget);  // empty when the widget is no anchor
// The first widget in `root` (itself included, then its descendants) carrying `anchorId`.
QWidget* find(QWidget* root, const QString& anchorId);

}  // namespace FeatureGuideAnchor

// The outline over a highlighted anchor: a rounded rectangle (radius 10) of the anchor's size,
// stroked 2 points wide in the colour-vision-adjusted teal at 0.65. A child of the anchor that
// follows its size, takes no mouse events and no place in its layout; it fades in and out.
class FeatureGuideHighlightOverlay : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qreal fade READ fade WRITE setFade)
 public:
  explicit FeatureGuideHighlightOverlay(QWidget* anchor);

  QString anchorId() const { return m_anchorId; }
  qreal fade() const { return m_fade; }
  void setFade(qreal fade);
  // Fades out over the outline's animation and then deletes itself.
  void fadeOutAndDelete();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPropertyAnimation* animateFade(qreal to);
  QString m_anchorId;
  qreal m_fade = 0;
};
