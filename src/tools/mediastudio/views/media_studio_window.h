#pragma once

#include "archiver/interface/views/archiver_main_menu_controller.h"
#include "history/capture_history_item.h"
#include "tools/mediastudio/media_studio_mode.h"

#include <QList>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

class ArchiverWorkspaceView;
class BatchModeView;
class MediaStudioSession;
class QStackedWidget;
class QVBoxLayout;
class QuilloraImmersiveWindowChrome;
class QuilloraToolkitWindowPinSession;
class ToolsModeSwitcher;

// Shows the Media Studio window in `mode` (lastUsed: the remembered mode), handing it the files
// and captures given. The window is made once and kept for the life of the process: every later
// opening shows the same window with its batch queue and archive work as they were. Interface
// thread only.
void openMediaStudioWindow(MediaStudioMode mode, const std::optional<QStringList>& prefilledURLs = std::nullopt,
                           const std::optional<QList<CaptureHistoryItem>>& historyItems = std::nullopt);
// The archiver's menu bar is shown exactly while the Media Studio window is active and in archive
// mode.
void syncArchiverMainMenu();
// The Media Studio window once opened, else none.
QWidget* mediaStudioWindow();
QuilloraToolkitWindowPinSession& mediaStudioPinSession();

// The archive mode: the archiver workspace of the session's store. Shown, or switched to, it
// asks the store back to create mode when idle and hands it the files waiting in the session.
class ArchiveModeView : public QWidget {
  Q_OBJECT
 public:
  explicit ArchiveModeView(MediaStudioSession& session, QWidget* parent = nullptr);
  ArchiverWorkspaceView* workspace() const { return m_workspace; }
  void consumePendingPrefilledURLs();
  // The view came into sight or the session switched to archive mode.
  void modeShown();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  MediaStudioSession& m_session;
  ArchiverWorkspaceView* m_workspace;
};

// The window's root: the chrome with the session's title and the pin control, the archiver menu
// bar's place under it, the mode switcher and the mode's content.
class MediaStudioHostView : public QWidget {
  Q_OBJECT
 public:
  MediaStudioHostView(MediaStudioSession& session, QuilloraToolkitWindowPinSession& pinSession,
                      QWidget* parent = nullptr);
  QuilloraImmersiveWindowChrome* chrome() const { return m_chrome; }
  ToolsModeSwitcher* modeSwitcher() const { return m_switcher; }
  ArchiveModeView* archiveMode() const { return m_archive; }
  BatchModeView* batchMode() const { return m_batch; }
  QWidget* currentModeView() const;
  QMenuBar* menuBar() const { return m_menuBar; }
  void showMenuBar(QMenuBar* bar);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refreshMode();

  MediaStudioSession& m_session;
  QuilloraImmersiveWindowChrome* m_chrome;
  QVBoxLayout* m_menuSlot;
  QPointer<QMenuBar> m_menuBar;
  ToolsModeSwitcher* m_switcher;
  QStackedWidget* m_modes;
  BatchModeView* m_batch;
  ArchiveModeView* m_archive;
};

// The Media Studio window: closing only hides it; becoming active or not, and closing, bring
// the archiver menu bar into line.
class MediaStudioWindow : public QWidget, public ArchiverMenuBarHost {
  Q_OBJECT
 public:
  MediaStudioWindow(MediaStudioSession& session, QuilloraToolkitWindowPinSession& pinSession);
  MediaStudioHostView* hostView() const { return m_host; }
  void showArchiverMenuBar(QMenuBar* bar) override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void focusFirstControl();
  MediaStudioHostView* m_host;
};

// The recent-captures card's "Batch convert…": the Media Studio in batch mode.
class BatchScreenshotConverterPresenter {
 public:
  static BatchScreenshotConverterPresenter& shared();
  void present();
};
