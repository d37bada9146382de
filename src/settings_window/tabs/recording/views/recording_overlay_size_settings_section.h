#pragma once

#include <QLineEdit>
#include <QWidget>
#include <functional>

class AppSettings;
class QPushButton;
class RecordingOverlaySizePreviewController;
class ThemedSlider;

// A number field for one session bar dimension: typing changes nothing until Return or leaving
// the field, which takes the whole text as one number clamped to the range, or shows the current
// value again when the text is no number. While the field is not being edited it follows the
// value (slider, reset, resizing during a recording).
class RecordingOverlaySizeIntegerField : public QLineEdit {
  Q_OBJECT
 public:
  RecordingOverlaySizeIntegerField(std::function<double()> get, std::function<void(double)> set, double lower,
                                   double upper, const QString& accessibilityLabel, QWidget* parent = nullptr);
  void syncOverlaySizeDraft();
  void commitOverlaySizeDraft();

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::function<double()> m_get;
  std::function<void(double)> m_set;
  double m_lower;
  double m_upper;
};

// The session bar's starting size in the settings window style sheet: width and height, each a
// slider and a number field, "Reset to default" and "Preview on screen".
class RecordingOverlaySizeSettingsSection : public QWidget {
  Q_OBJECT
 public:
  RecordingOverlaySizeSettingsSection(AppSettings& settings, RecordingOverlaySizePreviewController& sizePreview,
                                      QWidget* parent = nullptr);

  RecordingOverlaySizeIntegerField* widthField() const { return m_widthField; }
  RecordingOverlaySizeIntegerField* heightField() const { return m_heightField; }
  ThemedSlider* widthSlider() const { return m_widthSlider; }
  ThemedSlider* heightSlider() const { return m_heightSlider; }
  QPushButton* resetButton() const { return m_reset; }
  QPushButton* previewButton() const { return m_preview; }

  void resetRecordingOverlaySize();
  void toggleRecordingOverlaySizePreview();

 private:
  QWidget* dimensionBlock(const QString& title, double lower, double upper, std::function<double()> get,
                          std::function<void(double)> set, ThemedSlider*& slider, RecordingOverlaySizeIntegerField*& field);
  void refreshPreviewButton();

  AppSettings& m_settings;
  RecordingOverlaySizePreviewController& m_sizePreview;
  RecordingOverlaySizeIntegerField* m_widthField = nullptr;
  RecordingOverlaySizeIntegerField* m_heightField = nullptr;
  ThemedSlider* m_widthSlider = nullptr;
  ThemedSlider* m_heightSlider = nullptr;
  QPushButton* m_reset = nullptr;
  QPushButton* m_preview = nullptr;
};
