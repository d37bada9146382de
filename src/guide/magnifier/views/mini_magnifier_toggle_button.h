#pragma once

#include <QAbstractButton>

class MiniMagnifierSession;

// The header button that switches a panel's lens: a 24 x 24 magnifying glass, tinted while on.
// Assistive technologies read "Mini magnifier" with the value "On" or "Off" and the selected
// state while on.
class MiniMagnifierToggleButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kSide = 24;
  explicit MiniMagnifierToggleButton(MiniMagnifierSession& session, QWidget* parent = nullptr);
  QString accessibleValue() const;
  QSize sizeHint() const override { return {kSide, kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MiniMagnifierSession& m_session;
};
