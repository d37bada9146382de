#pragma once

#include "archiver/engine/archiver_supported_archive.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What an extraction will write, learnt from the archive's listing before anything is written:
// how many entries, how many bytes, and (from 7-Zip's listings) which entries are symbolic links,
// which the coordinator makes itself.
struct ArchiverExtractionCensus {
  struct Link {
    QString path;
    std::optional<qint64> size;     // the length of its target, as listed
    std::optional<QString> target;  // when the listing says it
  };
  qint64 entries = 0;           // the entries to extract (the chosen ones and what they hold)
  std::optional<qint64> bytes;  // their listed sizes summed; absent when the listing has none
  QList<Link> links;            // in archive order
};

// Whether `path` is one of `selection` or lies inside one of its folders; with no selection,
// everything is. A trailing "/" on either side is ignored.
bool archiverMemberSelected(const QString& path, const QStringList& selection);

// Bytes this user may still write on the file system of `folder` (or of its nearest existing
// parent, when it does not exist yet); none when that cannot be told.
std::optional<qint64> archiverFreeBytes(const QString& folder);

// The refusal when `needed` bytes will not fit into `available`.
QString archiverNotEnoughSpaceMessage(qint64 needed, qint64 available);

// A lower bound of the bytes a tar archive unpacks to, read without unpacking it: a plain tar's
// own size; for a gzip tar the larger of the size its trailer records (modulo 4 GiB, and of its
// last member only) and what the compressed size alone implies. None for the other compressions.
std::optional<qint64> archiverTarUnpackedBytes(const QString& path, ArchiverSupportedArchive::Kind kind);
