#include "archiver/interface/extract_session.h"

namespace {

template <class T, class Signal>
void assignExtractField(ExtractSession* session, T& field, const T& value, Signal signal) {
  if (field == value) return;
  field = value;
  emit(session->*signal)();
}

}  // namespace

void ExtractSession::setArchiveURL(const std::optional<QString>& url) {
  assignExtractField(this, m_archiveURL, url, &ExtractSession::archiveURLChanged);
}
void ExtractSession::setPassword(const QString& password) {
  assignExtractField(this, m_password, password, &ExtractSession::passwordChanged);
}
void ExtractSession::setNeedsPassword(bool needs) {
  assignExtractField(this, m_needsPassword, needs, &ExtractSession::needsPasswordChanged);
}
void ExtractSession::setPasswordError(const std::optional<QString>& error) {
  assignExtractField(this, m_passwordError, error, &ExtractSession::passwordErrorChanged);
}
void ExtractSession::setAssessWarning(const std::optional<QString>& warning) {
  assignExtractField(this, m_assessWarning, warning, &ExtractSession::assessWarningChanged);
}
void ExtractSession::setArchiveInfo(const std::optional<ArchiverArchiveInfo>& info) {
  assignExtractField(this, m_archiveInfo, info, &ExtractSession::archiveInfoChanged);
}
void ExtractSession::setIsInspecting(bool inspecting) {
  assignExtractField(this, m_isInspecting, inspecting, &ExtractSession::isInspectingChanged);
}
void ExtractSession::setExtractAllMembersFlag(bool all) {
  assignExtractField(this, m_extractAllMembers, all, &ExtractSession::extractAllMembersChanged);
}
void ExtractSession::setSelectedMemberPaths(const QSet<QString>& paths) {
  assignExtractField(this, m_selectedMemberPaths, paths, &ExtractSession::selectedMemberPathsChanged);
}

void ExtractSession::reset() {
  setArchiveURL(std::nullopt);
  setPassword(QString());
  setNeedsPassword(false);
  setPasswordError(std::nullopt);
  setAssessWarning(std::nullopt);
  setArchiveInfo(std::nullopt);
  setIsInspecting(false);
  setExtractAllMembersFlag(true);
  setSelectedMemberPaths({});
}

void ExtractSession::load(const QString& archiveURL) {
  setArchiveURL(archiveURL);
  setPassword(QString());
  setNeedsPassword(false);
  setPasswordError(std::nullopt);
  setAssessWarning(std::nullopt);
  setArchiveInfo(std::nullopt);
}

QSet<QString> ExtractSession::listedPaths() const {
  QSet<QString> paths;
  if (!m_archiveInfo) return paths;
  for (const ArchiveMemberPreview& member : m_archiveInfo->members) paths.insert(member.path);
  return paths;
}

void ExtractSession::apply(const ArchiverArchiveInfo& info) {
  setArchiveInfo(info);
  setNeedsPassword(info.needsPassword);
  setAssessWarning(info.warningMessage);
  setPasswordError(std::nullopt);
  const QSet<QString> listed = listedPaths();
  if (m_extractAllMembers) setSelectedMemberPaths(listed);
  else setSelectedMemberPaths(QSet<QString>(m_selectedMemberPaths).intersect(listed));
}

void ExtractSession::setExtractAllMembers(bool all) {
  setExtractAllMembersFlag(all);
  if (all) setSelectedMemberPaths(listedPaths());
}

std::optional<QStringList> ExtractSession::requestedMemberPaths() const {
  if (m_extractAllMembers || m_selectedMemberPaths.isEmpty()) return std::nullopt;
  return QStringList(m_selectedMemberPaths.cbegin(), m_selectedMemberPaths.cend());
}
