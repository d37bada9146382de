#pragma once

#include "capture_targets/launcher_pickers.h"

#include <QList>
#include <QWidget>

class AppSettings;
class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The "Running Launchers" guide window's content: the running applications that can start a
// game, searchable, system applications hidden unless asked for. Choosing one registers it as a
// launcher and closes the window. The list is read afresh (off the interface thread) when the
// sheet is shown and whenever the search or the checkbox changes.
class RunningLaunchersSheet : public QWidget {
  Q_OBJECT
 public:
  explicit RunningLaunchersSheet(AppSettings& settings, QWidget* parent = nullptr);

  void setRunningLaunchers(const QList<LauncherPickers::RunningLauncher>& launchers);
  QList<LauncherPickers::RunningLauncher> filteredApps() const;
  QString stateText() const;  // the count caption, or the empty-state message
  // Chooses the row of `bundleID`, as a click on it does.
  void choose(const QString& bundleID);
  QLineEdit* searchField() const { return m_search; }
  QCheckBox* hideSystemAppsBox() const { return m_hideSystem; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void reload();
  void rebuild();

  AppSettings& m_settings;
  QList<LauncherPickers::RunningLauncher> m_running;
  QLineEdit* m_search = nullptr;
  QToolButton* m_clearSearch = nullptr;
  QCheckBox* m_hideSystem = nullptr;
  QStackedWidget* m_stack = nullptr;
  QLabel* m_message = nullptr;
  QLabel* m_count = nullptr;
  QWidget* m_rows = nullptr;
  QVBoxLayout* m_rowsLayout = nullptr;
  quint64 m_loadGeneration = 0;
};

namespace LauncherPickers {
// The application chooser for the application that starts a game; returns at once, and a chosen
// application is registered when the chooser closes.
void presentLauncherOpenPanel(AppSettings& settings);
}  // namespace LauncherPickers
