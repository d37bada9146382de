#pragma once

#include <QLineEdit>
#include <functional>

// The address field of the capture browsers. It reports typing, the start and end of editing
// and Return; text set from the model while the user types never overwrites the typing, and
// setting it reports no typing. A press on it focuses it at once and never moves the window.
class WebCaptureAddressTextField final : public QLineEdit {
  Q_OBJECT
 public:
  explicit WebCaptureAddressTextField(QWidget* parent = nullptr);

  std::function<void(const QString&)> onTextChange;
  // True when editing begins or resumes after a submission, false when it ends or on Return.
  std::function<void(bool)> onEditingChanged;
  std::function<void()> onSubmit;

  bool hasSubmittedWhileFocused() const { return m_hasSubmittedWhileFocused; }
  bool isApplyingDisplayedString() const { return m_isApplyingDisplayedString; }
  // Whether the user is editing (the field has the focus).
  bool hasActiveFieldEditor() const { return hasFocus(); }

  // Shows the model's text without reporting it as typed; unchanged text is left alone.
  void applyDisplayedString(const QString& text);
  // The model's text, unless the user is typing and has not submitted it yet.
  void updateFromModel(const QString& text);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void textEdited(const QString& text);
  void returnPressed();

  bool m_hasSubmittedWhileFocused = false;
  bool m_isApplyingDisplayedString = false;
};
