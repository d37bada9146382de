#pragma once

#include <QList>
#include <QWidget>

class EngineComparisonCard;
class InformationalGuideGrid;

// The recording engines side by side: a heading and the three engine cards in the guide grid.
class EngineComparisonPopupView : public QWidget {
  Q_OBJECT
 public:
  explicit EngineComparisonPopupView(QWidget* parent = nullptr);
  InformationalGuideGrid* grid() const { return m_grid; }
  QList<EngineComparisonCard*> cards() const;

 private:
  InformationalGuideGrid* m_grid = nullptr;
};
