#pragma once

#include "archiver/interface/archiver_destination.h"
#include "archiver/interface/archiver_view_state.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class UserDefaults;

// The archiver's destination folders, and the one chosen for creating and the one chosen for
// extracting. Remembered in the user defaults; a listed folder that is later deleted stays listed
// and simply stops resolving. Interface thread only.
class ArchiverDestinationStore : public QObject {
  Q_OBJECT
 public:
  static inline const QString destinationsKey = QStringLiteral("QuilloraArchiverDestinationsV2");
  static inline const QString selectedDestinationKey = QStringLiteral("QuilloraArchiverSelectedDestinationV2");
  static inline const QString selectedExtractDestinationKey =
      QStringLiteral("QuilloraArchiverSelectedExtractDestinationV2");

  // Loads the stored list (or the built-ins) and both selections, selecting the first
  // destination for a selection that is still empty.
  explicit ArchiverDestinationStore(UserDefaults& defaults, QObject* parent = nullptr);
  ArchiverDestinationStore();  // the standard user defaults

  const QList<ArchiverDestination>& destinations() const { return m_destinations; }
  void setDestinations(const QList<ArchiverDestination>& destinations);  // in memory only; save() stores
  QString selectedDestinationID() const { return m_selectedDestinationID; }
  QString selectedExtractDestinationID() const { return m_selectedExtractDestinationID; }
  // Setting either selection writes its key at once.
  void setSelectedDestinationID(const QString& id);
  void setSelectedExtractDestinationID(const QString& id);

  void load();
  void save();
  // Downloads, Desktop and Documents (the user's XDG folders), then ~/Projects when it exists.
  static QList<ArchiverDestination> builtInDestinations();
  void select(const ArchiverDestination& destination, ArchiverMode mode);
  // Selects the folder for the mode, adding it first unless a destination has exactly its path.
  void addCustomDestination(const QString& folderPath, ArchiverMode mode);
  // The folder of that destination; when it has none (unknown id, folder gone), the first
  // destination's; none when that is gone too or the list is empty.
  std::optional<QString> url(const QString& destinationID) const;

 signals:
  void destinationsChanged();
  void selectedDestinationIDChanged();
  void selectedExtractDestinationIDChanged();

 private:
  UserDefaults& m_defaults;
  QList<ArchiverDestination> m_destinations;
  QString m_selectedDestinationID;
  QString m_selectedExtractDestinationID;
};
