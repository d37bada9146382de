#pragma once

#include "guide_windows/model/guide_window_id.h"
#include "history/log_manager.h"
#include "history_windows/capture_history_sheet_subject.h"

#include <QWidget>
#include <optional>

class GlassyButton;
class QLabel;
class QLineEdit;

// Gives a record's file a new base name in its folder (the extension stays). Each appearance
// asks for a forced reconciliation and fills the field from the file on disk; Return renames;
// success closes the sheet's guide window (`captureRename` for a record), a failure shows its
// text and keeps the field.
class RecentCaptureRenameSheet : public QWidget {
  Q_OBJECT
 public:
  RecentCaptureRenameSheet(const LogManager::LogEvent& event, LogManager& logManager, QWidget* parent = nullptr);
  // Any history's file, in the guide window `windowID`, explained by `about`.
  RecentCaptureRenameSheet(CaptureHistorySheetSubject subject, GuideWindowID windowID, const QString& about,
                           QWidget* parent = nullptr);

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

  CaptureHistorySheetSubject m_subject;
  GuideWindowID m_windowID;
  bool m_isWorking = false;
  std::optional<QString> m_errorMessage;
  QLineEdit* m_field;
  QLabel* m_extension;
  QLabel* m_error;
  GlassyButton* m_button;
};
