#pragma once

#include <QWidget>

class QAbstractButton;

// Where the On-Screen Toolkit's look is set, with a link that opens the "Settings Window & Menu"
// guide window at its toolkit section.
class FloatingToolkitLookSettingsSheet : public QWidget {
  Q_OBJECT
 public:
  explicit FloatingToolkitLookSettingsSheet(QWidget* parent = nullptr);
  QAbstractButton* settingsLink() const { return m_link; }

 protected:
  bool event(QEvent* event) override;

 private:
  void refreshLinkColour();
  QAbstractButton* m_link = nullptr;
};
