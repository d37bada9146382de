#pragma once

#include "capture/targets/window_manager_overlay_controller.h"

#include <QPointer>

class QDialog;

// The plain list the picker shows until the on-screen overlay replaces it: the eligible windows
// with check boxes (several) or a single selection (one), "Capture" and "Cancel".
class WindowPickerPanelPresenter final : public WindowPickerPresenter {
 public:
  ~WindowPickerPanelPresenter() override;
  void present(const QList<PickableWindow>& windows, bool multiple, int maxCount, Done done) override;
  void close() override;
  std::optional<quint32> windowID() const override;

 private:
  QPointer<QDialog> m_dialog;
};
