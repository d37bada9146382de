#pragma once

#include "history/log_manager.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class GlassyButton;
class QLabel;
class QLineEdit;

// Gives a record's file a new base name in its folder (the extension stays). Each appearance
// asks for a forced reconciliation and fills the field from the file on disk; Return renames;
// success closes the guide window `captureRename`, a failure shows its text and keeps the field.
class RecentCaptureRenameSheet : public QWidget {
  Q_OBJECT
 public:
  RecentCaptureRenameSheet(const LogManager::LogEvent& event, LogManager& logManager, QWidget* parent = nullptr);

  bool canRename() const;
  void prepareOnAppear();
  void performRename();

  QLineEdit* nameField() const { return m_field; }
  QLabel* extensionLabel() const { return m_extension; }
  QLabel* errorLabel() const { return m_error; }
  GlassyButton* renameButton() const { return m_button; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  LogManager::LogEvent m_event;
  QPointer<LogManager> m_logManager;
  bool m_isWorking = false;
  std::optional<QString> m_errorMessage;
  QLineEdit* m_field;
  QLabel* m_extension;
  QLabel* m_error;
  GlassyButton* m_button;
};
