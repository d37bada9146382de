#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class AppCorePerAppAudioSettingsModel;
class AppSettings;
class AudioInputDeviceSection;
class CompactInfoPanel;
class QLabel;

// The per-application audio input of the settings: the shared device chooser in an information
// panel, fed by the section's model, with a line saying the choice is locked while a recording
// runs. Each time it comes on screen it refreshes the devices.
class AppCorePerAppAudioSettingsSection : public QWidget {
  Q_OBJECT
 public:
  // Without `isLocked`, the shared recording manager decides and is observed. `model` (tests) is
  // taken over; none: a model over the shared catalogue.
  AppCorePerAppAudioSettingsSection(AppSettings& settings, const QColor& accent, std::function<bool()> isLocked = {},
                                    AppCorePerAppAudioSettingsModel* model = nullptr, QWidget* parent = nullptr);

  void refresh();
  AppCorePerAppAudioSettingsModel& model() const { return *m_model; }
  AudioInputDeviceSection* chooser() const { return m_chooser; }
  CompactInfoPanel* panel() const { return m_panel; }
  QLabel* lockLine() const { return m_lockLine; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  AppCorePerAppAudioSettingsModel* m_model;
  CompactInfoPanel* m_panel;
  AudioInputDeviceSection* m_chooser;
  QLabel* m_lockLine;
};
