#pragma once

#include "platform/capture/shareable_content.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppSettings;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SelectableOptionButton;

// Where the microphone audio of an all-displays recording goes: into the file of one display, or
// into every display's file. Lists the displays itself (off the interface thread), again whenever
// a screen is added, removed or changes its geometry; only the newest load's answer is shown.
class AllDisplaysAudioTargetPicker : public QWidget {
  Q_OBJECT
 public:
  using DisplayLoader =
      std::function<void(std::function<void(std::optional<QList<ShareableDisplay>> displays, QString error)>)>;
  // How every picker reads the displays; none: the recording displays of the capture layer.
  static void setDisplayLoader(DisplayLoader loader);

  explicit AllDisplaysAudioTargetPicker(AppSettings& settings, QWidget* parent = nullptr);

  void loadAllDisplaysAudioDisplays();
  bool isLoading() const { return m_isLoading; }
  std::optional<QString> loadError() const { return m_loadError; }
  QList<ShareableDisplay> displays() const { return m_displays; }
  // The display whose tile is selected: the stored one, else the primary screen's (or first).
  quint32 chosenDisplayID() const;
  QList<SelectableOptionButton*> tiles() const { return m_tiles; }
  QString statusText() const;
  QPushButton* retryButton() const { return m_retry; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void watchScreens();
  int columnCount() const;

  AppSettings& m_settings;
  QList<ShareableDisplay> m_displays;
  bool m_isLoading = false;
  std::optional<QString> m_loadError;
  quint64 m_loadToken = 0;
  bool m_loadedOnce = false;
  SelectableOptionButton* m_oneFile = nullptr;
  SelectableOptionButton* m_everyFile = nullptr;
  QWidget* m_status = nullptr;
  QVBoxLayout* m_statusLayout = nullptr;
  QLabel* m_statusLabel = nullptr;
  QPushButton* m_retry = nullptr;
  QWidget* m_grid = nullptr;
  QList<SelectableOptionButton*> m_tiles;
  int m_builtColumns = 0;
  QLabel* m_footnote = nullptr;
};

// The "All-displays audio output" panel of the Recording Target card: nothing unless the setup
// records all displays with MobilityCore; then the picker while the microphone is on, else a line
// asking to turn it on.
class AllDisplaysAudioRecordingTargetSection : public QWidget {
  Q_OBJECT
 public:
  explicit AllDisplaysAudioRecordingTargetSection(AppSettings& settings, QWidget* parent = nullptr);
  AllDisplaysAudioTargetPicker* picker() const { return m_picker; }
  QLabel* microphoneHint() const { return m_hint; }
  // Shows what the settings call for now (also after the card placed the section again).
  void refresh();

 private:

  AppSettings& m_settings;
  QWidget* m_panel = nullptr;
  QPointer<AllDisplaysAudioTargetPicker> m_picker;
  QLabel* m_hint = nullptr;
};
