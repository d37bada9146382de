#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class AppSettings;
class QPushButton;

// A floating guide panel next to the recording cards: one panel per controller, made on first
// use; presenting puts fresh content in, unpins a panel that was hidden, and brings it to the
// front. Escape or closing hides it. Main thread only.
class RecordingGuidePanelController : public QObject {
  Q_OBJECT
 public:
  QWidget* panel() const { return m_panel; }
  bool isVisible() const { return m_panel && m_panel->isVisible(); }

 protected:
  RecordingGuidePanelController(QString objectName, QString title);
  void presentContent(const QString& body);

 private:
  QString m_objectName;
  QString m_title;
  QPointer<QWidget> m_panel;
};

// What MOV and MP4, H.264 and H.265 mean for a recording.
class RecordingFormatGuidePanelController : public RecordingGuidePanelController {
  Q_OBJECT
 public:
  static RecordingFormatGuidePanelController& shared();
  void present();

 private:
  RecordingFormatGuidePanelController();
};

// How a capture starts with the given engine ("sc", "appcore", "cameracore").
class StartBehaviorGuidePanelController : public RecordingGuidePanelController {
  Q_OBJECT
 public:
  static StartBehaviorGuidePanelController& shared();
  void present(const QString& engine);

 private:
  StartBehaviorGuidePanelController();
};

// The "Guides" row of the recording cards: chips that open the recording guides. The Quick setup
// chip (screen engines only) is disabled and drawn at half opacity while `isQuickSetupEnabled`
// is false; "All Displays" shows only in all-displays recording mode.
class RecordingTabGuidesSection : public QWidget {
  Q_OBJECT
 public:
  RecordingTabGuidesSection(AppSettings& settings, bool isQuickSetupEnabled, QWidget* parent = nullptr);
  QPushButton* quickSetupChip() const { return m_quickSetup; }

 private:
  QPushButton* m_quickSetup = nullptr;
};
