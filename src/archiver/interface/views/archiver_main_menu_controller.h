#pragma once

#include "archiver/interface/archiver_view_state.h"

#include <QAction>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class ArchiverStore;
class QMenu;

// A window that can show the archiver's menu bar under its title bar (X11 has no global menu).
class ArchiverMenuBarHost {
 public:
  virtual ~ArchiverMenuBarHost() = default;
  // Shows `bar` (the window takes it over) in place of the one shown before, which goes; null
  // shows none.
  virtual void showArchiverMenuBar(QMenuBar* bar) = 0;
};

// What the menu's application items reach above this area; installed at start-up. An empty one
// does nothing.
struct ArchiverApplicationCommands {
  std::function<void()> openSettings;  // the settings window, no tab given
  std::function<void()> quit;
  std::function<void()> showHelp;      // the feature guide
};

// Receives the archiver menu's actions and forwards them to the store; every action does
// nothing once the store is gone (closing the window needs only the window).
class ArchiverMenuTarget : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  QPointer<ArchiverStore> store;
  QPointer<QWidget> window;

  void openSettings(QAction* sender);
  void createArchive(QAction* sender);
  void extractArchive(QAction* sender);
  void combineSplitFiles(QAction* sender);
  void closeWindow(QAction* sender);
  void selectFormat(QAction* sender);
  void selectCompressionLevel(QAction* sender);
  void toggleEncryption(QAction* sender);
  void setEncryptionPassword(QAction* sender);
  void selectVolumeSplit(QAction* sender);
  void selectDestination(QAction* sender);
  void addDestination(QAction* sender);
  void selectNamingMode(QAction* sender);
  void setCustomArchiveName(QAction* sender);
  void presentCompletionOptions(QAction* sender);
  void cleanTemporaryDirectories(QAction* sender);
  void toggleReplaceExistingFiles(QAction* sender);
  void toggleDeleteSourcesAfterCreate(QAction* sender);
  void toggleDeleteArchiveAfterExtract(QAction* sender);
  void toggleTestArchiveAfterCreate(QAction* sender);
  void toggleStoreSymlinksAsLinks(QAction* sender);

 private:
  void rebuild();
};

// The archiver's own menu bar, shown in the Media Studio window while that window is active and
// in archive mode: the application, File, Edit, View, Archiver, Window and Help menus. The
// Archiver menu mirrors every remembered option of the store with check marks and is rebuilt
// each time it opens. One for the process; it holds the store and the window weakly.
class ArchiverMainMenuController : public QObject {
  Q_OBJECT
 public:
  static ArchiverMainMenuController& shared();
  static void setApplicationCommands(ArchiverApplicationCommands commands);
  static const ArchiverApplicationCommands& applicationCommands();

  // Keeps the store and the window (an ArchiverMenuBarHost) and shows the archiver menu bar in
  // the window; a further call for the same window rebuilds the Archiver menu in the bar shown.
  void activate(ArchiverStore& store, QWidget* window);
  // Takes the bar out of the window and forgets the store and the window.
  void deactivate();

  bool isActive() const { return !m_menuBar.isNull(); }
  QMenuBar* menuBar() const { return m_menuBar; }
  QMenu* archiverMenu() const;
  ArchiverMenuTarget& menuTarget() { return *m_menuTarget; }
  // Rebuilds the Archiver menu from the store; nothing while the store is gone.
  void rebuildArchiverMenu();

  QAction* formatMenuItem() const { return m_formatMenuItem; }
  QAction* encryptionMenuItem() const { return m_encryptionMenuItem; }
  QAction* archiveDestinationMenuItem() const { return m_archiveDestinationMenuItem; }
  QAction* extractDestinationMenuItem() const { return m_extractDestinationMenuItem; }
  QAction* namingMenuItem() const { return m_namingMenuItem; }

 private:
  ArchiverMainMenuController();
  QMenuBar* buildMenuBar();
  void fillDestinationMenu(QMenu* menu, ArchiverMode purpose);

  QPointer<ArchiverStore> m_store;
  QPointer<QWidget> m_window;
  ArchiverMenuTarget* m_menuTarget;
  QPointer<QMenuBar> m_menuBar;
  QPointer<QAction> m_archiverMenuItem;
  QPointer<QAction> m_formatMenuItem;
  QPointer<QAction> m_encryptionMenuItem;
  QPointer<QAction> m_archiveDestinationMenuItem;
  QPointer<QAction> m_extractDestinationMenuItem;
  QPointer<QAction> m_namingMenuItem;
};
