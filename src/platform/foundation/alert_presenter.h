#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

// Modal questions and notices to the user ("Cannot Change Engine", "Replace?", "Delete?").
// Logic asks through this interface; the application installs the real (Qt Widgets) presenter
// at start-up and tests install a recording double. Without one installed, an alert is logged
// and answered with its cancel button, so nothing waits forever and nothing is destroyed.
//
// Title and message are plain text: a file name with angle brackets shows its brackets.
struct AlertRequest {
  enum class Style { informational, warning, critical };
  QString title;
  QString message;
  QStringList buttons;  // empty means a single "OK"
  Style style = Style::warning;
  // Return chooses the default button; Escape, the window's close button and a box still open
  // when the application quits answer the cancel button. -1 for the cancel button means the one
  // titled "Cancel", else the last. A destructive button (deletes, replaces) is never the
  // default: when the two meet, the default becomes the cancel button.
  int defaultButton = 0;
  int cancelButton = -1;
  int destructiveButton = -1;
  // Text fields under the message (280 by 24 each, the first one focused), pre-filled with
  // `text`; a secure field masks what is typed. With `fieldsMustMatch` the default button stays
  // disabled until every field holds the same text (a password typed twice).
  struct TextField {
    QString text;
    bool secure = false;
  };
  QList<TextField> textFields;
  bool fieldsMustMatch = false;
  // The window (or a widget in it) the question is about, when the user asked it from there: the
  // alert belongs to it and opens over it. None (a notice from a recording, the tray): the window
  // manager places it, on the display the pointer is on.
  QPointer<QObject> over;

  QStringList buttonTitles() const { return buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons; }
  int resolvedCancelButton() const;
  int resolvedDefaultButton() const;
};

class AlertPresenter {
 public:
  using Completion = std::function<void(int buttonIndex)>;
  virtual ~AlertPresenter() = default;

  // Shows the alert without blocking the caller; the completion runs exactly once, on the
  // interface thread, with the index of the chosen button.
  virtual void present(const AlertRequest& request, Completion completion) = 0;
  // The same for an alert with text fields: the completion also gets the fields' texts as they
  // stood when the alert was answered. Presenters that show no fields answer with the pre-filled
  // texts.
  using FieldsCompletion = std::function<void(int buttonIndex, const QStringList& texts)>;
  virtual void presentWithFields(const AlertRequest& request, FieldsCompletion completion);

  static AlertPresenter& current();
  // Installs a presenter (not owned); nullptr restores the logging fallback.
  static void install(AlertPresenter* presenter);
};
