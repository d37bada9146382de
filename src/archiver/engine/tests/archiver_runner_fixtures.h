#pragma once

#include "archiver/engine/archiver_tool_run.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// Small helpers the runner tests share: files on disk, crafted archives made by python3, and
// the real tools run directly.
namespace ArchiverRunnerFixtures {

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that compress poorly, so that compressing many of them keeps a tool busy long enough
// to be cancelled mid-run.
inline QByteArray noiseBytes(qsizetype size) {
  QByteArray noise(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919) ^ (i >> 9));
  return noise;
}

inline void writeExecutable(const QString& path, const QByteArray& script) {
  writeFile(path, script);
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Runs a python3 script with the given arguments (sys.argv[1:]); true when it succeeds.
inline bool runPython(const QString& script, const QStringList& arguments) {
  return runCapturedTool(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments)
      .succeeded();
}

// `size` bytes of text-like content at `path`: it compresses, so every tool takes a while to
// unpack it.
inline bool writeWordsFile(const QString& path, qint64 size) {
  return runPython(QStringLiteral("import random, sys\n"
                                  "rng = random.Random(7)\n"
                                  "words = [('w%d' % i).encode() for i in range(3000)]\n"
                                  "chunk = b' '.join(rng.choice(words) for _ in range(100000))\n"
                                  "with open(sys.argv[1], 'wb') as out:\n"
                                  "    written = 0\n"
                                  "    while written < int(sys.argv[2]):\n"
                                  "        out.write(chunk); written += len(chunk)\n"),
                   {path, QString::number(size)});
}

// A ZIP whose members are the given names, each holding its own name as bytes.
inline bool craftZip(const QString& archivePath, const QStringList& names) {
  return runPython(QStringLiteral("import sys, zipfile\n"
                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                  "    for n in sys.argv[2:]: z.writestr(n, n)\n"),
                   QStringList{archivePath} + names);
}

// A tar whose members are the given names, each holding its own name as bytes.
inline bool craftTar(const QString& archivePath, const QStringList& names) {
  return runPython(QStringLiteral("import io, sys, tarfile\n"
                                  "with tarfile.open(sys.argv[1], 'w', format=tarfile.GNU_FORMAT) as t:\n"
                                  "    for n in sys.argv[2:]:\n"
                                  "        data = n.encode('utf-8', 'surrogateescape')\n"
                                  "        info = tarfile.TarInfo(n); info.size = len(data); info.mtime = 1700000000\n"
                                  "        t.addfile(info, io.BytesIO(data))\n"),
                   QStringList{archivePath} + names);
}

inline QString toolOutput(const QString& tool, const QStringList& arguments) {
  return runCapturedTool(tool, arguments).outputText;
}

// The entries of a folder (recursively, relative paths), sorted.
// Writes an archive (ZIP, tar or gzip tar, by its name) of `entries`, a Python list of (name,
// data): bytes for a file, a str for a symbolic link to it; "OUT" in it stands for `outside`.
// Names may repeat, in the order given.
// Entries are (name, bytes) for a file, (name, 'target') for a symbolic link and (name, None)
// for a folder.
inline bool writeEntriesArchive(const QString& path, const QString& entries, const QString& outside = {}) {
  return runPython(QStringLiteral(
                       "import io, stat, sys, tarfile, warnings, zipfile\n"
                       "warnings.simplefilter('ignore')\n"
                       "path, entries = sys.argv[1], eval(sys.argv[2].replace('OUT', sys.argv[3]))\n"
                       "if path.endswith('.zip'):\n"
                       "    with zipfile.ZipFile(path, 'w') as z:\n"
                       "        for n, d in entries:\n"
                       "            if d is None: z.writestr(n.rstrip('/') + '/', b'')\n"
                       "            elif isinstance(d, str):\n"
                       "                info = zipfile.ZipInfo(n); info.create_system = 3\n"
                       "                info.external_attr = (stat.S_IFLNK | 0o777) << 16; z.writestr(info, d)\n"
                       "            else: z.writestr(n, d)\n"
                       "else:\n"
                       "    with tarfile.open(path, 'w:gz' if path.endswith('.gz') else 'w') as t:\n"
                       "        for n, d in entries:\n"
                       "            info = tarfile.TarInfo(n); info.mtime = 1700000000\n"
                       "            if d is None: info.type = tarfile.DIRTYPE; info.mode = 0o755; t.addfile(info)\n"
                       "            elif isinstance(d, str): info.type = tarfile.SYMTYPE; info.linkname = d; t.addfile(info)\n"
                       "            else: info.size = len(d); t.addfile(info, io.BytesIO(d))\n"),
                   {path, entries, outside});
}

inline QStringList folderEntries(const QString& folder) {
  QStringList entries;
  const QDir root(folder);
  QList<QString> pending{folder};
  while (!pending.isEmpty()) {
    const QDir dir(pending.takeFirst());
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
      entries << root.relativeFilePath(info.filePath());
      if (info.isDir() && !info.isSymLink()) pending << info.filePath();
    }
  }
  entries.sort();
  return entries;
}

}  // namespace ArchiverRunnerFixtures
