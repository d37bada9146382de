#pragma once

#include <QString>
#include <QStringList>

// The error of image encoding and of display capture; description() is the text shown to users.
class DisplayCaptureError {
 public:
  enum class Kind { imageEncodeFailed, multipleCaptureFailed, alreadyCapturing, noDisplaysSelected, saveFailed };

  static DisplayCaptureError imageEncodeFailed(const QString& message);
  // The descriptions of the underlying errors, in order.
  static DisplayCaptureError multipleCaptureFailed(const QStringList& errorDescriptions);
  static DisplayCaptureError alreadyCapturing();
  static DisplayCaptureError noDisplaysSelected();
  // `errorNumber`: the errno of the write that failed (ENOSPC: the disk is full), 0 when unknown.
  static DisplayCaptureError saveFailed(int errorNumber = 0);

  Kind kind() const { return m_kind; }
  QString message() const { return m_message; }
  QStringList errorDescriptions() const { return m_errors; }
  int errorNumber() const { return m_errorNumber; }
  QString description() const;

 private:
  explicit DisplayCaptureError(Kind kind) : m_kind(kind) {}
  Kind m_kind;
  QString m_message;
  QStringList m_errors;
  int m_errorNumber = 0;
};
