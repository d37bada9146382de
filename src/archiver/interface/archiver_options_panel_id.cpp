#include "archiver/interface/archiver_options_panel_id.h"

namespace ArchiverOptionsPanelIDs {

QList<ArchiverOptionsPanelID> allCases() { return {ArchiverOptionsPanelID::completion}; }

QString rawValue(ArchiverOptionsPanelID id) {
  switch (id) {
    case ArchiverOptionsPanelID::completion: return QStringLiteral("completion");
  }
  return {};
}

std::optional<ArchiverOptionsPanelID> fromRawValue(const QString& raw) {
  for (ArchiverOptionsPanelID id : allCases())
    if (rawValue(id) == raw) return id;
  return std::nullopt;
}

QString displayTitle(ArchiverOptionsPanelID id) {
  switch (id) {
    case ArchiverOptionsPanelID::completion: return QStringLiteral("Completion Options");
  }
  return {};
}

QString frameKey(ArchiverOptionsPanelID id) {
  return QStringLiteral("QuilloraArchiverOptionsWindowFrame.") + rawValue(id);
}

}  // namespace ArchiverOptionsPanelIDs
