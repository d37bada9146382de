#pragma once

#include "platform/foundation/alert_presenter.h"

#include <QList>
#include <QPointer>
#include <functional>

class QMessageBox;

// Alerts as Qt message boxes, opened without blocking (QMessageBox::open), their texts shown as
// plain text. The completion runs exactly once: with the chosen button, or with the request's
// cancel button when the box goes away unanswered (Escape, the window's close button, the
// application quitting, this presenter going away).
class WidgetsAlertPresenter final : public AlertPresenter {
 public:
  WidgetsAlertPresenter() = default;
  ~WidgetsAlertPresenter() override;
  WidgetsAlertPresenter(const WidgetsAlertPresenter&) = delete;
  WidgetsAlertPresenter& operator=(const WidgetsAlertPresenter&) = delete;

  void present(const AlertRequest& request, Completion completion) override;
  void presentWithFields(const AlertRequest& request, FieldsCompletion completion) override;
  // Answers every open box with its cancel button and closes it.
  void dismissAll();

 private:
  void show(const AlertRequest& request, FieldsCompletion completion);
  struct OpenBox {
    QPointer<QMessageBox> box;
    std::function<void()> cancel;
  };
  QList<OpenBox> m_open;
};
