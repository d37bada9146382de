#pragma once

#include "platform/foundation/alert_presenter.h"

// Alerts as Qt message boxes, opened without blocking (QMessageBox::open). The completion runs
// exactly once: with the chosen button, or with the last button when the box goes away unanswered
// (Escape, the window's close button, the application quitting).
class WidgetsAlertPresenter final : public AlertPresenter {
 public:
  void present(const AlertRequest& request, Completion completion) override;
};
