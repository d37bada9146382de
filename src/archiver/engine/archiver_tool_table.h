#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

// Where the system archive tools live. The runners take the table as an argument so that tests
// can point a tool at a missing path or a recording wrapper.
struct ArchiverToolTable {
  QString zip = QStringLiteral("/usr/bin/zip");
  QString unzip = QStringLiteral("/usr/bin/unzip");
  QString zipinfo = QStringLiteral("/usr/bin/zipinfo");
  QString tar = QStringLiteral("/usr/bin/tar");
  // What tells an extraction's size without unpacking: gzip counts a stream, xz reads its index.
  QString gzip = QStringLiteral("/usr/bin/gzip");
  // pigz reads a gzip stream in threads of its own (reading, inflating, checking, writing): where
  // it is installed, a gzip tar is read through it rather than through GNU tar's gzip.
  QString pigz = QStringLiteral("/usr/bin/pigz");
  QString xz = QStringLiteral("/usr/bin/xz");

  static ArchiverToolTable system() { return {}; }
};

// True when `path` names an executable regular file.
bool archiverToolIsExecutable(const QString& path);

// The requested member paths as they go to a tool: each exactly as listed (leading and trailing
// spaces belong to a name), empty ones left out.
QStringList archiverRequestedMembers(const std::optional<QStringList>& memberPaths);

// The environment of the system ZIP and tar tools: the fixed one with the system PATH and a
// UTF-8 locale, so names and messages come out the same on every desktop.
QProcessEnvironment archiverSystemToolEnvironment();

// Makes the destination folder of an extraction, with missing parents. Empty on success, else
// the reason. `created` tells whether the folder is new (a cancelled or failed run may then
// remove it whole; a folder that was there is never removed).
QString archiverPrepareDestination(const QString& folder, bool* created);
