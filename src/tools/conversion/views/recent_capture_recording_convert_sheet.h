#pragma once

#include "history/log_manager.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class GlassyButton;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// What the convert sheets reach outside themselves; the shared services unless a test sets them.
struct RecentCaptureConvertSheetServices {
  std::function<LogManager&()> logManager;              // the capture history
  std::function<QString()> outputDirectory;             // the save location
  std::function<void(const QList<QUrl>& files)> reveal;  // shows a new file in the file manager
  static RecentCaptureConvertSheetServices standard();
};

// Re-exports one recording of the capture history as an MP4 in "Quillora Converted" under the
// save location: a base name, a progress bar, Cancel (Escape) and Convert (Return). Success
// closes the guide window `captureConvertRecording` and reveals the file; Cancel during the
// export stops it and closes the window once it has stopped; a failure stays with its text.
class RecentCaptureRecordingConvertSheet : public QWidget {
  Q_OBJECT
 public:
  RecentCaptureRecordingConvertSheet(const LogManager::LogEvent& event, const QColor& accentColor,
                                     RecentCaptureConvertSheetServices services = RecentCaptureConvertSheetServices::standard(),
                                     QWidget* parent = nullptr);
  ~RecentCaptureRecordingConvertSheet() override;

  bool canConvert() const;
  void convert();
  void cancel();
  bool isWorking() const { return m_isWorking; }
  double progress() const { return m_progress; }

  QLineEdit* nameField() const { return m_field; }
  QProgressBar* progressBar() const { return m_progressBar; }
  QPushButton* cancelButton() const { return m_cancel; }
  GlassyButton* convertButton() const { return m_button; }
  QLabel* errorLabel() const { return m_error; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void dismissSheet(const std::function<void()>& then = {});
  void refresh();
  std::optional<QString> resolvedSource() const;

  LogManager::LogEvent m_event;
  QColor m_accent;
  RecentCaptureConvertSheetServices m_services;
  double m_progress = 0;
  bool m_isWorking = false;
  std::shared_ptr<std::atomic_bool> m_userCancelled = std::make_shared<std::atomic_bool>(false);
  std::optional<QString> m_errorMessage;
  QLineEdit* m_field;
  QProgressBar* m_progressBar;
  QLabel* m_error;
  QPushButton* m_cancel;
  GlassyButton* m_button;
};
