#pragma once

#include "capture_targets/app_info.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;

// Chooses one application: the installed ones (desktop entries of Type=Application that are
// neither Hidden nor NoDisplay) and the running ones, each once, by name with icon, narrowed by a
// search over name and identifier. OK gives the application's identifier (its desktop-file id, as
// the capture rules name applications); Cancel, Escape and closing give nothing. The list is read
// off the interface thread when the chooser opens.
class ApplicationChooser : public QDialog {
  Q_OBJECT
 public:
  // Called exactly once, when the chooser closes: the chosen identifier, or none.
  using Completion = std::function<void(const std::optional<QString>& bundleID)>;

  ApplicationChooser(const QString& title, const QString& message, QWidget* parent = nullptr);

  // Opens a chooser without blocking (window-modal over `parent` when there is one) and reads the
  // candidates; the chooser deletes itself when it closes.
  static ApplicationChooser* present(QWidget* parent, const QString& title, const QString& message, Completion done);

  // One application as read off the interface thread: its icon is made on the interface thread.
  struct Candidate {
    QString bundleID;
    QString name;
    QString iconName;  // an Icon= value
  };
  // Installed and running applications, each identifier once (the running one's name and icon
  // win), in the one order of application lists. Reads files and the window server: off the
  // interface thread.
  static QList<Candidate> readCandidates();
  // The installed part alone, from a list of entries.
  static QList<Candidate> installedCandidates(const QList<DesktopEntry>& entries);
  // The records with their icons; on the interface thread.
  static QList<AppInfo> withIcons(const QList<Candidate>& candidates);

  void setCandidates(const QList<AppInfo>& candidates);
  QList<AppInfo> candidates() const { return m_candidates; }
  // The identifiers the list shows under the current search, in order.
  QStringList shownBundleIDs() const;
  std::optional<QString> selectedBundleID() const;
  // Selects the row of `bundleID` when it is shown; false otherwise.
  bool selectBundleID(const QString& bundleID);
  QLineEdit* searchField() const { return m_search; }
  QListWidget* list() const { return m_list; }
  QDialogButtonBox* buttons() const { return m_buttons; }
  bool isLoading() const { return m_loading; }

 signals:
  void candidatesLoaded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadCandidates();
  void rebuild();
  void updateOkButton();

  QList<AppInfo> m_candidates;
  QLabel* m_message = nullptr;
  QLineEdit* m_search = nullptr;
  QListWidget* m_list = nullptr;
  QLabel* m_state = nullptr;
  QDialogButtonBox* m_buttons = nullptr;
  bool m_loading = false;
};
