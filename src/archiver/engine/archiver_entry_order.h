#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One entry of an archive where the archive stores it, as a listing gives it: what it is, and
// how many bytes a tool hands out for it when asked to write the entries it is given to its
// standard output (7-Zip's "x -so", unzip's "-p", GNU tar's "-xO").
struct ArchiverListedEntry {
  enum class Kind { file, folder, link, hardLink, other };
  QString name;  // as listed: what a tool is given to find it
  Kind kind = Kind::file;
  qint64 streamedBytes = 0;       // a file's data; a link's target where the tool writes it out
  std::optional<QByteArray> target;  // a link's (or hard link's) target, where the listing says it
  std::optional<uint> permissions;   // the mode's permission bits, where listed
  std::optional<QDateTime> modified;
};

// The permission bits of a listed mode ("-rwxr-xr-x", "drwx------", "lrwxrwxrwx"); none for
// anything else.
std::optional<uint> archiverListedPermissions(const QString& mode);

// Where the extraction of the archive's entries, one after another, depends on their order: a
// name that is a link and something else (or a link twice), a folder and a file, or a file or a
// link with entries below it ("d", then "d/x"). Every tool treats these names its own way (one
// fails the whole archive, one follows a link it made, one leaves the older copy): their entries,
// and every entry below them, are placed by the coordinator itself, one after another as the
// archive holds them (ArchiverEntryReplay), and never given to a tool to write. With
// `everyLink`, every link is placed so, whatever else the archive holds (7-Zip's builds make and
// check links each in a way of their own).
struct ArchiverReplaySelection {
  QList<qsizetype> entries;  // indexes into the listed entries, in archive order
  // The listed names of the topmost of them, each once: a tool given these (to leave them out, or
  // to write them out) meets every chosen entry and no other where it takes a name with all that
  // is below it (7-Zip, GNU tar).
  QStringList roots;
  // The listed names of the chosen entries, each once: for a tool that takes names one by one
  // (unzip).
  QStringList names;
  // The roots a tool must not meet: all but the links chosen only because every link is (a tool
  // writes such a link as whatever it makes of links, which the coordinator then replaces; what
  // lies below a link is never written, as it is chosen anyway).
  QStringList keptFromTheTool;
  bool isEmpty() const { return entries.isEmpty(); }
};
ArchiverReplaySelection archiverReplaySelection(const QList<ArchiverListedEntry>& entries, bool everyLink);
// Whether an entry of `name` is among those the selection places, or lies below one of its roots.
bool archiverReplayCovers(const ArchiverReplaySelection& selection, const QString& name);

// Whether a tool's names of the entries it wrote ("-v", in the order written, folders with a
// trailing "/") show a name whose entries depend on their order: a name given twice, or a name
// without the trailing "/" that has another below it. Such an archive is listed once more
// (archiverReplaySelection) after the tool has run.
bool archiverNamesMayDependOnOrder(const QStringList& writtenNames);
