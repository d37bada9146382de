#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class FormatCard;
class GlassyButton;
class InformationalGuideGrid;

// The six screenshot file formats as cards, then a pointer to the screenshot availability guide
// whose button runs `onOpenAvailability` once per press. The heading is left out where the host
// has its own title.
class FormatInfoPopupView : public QWidget {
  Q_OBJECT
 public:
  FormatInfoPopupView(bool showsHeading, std::function<void()> onOpenAvailability, QWidget* parent = nullptr);
  bool showsHeading() const { return m_showsHeading; }
  InformationalGuideGrid* grid() const { return m_grid; }
  QList<FormatCard*> cards() const;
  GlassyButton* availabilityButton() const { return m_button; }

 protected:
  bool event(QEvent* event) override;

 private:
  bool m_showsHeading;
  std::function<void()> m_onOpenAvailability;
  InformationalGuideGrid* m_grid = nullptr;
  GlassyButton* m_button = nullptr;
};
