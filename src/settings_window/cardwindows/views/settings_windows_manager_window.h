#pragma once

#include "settings_window/cardwindows/settings_windows_manager_model.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

class AppSettings;
class ArchiverCompactIconButton;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QTreeView;
class QuilloraImmersiveWindowChrome;
class QuilloraToolkitWindowPinSession;
class SelectorIconButton;
class SettingsUndockedCardWindows;

// The Settings Windows window's content: a search field, the open windows by section (several can
// be selected; rows hidden by the search stay selected) and a bar that brings them to the front,
// pins or unpins, closes and pops parked cards in. The Pin and bring-to-front buttons act on the
// selection, or on every listed window while Alt is held when they are clicked; their right-click
// menus offer both.
class SettingsWindowsManagerWindowView : public QWidget {
  Q_OBJECT
 public:
  SettingsWindowsManagerWindowView(SettingsWindowsManagerStore& store, SettingsUndockedCardWindows& parked,
                                   AppSettings& settings, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return m_search; }
  QToolButton* clearSearchButton() const { return m_clear; }
  QTreeView* list() const { return m_list; }
  // The text shown in place of the list ("" while the list shows).
  QString placeholderText() const;
  SelectorIconButton* bringToFrontButton() const { return m_bring; }
  SelectorIconButton* pinButton() const { return m_pin; }
  ArchiverCompactIconButton* closeButton() const { return m_close; }
  ArchiverCompactIconButton* popInSelectedButton() const { return m_popInSelected; }
  ArchiverCompactIconButton* popInAllButton() const { return m_popInAll; }
  // The pop-in-all control for the title bar; the view keeps it up to date.
  QWidget* titleBarControls() const { return m_titleBarControls; }

  QList<SettingsWindowsManagerItemID> selection() const;
  void setSelection(const QList<SettingsWindowsManagerItemID>& ids);

  void bringToFront();
  void pinOrUnpin();
  void closeSelected();
  void popInSelected();
  void popIn(const SettingsWindowsManagerItemID& id);
  void popInAll();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void entriesChanged();
  void rebuildList();
  void listSelectionChanged();
  void refreshActions();
  QList<SettingsWindowsManagerEntry> selectedPinnable() const;
  bool ctrlHeld() const;

  SettingsWindowsManagerStore& m_store;
  SettingsUndockedCardWindows& m_parked;
  AppSettings& m_settings;
  QLineEdit* m_search = nullptr;
  QToolButton* m_clear = nullptr;
  QStackedWidget* m_stack = nullptr;
  QLabel* m_placeholder = nullptr;
  QTreeView* m_list = nullptr;
  QStandardItemModel* m_model = nullptr;
  SelectorIconButton* m_bring = nullptr;
  SelectorIconButton* m_pin = nullptr;
  ArchiverCompactIconButton* m_close = nullptr;
  ArchiverCompactIconButton* m_popInSelected = nullptr;
  ArchiverCompactIconButton* m_popInAll = nullptr;
  QWidget* m_titleBarControls = nullptr;
  // The selection, hidden rows included, in the list's order.
  QSet<SettingsWindowsManagerItemID> m_selection;
  bool m_syncingSelection = false;
};

// The one Settings Windows window: 460 × 400 centred whenever it opens (no frame is stored),
// pinnable, never listing itself. Closing it ends the controller; the next show() starts with an
// empty search and selection and unpinned. Interface thread only.
class SettingsWindowsManagerWindowController : public QObject {
  Q_OBJECT
 public:
  // Opens the window or brings it forward, activated; posts "QuilloraOwnWindowsVisibilityChanged".
  static void show();
  static SettingsWindowsManagerWindowController* current();
  // What the window lists and acts on (none: the shared store, parked panels and settings).
  static void setEnvironment(SettingsWindowsManagerStore* store, SettingsUndockedCardWindows* parked,
                             AppSettings* settings);

  void present();
  void close();
  void togglePinned();
  bool isWindowPinned() const;
  QWidget* window() const { return m_window; }
  SettingsWindowsManagerWindowView* view() const { return m_view; }
  QuilloraImmersiveWindowChrome* chrome() const { return m_chrome; }

 private:
  SettingsWindowsManagerWindowController(SettingsWindowsManagerStore& store, SettingsUndockedCardWindows& parked,
                                         AppSettings& settings);
  ~SettingsWindowsManagerWindowController() override;
  void windowWillClose();

  SettingsWindowsManagerStore& m_store;
  QuilloraToolkitWindowPinSession* m_pinSession;
  QPointer<QWidget> m_window;
  SettingsWindowsManagerWindowView* m_view = nullptr;
  QuilloraImmersiveWindowChrome* m_chrome = nullptr;
  bool m_closing = false;
};
