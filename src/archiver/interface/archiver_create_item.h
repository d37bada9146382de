#pragma once

#include "archiver/engine/archive_format.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

// One file or folder staged for a new archive, as the lists show it.
struct ArchiverCreateItem {
  QUuid id;            // new for every staged item
  QString url;         // the item as dropped or chosen (a local path)
  QString name;        // last path component, extension included
  qint64 byteSize = 0; // a file's size; 0 for a folder or an unreadable file
  QString kind;        // the content type's description ("PNG image"), else "Folder" or "File"
  std::optional<QDateTime> modified;

  static ArchiverCreateItem describing(const QString& url);

  bool operator==(const ArchiverCreateItem&) const = default;
};

// The name an item is listed by: the path's last component ("photo.png"), a trailing slash aside.
QString archiverItemName(const QString& url);

// The order the staged items are listed in; the job keeps the staging order whatever it is.
enum class ArchiverItemSort { name, size, date };

template <>
struct ArchiverRawValues<ArchiverItemSort> {
  static constexpr std::array<std::pair<ArchiverItemSort, const char*>, 3> table{
      {{ArchiverItemSort::name, "name"}, {ArchiverItemSort::size, "size"}, {ArchiverItemSort::date, "date"}}};
};

// "Name", "Size", "Date Modified": the sort menu's labels.
QString archiverItemSortLabel(ArchiverItemSort sort);
