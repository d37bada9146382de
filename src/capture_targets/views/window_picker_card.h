#pragma once

#include "capture_targets/capturable_window_item.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class WindowManagerOverlayModel;

// One window's card in the picker grid: its thumbnail (with the owner's icon), names, and the
// selection marks; a click toggles it, a double click in a single-selection pick confirms it.
class WindowPickerCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 196;
  WindowPickerCard(WindowManagerOverlayModel& model, const CapturableWindowItem& item, std::function<void()> onConfirm,
                   QWidget* parent = nullptr);
  quint32 windowID() const { return m_item.id; }
  // Whether "Setup required" shows on this card now.
  bool showsSetupRequired() const;
  void refreshAccessibility();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void click();

  QPointer<WindowManagerOverlayModel> m_model;
  CapturableWindowItem m_item;
  std::function<void()> m_onConfirm;
  bool m_requested = false;
};
