#pragma once

#include "archiver/engine/archiver_jobs.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The one archive the user is preparing to extract: which archive, what its inspection found,
// the typed password and how it fared, and which members to extract. It does no file work; the
// extract workflow inspects and extracts. Every write notifies only when the value really
// changes, so views do not redraw for a value already shown. Interface thread only.
class ExtractSession : public QObject {
  Q_OBJECT
 public:
  explicit ExtractSession(QObject* parent = nullptr) : QObject(parent) {}

  std::optional<QString> archiveURL() const { return m_archiveURL; }
  QString password() const { return m_password; }
  bool needsPassword() const { return m_needsPassword; }
  std::optional<QString> passwordError() const { return m_passwordError; }
  std::optional<QString> assessWarning() const { return m_assessWarning; }
  const std::optional<ArchiverArchiveInfo>& archiveInfo() const { return m_archiveInfo; }
  bool isInspecting() const { return m_isInspecting; }
  bool extractAllMembers() const { return m_extractAllMembers; }
  const QSet<QString>& selectedMemberPaths() const { return m_selectedMemberPaths; }

  void setArchiveURL(const std::optional<QString>& url);
  void setPassword(const QString& password);
  void setNeedsPassword(bool needs);
  void setPasswordError(const std::optional<QString>& error);
  void setAssessWarning(const std::optional<QString>& warning);
  void setArchiveInfo(const std::optional<ArchiverArchiveInfo>& info);
  void setIsInspecting(bool inspecting);
  // The flag alone; the review step's toggle goes through setExtractAllMembersSelecting.
  void setExtractAllMembersFlag(bool all);
  void setSelectedMemberPaths(const QSet<QString>& paths);

  // Every field back to its initial value.
  void reset();
  // A newly chosen archive: its URL, and no password, password state, warning or listing.
  void load(const QString& archiveURL);
  // Stores an inspection result; the selection keeps only listed members (all of them while
  // the whole archive is to be extracted).
  void apply(const ArchiverArchiveInfo& info);
  // Sets the flag; turning it on selects every listed member.
  void setExtractAllMembers(bool all);
  // The job's member list: none for the whole archive, and none for an empty selection.
  std::optional<QStringList> requestedMemberPaths() const;

 signals:
  void archiveURLChanged();
  void passwordChanged();
  void needsPasswordChanged();
  void passwordErrorChanged();
  void assessWarningChanged();
  void archiveInfoChanged();
  void isInspectingChanged();
  void extractAllMembersChanged();
  void selectedMemberPathsChanged();

 private:
  QSet<QString> listedPaths() const;

  std::optional<QString> m_archiveURL;
  QString m_password;
  bool m_needsPassword = false;
  std::optional<QString> m_passwordError;
  std::optional<QString> m_assessWarning;
  std::optional<ArchiverArchiveInfo> m_archiveInfo;
  bool m_isInspecting = false;
  bool m_extractAllMembers = true;
  QSet<QString> m_selectedMemberPaths;
};
