#pragma once

#include "platform/foundation/alert_presenter.h"

#include <QList>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QMessageBox;
class QWidget;

// How the application draws its alerts. The presenter sits below the interface theme: the
// application installs the theme's look once at start-up; without one, the toolkit's own push
// buttons are used.
struct AlertLook {
  struct Button {
    QString title;
    bool isDefault = false;      // Return presses it (never a destructive one)
    bool isCancel = false;       // Escape and closing answer it
    bool isDestructive = false;  // deletes or replaces something
  };
  // A button for one answer, made for `box`; the presenter places and connects it.
  std::function<QAbstractButton*(const Button& button, QMessageBox* box)> makeButton;
  // Once the box holds its texts and buttons, before it shows.
  std::function<void(QMessageBox* box)> dress;
};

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
  // The look every box opened from now on wears (one for the whole application).
  static void setLook(AlertLook look);

 private:
  void show(const AlertRequest& request, FieldsCompletion completion);
  struct OpenBox {
    QPointer<QMessageBox> box;
    std::function<void()> cancel;
  };
  QList<OpenBox> m_open;
};
