#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class CaptureRunJournal;
class CaptureRunObserver;
class DiagnosticsWindow;
class DiagnosticsWindowController;
class NotificationCenter;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QuilloraToolkitWindowPinSession;
class UserDefaults;

// Per-window state the views observe.
class DiagnosticsWindowSession : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  QPointer<DiagnosticsWindowController> controller;
  bool isWindowPinned() const { return m_pinned; }
  void setWindowPinned(bool pinned) {
    m_pinned = pinned;
    emit pinnedChanged(pinned);
  }
 signals:
  void pinnedChanged(bool pinned);

 private:
  bool m_pinned = false;
};

// The read-only view of capture runs: the live run while one is open, else the journal of the
// last 30 days, with Copy, Export… and Delete diagnostics. One window at a time.
class DiagnosticsWindowController : public QObject {
  Q_OBJECT
 public:
  struct Dependencies {
    CaptureRunObserver* observer = nullptr;
    CaptureRunJournal* journal = nullptr;
    UserDefaults* defaults = nullptr;
    NotificationCenter* center = nullptr;
    static Dependencies shared();
  };
  // Asks where to save; calls done with the chosen path, or never when the user cancels.
  using SaveLocationChooser =
      std::function<void(QWidget* parent, const QString& proposedPath, std::function<void(const QString&)> done)>;

  explicit DiagnosticsWindowController(const Dependencies& dependencies, QObject* parent = nullptr);
  ~DiagnosticsWindowController() override;

  // The open window's controller, or null.
  static DiagnosticsWindowController* current();
  // Brings the open window forward, or creates one; posts "QuilloraOwnWindowsVisibilityChanged".
  static DiagnosticsWindowController* open(const Dependencies& dependencies = Dependencies::shared());
  // Replaces the save dialog (tests); an empty chooser restores the dialog.
  static void setSaveLocationChooser(SaveLocationChooser chooser);

  QWidget* window() const;
  DiagnosticsWindowSession* session() const { return m_session; }
  void setPinned(bool pinned);

  QString exportText() const;
  QString displayText() const;
  QString statusText() const;

  void copy();
  void exportDiagnostics();
  void deleteDiagnostics();  // after the user confirms

 private:
  friend class DiagnosticsWindow;
  void buildWindow();
  void refresh();
  void scrollToEnd();
  void saveFrame();
  void windowShown();
  void windowWillClose();
  void postVisibilityChanged();

  Dependencies m_deps;
  DiagnosticsWindowSession* m_session;
  QuilloraToolkitWindowPinSession* m_pinSession;
  QPointer<DiagnosticsWindow> m_window;
  QLabel* m_status = nullptr;
  QPlainTextEdit* m_text = nullptr;
  QPushButton* m_copy = nullptr;
  QPushButton* m_export = nullptr;
  QPushButton* m_pin = nullptr;
};

// One block of diagnostics text with a copy button (the guide window shows it).
class DiagnosticsTextExportSheet : public QWidget {
  Q_OBJECT
 public:
  DiagnosticsTextExportSheet(const QString& title, const QString& text, const QString& copyButtonTitle,
                             QWidget* parent = nullptr);
  QString title() const { return m_title; }

 private:
  QString m_title;
  QString m_text;
};
