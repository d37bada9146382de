#include "archiver/engine/archiver_tool_failure.h"

#include "platform/foundation/log.h"

#include <QStringList>
#include <initializer_list>

namespace ArchiverToolFailure {

namespace {

bool saysAny(const QString& lowered, std::initializer_list<const char*> markers) {
  for (const char* marker : markers)
    if (lowered.contains(QLatin1String(marker))) return true;
  return false;
}

QString toolName(Tool tool) {
  switch (tool) {
    case Tool::tar: return QStringLiteral("tar");
    case Tool::zip: return QStringLiteral("zip");
    case Tool::unzip: return QStringLiteral("unzip");
    case Tool::sevenZip: return QStringLiteral("7-Zip");
  }
  return {};
}

QString couldNot(Work work) {
  switch (work) {
    case Work::extract: return QStringLiteral("The archive could not be extracted.");
    case Work::create: return QStringLiteral("The archive could not be created.");
    case Work::test: return QStringLiteral("The archive did not pass its test.");
  }
  return {};
}

QString diskFull(Work work) {
  return work == Work::create ? QStringLiteral("The disk is full: the archive could not be written.")
                              : QStringLiteral("The disk is full: the archive could not be extracted.");
}

const QString& damaged() {
  static const QString text = QStringLiteral("The archive is damaged, or it is not the kind of archive its name says.");
  return text;
}

const QString& incomplete() {
  static const QString text =
      QStringLiteral("The archive is incomplete: it ends before its last entry (a download may have stopped early).");
  return text;
}

const QString& outOfMemory() {
  static const QString text = QStringLiteral("There was not enough memory to go through the archive.");
  return text;
}

// What the text says, when it says something we know.
QString fromText(Work work, const QString& lowered) {
  if (saysDiskFull(lowered)) return diskFull(work);
  if (saysAny(lowered, {"disk quota exceeded", "errno=122"}))
    return QStringLiteral("Your disk quota is used up: there is no room left for the files.");
  if (saysAny(lowered, {"read-only file system", "errno=30"}))
    return QStringLiteral("The destination is on a disk that cannot be written to.");
  if (saysAny(lowered, {"file name too long", "errno=36"}))
    return QStringLiteral("A name in the archive is too long for the destination's disk.");
  if (saysAny(lowered, {"input/output error", "errno=5 "}))
    return QStringLiteral("The disk reported an error while reading or writing.");
  if (saysAny(lowered, {"member name contains '..'", "contains a '..'", "path contains '..'"}))
    return QStringLiteral("The archive holds entries whose names lead outside the destination folder; they were refused.");
  // A file and a folder of the same name, which the coordinator keeps from the tools: should one
  // still meet them, that is what happened, not a full disk or a damaged archive.
  if (saysAny(lowered, {"checkdir error", "cannot delete old", "exists but is not directory", "cannot delete output folder",
                        "temporary link file is not empty", "errno=17 : file exists", "errno=20 : not a directory",
                        "errno=39 : directory not empty"}))
    return QStringLiteral("Some items could not be placed: the archive holds a file and a folder (or a link) of the same "
                          "name.");
  if (saysAny(lowered, {"cannot mknod", "cannot change ownership"}))
    return QStringLiteral("The archive holds special files that only the administrator can create.");
  if (saysAny(lowered, {"permission denied", "errno=13", "operation not permitted"}))
    return work == Work::create ? QStringLiteral("Permission was denied to read a chosen item or to write the archive.")
                                : QStringLiteral("Permission was denied to write the extracted files.");
  // pigz says "corrupted -- incomplete deflate data" (or "missing trailer", cut in its last eight
  // bytes) where gzip says "unexpected end of file".
  if (saysAny(lowered, {"unexpected eof", "unexpected end of", "premature end", "truncated", "end of file",
                        "incomplete deflate data", "missing trailer"}))
    return incomplete();
  if (saysAny(lowered, {"not in gzip format", "does not look like a tar archive", "invalid compressed data",
                        "corrupt", "data error", "crc failed", "bad crc", "headers error", "is not archive",
                        "cannot open the file as archive", "can not open the file as archive", "format not recognized",
                        "file format not", "end-of-central-directory signature not found", "not a zipfile",
                        "compressed data is corrupt", "unsupported compression", "skipping to next header"}))
    return damaged();
  if (saysAny(lowered, {"cannot allocate memory", "out of memory", "e_outofmemory", "errno=12"})) return outOfMemory();
  return {};
}

// What the tool's documented exit status means.
QString fromStatus(Tool tool, Work work, int status) {
  switch (tool) {
    case Tool::unzip:
      switch (status) {
        case 1: return QStringLiteral("unzip found problems in the archive and could not extract all of it.");
        case 2: case 3: return damaged();
        case 4: case 5: case 6: case 7: case 8: return outOfMemory();
        case 9: return QStringLiteral("The archive could not be found.");
        case 11: return QStringLiteral("The chosen items were not found in the archive.");
        // Also what unzip says when it could not replace a folder: the disk is full only when its
        // text says so (read before the status).
        case 50: return QStringLiteral("unzip could not write some of the files.");
        case 51: return incomplete();
        case 80: return QStringLiteral("The extraction was stopped.");
        case 81: return QStringLiteral("Some entries use a compression method or an encryption that unzip cannot read.");
        case 82: return QStringLiteral("The password is wrong.");
        default: break;
      }
      break;
    case Tool::zip:
      switch (status) {
        case 4: case 8: return outOfMemory();
        case 6: return QStringLiteral("A chosen file is too large for the ZIP format.");
        case 9: return QStringLiteral("The archive's creation was stopped.");
        case 10: return QStringLiteral("A temporary file could not be written; the disk may be full.");
        case 11: case 18: return QStringLiteral("A chosen item could not be read.");
        case 12: return QStringLiteral("There was nothing to archive.");
        case 14: return QStringLiteral("The archive could not be written; the disk may be full.");
        case 15: return QStringLiteral("The archive could not be created in the chosen folder.");
        default: break;
      }
      break;
    case Tool::sevenZip:
      switch (status) {
        case 8: return outOfMemory();
        case 255: return QStringLiteral("7-Zip was stopped before it finished.");
        default: break;
      }
      break;
    case Tool::tar: break;
  }
  return couldNot(work);
}

}  // namespace

bool saysDiskFull(const QString& toolText) {
  return saysAny(toolText.toLower(), {"no space left on device", "disk full", "errno=28", "enospc"});
}

QString describe(Tool tool, Work work, int exitStatus, const QString& toolText) {
  const QString plain = fromText(work, toolText.toLower());
  return plain.isEmpty() ? fromStatus(tool, work, exitStatus) : plain;
}

QString describeAndLog(Tool tool, Work work, int exitStatus, const QString& toolText) {
  qlog(QStringLiteral("📦 Archiver: %1 ended with status %2: %3").arg(toolName(tool)).arg(exitStatus).arg(toolText.trimmed().left(2000)));
  return describe(tool, work, exitStatus, toolText);
}

QString namesLedInside() {
  return QStringLiteral("Some entries had names that lead outside the destination folder; they were extracted inside it "
                        "instead.");
}

QString unzipWarning(const QString& toolText) {
  const QString lowered = toolText.toLower();
  if (saysAny(lowered, {"stripped absolute path", "skipped \"../\" path", "path component(s)"})) return namesLedInside();
  return QStringLiteral("unzip found minor problems in the archive, but every entry was extracted.");
}

}  // namespace ArchiverToolFailure
