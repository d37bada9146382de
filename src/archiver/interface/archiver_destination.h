#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A folder the archiver can write into: one of the user's own folders, or one the user added.
struct ArchiverDestination {
  QString id;          // "downloads", "desktop", "documents", "projects", or an upper-case UUID
  QString label;       // what the lists show
  QString path;        // absolute path of the folder
  bool isBuiltIn = false;
  QString symbolName;  // the symbol beside the label, stored as given

  // The folder to use: the trimmed path when something exists there; none otherwise.
  std::optional<QString> resolvedURL() const;

  bool operator==(const ArchiverDestination&) const = default;

  // The stored form: a JSON array of objects with all five members. Any object lacking a member,
  // or holding one of the wrong type, makes the whole array unreadable (none).
  static QByteArray encodeList(const QList<ArchiverDestination>& destinations);
  static std::optional<QList<ArchiverDestination>> decodeList(const QByteArray& json);
};
