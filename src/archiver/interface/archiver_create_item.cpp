#include "archiver/interface/archiver_create_item.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

ArchiverCreateItem ArchiverCreateItem::describing(const QString& url) {
  ArchiverCreateItem item;
  item.id = QUuid::createUuid();
  item.url = url;
  const QFileInfo info(url);
  item.name = archiverItemName(url);
  const bool readable = info.exists();
  const bool isFolder = readable ? info.isDir() : url.endsWith(QLatin1Char('/'));
  const QString fallbackKind = isFolder ? QStringLiteral("Folder") : QStringLiteral("File");
  if (!readable) {
    item.kind = fallbackKind;
    return item;
  }
  item.byteSize = isFolder ? 0 : info.size();
  const QDateTime modified = info.lastModified();
  if (modified.isValid()) item.modified = modified;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
  item.kind = type.isValid() && !type.isDefault() && !type.comment().isEmpty() ? type.comment() : fallbackKind;
  return item;
}

QString archiverItemName(const QString& url) {
  // A trailing slash would leave no last component to name the item by.
  return QFileInfo(url.endsWith(QLatin1Char('/')) && url.size() > 1 ? url.chopped(1) : url).fileName();
}

QString archiverItemSortLabel(ArchiverItemSort sort) {
  switch (sort) {
    case ArchiverItemSort::name: return QStringLiteral("Name");
    case ArchiverItemSort::size: return QStringLiteral("Size");
    case ArchiverItemSort::date: return QStringLiteral("Date Modified");
  }
  return {};
}
