#include "web/capture/views/web_capture_address_text_field.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

WebCaptureAddressTextField::WebCaptureAddressTextField(QWidget* parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("webCaptureAddressField"));
  setPlaceholderText(QStringLiteral("Enter URL"));
  setClearButtonEnabled(false);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumWidth(120);
  setFixedHeight(22);
  setAttribute(Qt::WA_MacShowFocusRect, true);
  connect(this, &QLineEdit::textEdited, this, &WebCaptureAddressTextField::textEdited);
  connect(this, &QLineEdit::returnPressed, this, &WebCaptureAddressTextField::returnPressed);
}

void WebCaptureAddressTextField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  m_hasSubmittedWhileFocused = false;
  if (onEditingChanged) onEditingChanged(true);
}

void WebCaptureAddressTextField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  m_hasSubmittedWhileFocused = false;
  if (onEditingChanged) onEditingChanged(false);
}

void WebCaptureAddressTextField::mousePressEvent(QMouseEvent* event) {
  // A click in an inactive window starts editing at once.
  if (QWidget* top = window(); top && !top->isActiveWindow()) top->activateWindow();
  setFocus(Qt::MouseFocusReason);
  QLineEdit::mousePressEvent(event);
  event->accept();
}

void WebCaptureAddressTextField::textEdited(const QString& text) {
  if (m_isApplyingDisplayedString) return;
  if (m_hasSubmittedWhileFocused) {
    // Typing again after Return resumes editing.
    m_hasSubmittedWhileFocused = false;
    if (onEditingChanged) onEditingChanged(true);
  }
  if (onTextChange) onTextChange(text);
}

void WebCaptureAddressTextField::returnPressed() {
  if (onTextChange) onTextChange(text());
  if (onSubmit) onSubmit();
  m_hasSubmittedWhileFocused = true;
  if (onEditingChanged) onEditingChanged(false);
}

void WebCaptureAddressTextField::applyDisplayedString(const QString& text) {
  m_isApplyingDisplayedString = true;
  if (this->text() != text) {
    const QSignalBlocker blocker(this);
    setText(text);
  }
  m_isApplyingDisplayedString = false;
}

void WebCaptureAddressTextField::updateFromModel(const QString& text) {
  if (hasActiveFieldEditor() && !m_hasSubmittedWhileFocused) return;
  if (this->text() != text) applyDisplayedString(text);
}
