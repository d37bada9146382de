#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Modal questions and notices to the user ("Cannot Change Engine", "Replace?", "Delete?").
// Logic asks through this interface; the application installs the real (Qt Widgets) presenter
// at start-up and tests install a recording double. Without one installed, an alert is logged
// and answered with its first button, so nothing waits forever.
struct AlertRequest {
  enum class Style { informational, warning, critical };
  QString title;
  QString message;
  QStringList buttons;  // first is the default; empty means a single "OK"
  Style style = Style::warning;
};

class AlertPresenter {
 public:
  using Completion = std::function<void(int buttonIndex)>;
  virtual ~AlertPresenter() = default;

  // Shows the alert without blocking the caller; the completion runs exactly once, on the
  // interface thread, with the index of the chosen button.
  virtual void present(const AlertRequest& request, Completion completion) = 0;

  static AlertPresenter& current();
  // Installs a presenter (not owned); nullptr restores the logging fallback.
  static void install(AlertPresenter* presenter);
};
