#pragma once

#include "archiver/interface/archiver_options_panel_id.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class ArchiverOptionsWindowController;
class ArchiverStore;
class QuilloraToolkitWindowPinSession;

// What one options window shows and whether it floats above other windows.
class ArchiverOptionsWindowSession : public QObject {
  Q_OBJECT
 public:
  ArchiverOptionsWindowSession(ArchiverOptionsPanelID panelID, ArchiverStore& store, QObject* parent = nullptr)
      : QObject(parent), panelID(panelID), store(store) {}

  QPointer<ArchiverOptionsWindowController> controller;
  const ArchiverOptionsPanelID panelID;
  ArchiverStore& store;
  bool isWindowPinned() const { return m_pinned; }
  void setWindowPinned(bool pinned) {
    if (pinned == m_pinned) return;
    m_pinned = pinned;
    emit isWindowPinnedChanged(pinned);
  }

 signals:
  void isWindowPinnedChanged(bool pinned);

 private:
  bool m_pinned = false;
};

// The window of one archiver options panel: at most one per panel, opened (or brought forward)
// by present(), pinnable, and remembering its frame under the panel's key. Closing the window
// ends its controller; the next present builds a new one. Every present, pin change and close
// posts "QuilloraOwnWindowsVisibilityChanged". Interface thread only.
class ArchiverOptionsWindowController : public QObject {
  Q_OBJECT
 public:
  // Opens the panel's window for `store`, or brings the open one forward (it keeps its store).
  static ArchiverOptionsWindowController* present(ArchiverOptionsPanelID panelID, ArchiverStore& store);
  // The open controller of the panel, or none.
  static ArchiverOptionsWindowController* controllerFor(ArchiverOptionsPanelID panelID);
  // The panels whose window is on screen, by display title.
  static QList<ArchiverOptionsPanelID> openWindows();

  ArchiverOptionsWindowSession& session() { return *m_session; }
  ArchiverOptionsPanelID panelID() const { return m_session->panelID; }
  QWidget* window() const { return m_window; }
  QuilloraImmersiveWindowChrome* chrome() const { return m_chrome; }
  void setPinned(bool pinned);

 private:
  ArchiverOptionsWindowController(ArchiverOptionsPanelID panelID, ArchiverStore& store);
  ~ArchiverOptionsWindowController() override;
  void show();
  void applyWindowLevel();
  bool restoreFrame();
  void saveFrame();
  void windowWillClose();

  ArchiverOptionsWindowSession* m_session;
  QuilloraToolkitWindowPinSession* m_pinSession;
  QPointer<QWidget> m_window;
  QPointer<QuilloraImmersiveWindowChrome> m_chrome;
  bool m_closing = false;
};
