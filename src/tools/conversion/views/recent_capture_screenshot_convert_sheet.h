#pragma once

#include "capture/screenshot/image_format.h"
#include "guide_windows/model/guide_window_id.h"
#include "history/log_manager.h"
#include "history_windows/capture_history_sheet_subject.h"
#include "tools/conversion/views/recent_capture_recording_convert_sheet.h"

#include <QColor>
#include <QWidget>
#include <optional>

class GlassyButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;

// Converts one screenshot of the capture history into another image format, written as
// "<base> (converted).<ext>" in "Quillora Converted" under the save location. Success closes the
// sheet's guide window (`captureConvertScreenshot` for a record) and reveals the file; a failure
// stays with its text. Other histories' image files convert through the same sheet.
class RecentCaptureScreenshotConvertSheet : public QWidget {
  Q_OBJECT
 public:
  RecentCaptureScreenshotConvertSheet(const LogManager::LogEvent& event, const QColor& accentColor,
                                      RecentCaptureConvertSheetServices services = RecentCaptureConvertSheetServices::standard(),
                                      QWidget* parent = nullptr);

  // What differs between the histories' image convert sheets.
  struct Wording {
    GuideWindowID windowID = GuideWindowID::captureConvertScreenshot;
    QString aboutIcon;
    QString about;
    QString untrackedMessage;    // the file is no longer listed among the convertible captures
    QString diagnosticsDetail;   // the converter session's detail, before the format's label
    QString diagnosticsSubsystem;
    QString successEnd;
    QString failureEnd;
  };
  RecentCaptureScreenshotConvertSheet(CaptureHistorySheetSubject subject, const QColor& accentColor, Wording wording,
                                      RecentCaptureConvertSheetServices services = RecentCaptureConvertSheetServices::standard(),
                                      QWidget* parent = nullptr);

  bool canConvert() const;
  void convert();
  bool isWorking() const { return m_isWorking; }
  ImageFormat format() const { return m_format; }
  void setFormat(ImageFormat format);

  QComboBox* formatPicker() const { return m_picker; }
  QLineEdit* nameField() const { return m_field; }
  GlassyButton* convertButton() const { return m_button; }
  QLabel* errorLabel() const { return m_error; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  std::optional<QString> resolvedSource() const;

  CaptureHistorySheetSubject m_subject;
  QColor m_accent;
  Wording m_wording;
  RecentCaptureConvertSheetServices m_services;
  ImageFormat m_format = ImageFormat::png;
  bool m_isWorking = false;
  std::optional<QString> m_errorMessage;
  QComboBox* m_picker;
  QLineEdit* m_field;
  QProgressBar* m_busy;
  QLabel* m_error;
  GlassyButton* m_button;
};
