#pragma once

#include <QWidget>

class CameraCoreWindowSession;
class QToolButton;
class QuilloraImmersiveWindowChrome;

// The camera window's frame: the common immersive title bar with the pin control and, in the
// primary window, the document side panel, video loupe and live filters buttons, around the
// window's content.
class CameraCoreWindowChrome : public QWidget {
  Q_OBJECT
 public:
  CameraCoreWindowChrome(CameraCoreWindowSession& session, QWidget* content, QWidget* parent = nullptr);

  // The side panel shapes the primary window's layout while its setting is on.
  bool isSidePanelLayoutActive() const;
  void togglePin();
  void toggleDocumentSidePanel();
  void toggleVideoLoupe();
  void openLiveFiltersGuide();

  QToolButton* documentSidePanelButton() const { return m_sidePanelButton; }
  QToolButton* videoLoupeButton() const { return m_loupeButton; }
  QToolButton* liveFiltersButton() const { return m_filtersButton; }
  QuilloraImmersiveWindowChrome* immersiveChrome() const { return m_chrome; }

 private:
  QWidget* makeToolButtons();
  void refreshToolButtons();
  void sidePanelLayoutChanged();

  CameraCoreWindowSession& m_session;
  QuilloraImmersiveWindowChrome* m_chrome = nullptr;
  QToolButton* m_sidePanelButton = nullptr;
  QToolButton* m_loupeButton = nullptr;
  QToolButton* m_filtersButton = nullptr;
  bool m_lastSidePanelLayout = false;
};
