// Gzip tars read in our own process by several writers: what lands is what GNU tar lands, entry by
// entry (kind, mode, time to the nanosecond, bytes), and whatever the reader leaves to GNU tar
// leaves nothing of its own behind, however far it had got.
#include "platform/testing/test_registry.h"

#include "archiver/engine/archiver_coordinator.h"
#include "archiver/engine/tar_gzip_parallel_extractor.h"
#include "archiver_coordinator_fixtures.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace ArchiverRunnerFixtures;
using namespace ArchiverCoordinatorFixtures;
using Outcome = TarGzipParallelExtractor::Result::Outcome;

namespace {

// Writes the archive a shape names at argv[1]: `plain` are the entries every shape starts with,
// `odd` what follows them. Entries: (name, bytes, mode, mtime) files, (name, None, mode, mtime)
// folders, ('@link', name, target) and ('@hard', name, target) links.
const char* const kShapes = R"PY(
import gzip, io, os, random, sys, tarfile, warnings
warnings.simplefilter('ignore')
path, shape = sys.argv[1], sys.argv[2]
rng = random.Random(shape)
def f(name, size=None, mode=0o644, mtime=1700000000, data=None):
    if data is None: data = bytes(rng.getrandbits(8) for _ in range(size if size is not None else rng.randrange(0, 3000)))
    return (name, data, mode, mtime)
def d(name, mode=0o755, mtime=1700000000): return (name, None, mode, mtime)
fmt = tarfile.GNU_FORMAT
plain = [d('top/')] + [f('top/s%d/f%03d' % (i % 4, i)) for i in range(120)]
odd, pax, tail, gzipped = [], {}, b'', None
if shape == 'folders, files, a big file, odd modes':
    odd = [d('top/s%d/' % i, 0o750, 1600000000 + i) for i in range(4)]
    odd += [f('top/big.bin', 3 << 20), f('top/empty', 0), f('top/readonly', 5, 0o444), f('top/script', 9, 0o777),
            d('top/locked/', 0o555, 1500000000), f('top/locked/inside', 7), d('top/closed/', 0o700), f('top/closed/x', 3, 0o600)]
elif shape == 'long and UTF-8 names, nanoseconds (pax)':
    fmt = tarfile.PAX_FORMAT; pax = {'uid': '3000000', 'gid': '4294967295', 'atime': '1600000000.25'}
    odd = [f('top/' + 'long-' * 30 + '/' + 'name-' * 20, 11), f('top/résumé ✓ 東京.txt', 10),
           d('top/ünï/', 0o755, 1700000000.5), f('top/ünï/a', 4, 0o644, 1700000000.123456789)]
elif shape == 'long names (GNU)':
    odd = [f('top/' + 'deep/' * 40 + 'file', 6), d('top/' + 'g' * 150 + '/'), f('top/' + 'g' * 150 + '/in', 2)]
elif shape == 'a prefix field (ustar)':
    fmt = tarfile.USTAR_FORMAT
    odd = [f('top/' + 'p' * 90 + '/' + 'q' * 60 + '/file', 8)]
elif shape == 'dot names':
    plain = [d('./'), d('./top/')] + [f('./top/f%03d' % i) for i in range(50)]
elif shape == 'folders only implied':
    plain = [f('a/b/c/deep', 4), f('a/side', 2), f('z', 1)]
elif shape == 'a folder named after its files':
    odd = [f('late/a', 3), f('late/b/c', 2), d('late/b/', 0o711, 1400000000), d('late/', 0o750, 1300000000)]
elif shape == 'two gzip members':
    gzipped = 'members'
elif shape == 'a link': odd = [('@link', 'top/l', 's0/f000')]
elif shape == 'a hard link': odd = [('@hard', 'top/h', 'top/s0/f000')]
elif shape == 'a name twice': odd = [f('top/s1/f001', 4)]
elif shape == 'a folder where a file was': odd = [d('top/s2/f002/')]
elif shape == 'a file where a folder was': odd = [f('top/s3', 1)]
elif shape == 'below a file': odd = [f('top/s0/f004/x', 1)]
elif shape == 'set-id bits': odd = [f('top/suid', 4, 0o4755)]
elif shape == 'a backslash in a name': odd = [f('top/back\\slash', 2)]
elif shape == 'a control character in a name': odd = [f('top/ctl\x01name', 2)]
elif shape == 'a name leading up': odd = [f('top/../up', 2)]
elif shape == 'an absolute name': odd = [f('/abs', 2)]
elif shape == 'an extended header tar reads its own way':
    fmt = tarfile.PAX_FORMAT; pax = {'SCHILY.xattr.user.note': 'x'}; odd = [f('top/xattr', 2)]
elif shape in ('an owner tar cannot read (pax)', 'a group beyond 32 bits (pax)', 'an access time in letters (pax)'):
    fmt = tarfile.PAX_FORMAT; odd = [f('top/owned', 2)]
    pax = {'uid': '-5'} if 'owner' in shape else {'gid': '4294967296'} if 'group' in shape else {'atime': 'abc'}
elif shape == 'a damaged header': gzipped = 'checksum'
elif shape == 'a damaged stream': gzipped = 'flip'
elif shape == 'a stream cut short': gzipped = 'cut'
elif shape == 'bytes after the stream': gzipped = 'after'
elif shape == 'a lone zero block': gzipped = 'lone'
buffer = io.BytesIO()
with tarfile.open(fileobj=buffer, mode='w', format=fmt) as t:
    for entry in plain + odd:
        if entry[0] in ('@link', '@hard'):
            info = tarfile.TarInfo(entry[1]); info.mtime = 1700000000
            info.type = tarfile.SYMTYPE if entry[0] == '@link' else tarfile.LNKTYPE; info.linkname = entry[2]
            t.addfile(info); continue
        name, data, mode, mtime = entry
        info = tarfile.TarInfo(name); info.mode = mode; info.mtime = mtime
        if odd and entry is odd[-1]: info.pax_headers = pax
        if data is None: info.type = tarfile.DIRTYPE; t.addfile(info)
        else: info.size = len(data); t.addfile(info, io.BytesIO(data))
raw = buffer.getvalue()
if gzipped == 'checksum':
    at = raw.index(b'top/s', 30 * 512); at -= at % 512; raw = raw[:at] + b'X' + raw[at + 1:]
# Header numbers put in one late header, its checksum made right again: the first GNU tar reads, the others it
# refuses (it fails).
def b256(n, length): return (0x80 << 8 * (length - 1) | n).to_bytes(length, 'big')
numbers = {'numbers in base-256 (GNU)': [(100, b256(0o750, 8)), (108, b256(3000000, 8)), (136, b256(1500000000, 12))],
           'a negative base-256 mode': [(100, b'\xfe' + bytes(5) + b'\x01\xa4')],
           'a base-256 mode with a stray first byte': [(100, b'\x81' + bytes(5) + b'\x01\xa4')],
           'a base-256 checksum': [], 'a negative base-256 owner': [(108, b'\xff' * 7 + b'\xfb')],
           'an owner beyond 32 bits': [(108, b256(1 << 32, 8))], 'a group in letters': [(116, b'zzzzzzz\0')]}
if shape in numbers:
    at = raw.index(b'top/s0/f004\0'); at -= at % 512
    header = bytearray(raw[at:at + 512])
    for where, number in numbers[shape]: header[where:where + len(number)] = number
    header[148:156] = b' ' * 8
    header[148:156] = b256(sum(header), 8) if not numbers[shape] else b'%06o\0 ' % sum(header)
    raw = raw[:at] + bytes(header) + raw[at + 512:]
if gzipped == 'lone':
    end = len(raw.rstrip(b'\0')); end += -end % 512; raw = raw[:end] + bytes(512) + b'\1' + bytes(511)
if gzipped == 'members':
    half = len(raw) // 2
    out = gzip.compress(raw[:half], mtime=0) + gzip.compress(raw[half:], mtime=0)
else:
    out = gzip.compress(raw, mtime=0)
if gzipped == 'flip': middle = len(out) // 2; out = out[:middle] + bytes([out[middle] ^ 0x55]) + out[middle + 1:]
if gzipped == 'cut': out = out[:len(out) * 2 // 3]
if gzipped == 'after': out += b'not gzip at all'
open(path, 'wb').write(out)
)PY";

// Each entry below `folder` (the folder itself left out) as "kind mode mtime.ns bytes-digest".
QMap<QString, QString> described(const QString& folder) {
  QMap<QString, QString> entries;
  QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (walk.hasNext()) {
    const QString entry = walk.next();
    struct stat status {};
    if (::lstat(QFile::encodeName(entry).constData(), &status) != 0) continue;
    const char kind = S_ISDIR(status.st_mode) ? 'd' : S_ISREG(status.st_mode) ? 'f' : S_ISLNK(status.st_mode) ? 'l' : '?';
    QByteArray digest;
    if (kind == 'f') {
      QFile file(entry);
      if (file.open(QIODevice::ReadOnly)) digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex().left(12);
    }
    // A folder no entry names takes the time it was made at, on either side.
    const bool madeNow = status.st_mtim.tv_sec > QDateTime::currentSecsSinceEpoch() - 3600;
    entries.insert(QDir(folder).relativeFilePath(entry),
                   QString("%1 %2 %3 %4")
                       .arg(kind)
                       .arg(status.st_mode & 07777, 4, 8, QChar('0'))
                       .arg(madeNow ? QString("now")
                                    : QString("%1.%2").arg(status.st_mtim.tv_sec).arg(status.st_mtim.tv_nsec, 9, 10, QChar('0')))
                       .arg(QString::fromLatin1(digest)));
  }
  return entries;
}

// The first entry whose description differs, both sides of it; empty when the trees agree.
QString firstDifference(const QMap<QString, QString>& ours, const QMap<QString, QString>& theirs) {
  QStringList names = ours.keys() + theirs.keys();
  names.sort();
  for (const QString& name : names)
    if (ours.value(name, "(missing)") != theirs.value(name, "(missing)"))
      return QString("%1: ours %2, tar's %3").arg(name, ours.value(name, "(missing)"), theirs.value(name, "(missing)"));
  return {};
}

// Folders left without write or search for their owner, opened up so the test can clear them.
void openUp(const QString& folder) {
  QDirIterator walk(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  while (walk.hasNext()) ::chmod(QFile::encodeName(walk.next()).constData(), 0755);
}

}  // namespace

class TarGzipParallelExtractorTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString path(const QString& relative) const { return m_dir.filePath(relative); }

  QString makeShape(const QString& shape) const {
    const QString archive = path(QString(shape).replace(QRegularExpression("[^a-z]+"), "-") + ".tar.gz");
    if (!QFileInfo::exists(archive) && !runPython(kShapes, {archive, shape})) return {};
    return archive;
  }
  static TarGzipParallelExtractor::Result read(const QString& archive, const QString& staging,
                                               std::shared_ptr<ArchiverListProbeToken> token = {},
                                               std::function<bool()> cancelled = {}) {
    QDir().mkpath(staging);
    return TarGzipParallelExtractor::extract({archive, staging, std::move(token), std::move(cancelled), 0});
  }

 private slots:
  void cleanup() { openUp(m_dir.path()); }

  void plainShapesLandAsGnuTarLandsThem_data() {
    QTest::addColumn<QString>("shape");
    for (const char* shape : {"folders, files, a big file, odd modes", "long and UTF-8 names, nanoseconds (pax)",
                              "long names (GNU)", "a prefix field (ustar)", "dot names", "folders only implied",
                              "a folder named after its files", "two gzip members", "numbers in base-256 (GNU)"})
      QTest::newRow(shape) << QString(shape);
  }
  void plainShapesLandAsGnuTarLandsThem() {
    QFETCH(QString, shape);
    const QString archive = makeShape(shape);
    QVERIFY(!archive.isEmpty());
    const QString ours = path("plain/ours/" + QString(QTest::currentDataTag()).replace(' ', '_'));
    const QString theirs = path("plain/tar/" + QString(QTest::currentDataTag()).replace(' ', '_'));
    const TarGzipParallelExtractor::Result result = read(archive, ours);
    QVERIFY2(result.outcome == Outcome::extracted, qPrintable(result.reason));
    QDir().mkpath(theirs);
    const ArchiverToolRun tar = runCapturedTool("/usr/bin/tar", {"-xzf", archive, "-C", theirs});
    QVERIFY2(tar.succeeded(), qPrintable(tar.errorText));
    const QString difference = firstDifference(described(ours), described(theirs));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The names as GNU tar prints them, which the coordinator reads as tar's own.
    const ArchiverToolRun listing = runCapturedTool("/usr/bin/tar", {"-tzf", archive}, archiverParsedOutputEnvironment());
    QCOMPARE(result.printedNames, listing.outputText.split('\n', Qt::SkipEmptyParts));
  }

  // The odd entry comes after 120 files the writers have already made: they go again.
  void whatIsLeftToTarLeavesNothingBehind_data() {
    QTest::addColumn<QString>("shape");
    for (const char* shape : {"a link", "a hard link", "a name twice", "a folder where a file was", "a file where a folder was",
                              "below a file", "set-id bits", "a backslash in a name", "a control character in a name",
                              "a name leading up", "an absolute name", "an extended header tar reads its own way",
                              "a damaged header", "a damaged stream", "a stream cut short", "bytes after the stream",
                              "a lone zero block", "a negative base-256 mode", "a base-256 mode with a stray first byte",
                              "a base-256 checksum", "a negative base-256 owner", "an owner beyond 32 bits",
                              "a group in letters", "an owner tar cannot read (pax)", "a group beyond 32 bits (pax)",
                              "an access time in letters (pax)"})
      QTest::newRow(shape) << QString(shape);
  }
  void whatIsLeftToTarLeavesNothingBehind() {
    QFETCH(QString, shape);
    const QString archive = makeShape(shape);
    QVERIFY(!archive.isEmpty());
    const QString staging = path("odd/" + QString(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "-"));
    const TarGzipParallelExtractor::Result result = read(archive, staging);
    QCOMPARE(result.outcome, Outcome::declined);
    QVERIFY(!result.reason.isEmpty());
    QCOMPARE(QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
  }

  // Through the coordinator, a link after hundreds of files: the reader's start is undone and
  // GNU tar's run places everything, as it places it alone.
  void aLateLinkIsExtractedAsTarExtractsIt() {
    const QString archive = makeShape("a link");
    QVERIFY(!archive.isEmpty());
    auto locator = makeLocator(path("home"), false);
    ArchiverCoordinator::Collaborators collaborators;
    collaborators.locator = locator.get();
    ArchiverCoordinator coordinator(collaborators);
    ArchiverExtractJob job;
    job.archiveURL = archive;
    job.destinationDirectory = path("late-link/ours");
    const auto done =
        runToEnd<ArchiverCoordinator::Done>([&](auto onProgress, auto completion) { coordinator.extractArchive(job, onProgress, completion); });
    QVERIFY2(done.outcome && done.outcome->ok(), qPrintable(done.outcome->errorDescription()));
    QDir().mkpath(path("late-link/tar"));
    QVERIFY(runCapturedTool("/usr/bin/tar", {"-xzf", archive, "-C", path("late-link/tar")}).succeeded());
    const QMap<QString, QString> ours = described(path("late-link/ours"));
    const QString difference = firstDifference(ours, described(path("late-link/tar")));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(ours.value("top/l").left(1), QString("l"));
  }

  // Ended through the operation's token (as the space watch ends a tool) or by a cancel: the
  // reader stops within moments and says so; the caller clears its folder.
  void aRunEndsWhenItIsStopped_data() {
    QTest::addColumn<bool>("throughToken");
    QTest::newRow("the token") << true;
    QTest::newRow("the cancel query") << false;
  }
  void aRunEndsWhenItIsStopped() {
    QFETCH(bool, throughToken);
    const QString archive = path("many.tar.gz");
    if (!QFileInfo::exists(archive))
      QVERIFY(runPython("import io, sys, tarfile\n"
                        "with tarfile.open(sys.argv[1], 'w:gz', compresslevel=1) as t:\n"
                        "    for i in range(60000):\n"
                        "        data = (b'%d ' % i) * 100\n"
                        "        info = tarfile.TarInfo('m/%02d/f%05d' % (i % 50, i)); info.size = len(data)\n"
                        "        t.addfile(info, io.BytesIO(data))\n",
                        {archive}));
    const QString staging = path(QString("stopped/%1").arg(throughToken));
    auto token = std::make_shared<ArchiverListProbeToken>();
    std::atomic<bool> cancelled = false;
    std::optional<TarGzipParallelExtractor::Result> result;
    std::thread reader([&] { result = read(archive, staging, token, [&cancelled] { return cancelled.load(); }); });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && folderEntries(staging).size() < 200) QThread::msleep(2);
    if (throughToken) token->terminate();
    else cancelled = true;
    reader.join();
    QVERIFY(result);
    QCOMPARE(result->outcome, Outcome::stopped);
    QVERIFY2(folderEntries(staging).size() < 60000, "the run went on to the end");
  }

  // A write that fails (here the file size limit, as a quota or a full disk would): the run
  // declines, for GNU tar to say what went wrong, and takes away what it wrote.
  // With SIGXFSZ at its default, as a host that never ignored it has it, the process must live on.
  void aFailedWriteDeclinesAndClearsUp_data() {
    QTest::addColumn<int>("bigFile");  // bytes of the file past the limit
    QTest::addColumn<bool>("signalIgnored");
    QTest::newRow("a file the writers write") << 900 * 1024 << true;
    QTest::newRow("a file the reader writes itself") << 3 * 1024 * 1024 << true;
    QTest::newRow("a file the writers write, SIGXFSZ not ignored") << 900 * 1024 << false;
    QTest::newRow("a file the reader writes itself, SIGXFSZ not ignored") << 3 * 1024 * 1024 << false;
  }
  void aFailedWriteDeclinesAndClearsUp() {
    QFETCH(int, bigFile);
    QFETCH(bool, signalIgnored);
    const QString archive = path(QString("limit-%1.tar.gz").arg(bigFile));
    if (!QFileInfo::exists(archive))
      QVERIFY(runPython("import io, os, sys, tarfile\n"
                      "with tarfile.open(sys.argv[1], 'w:gz') as t:\n"
                      "    for i in range(100):\n"
                      "        info = tarfile.TarInfo('l/f%03d' % i); info.size = 10; t.addfile(info, io.BytesIO(b'0123456789'))\n"
                      "    data = os.urandom(int(sys.argv[2]))\n"
                      "    info = tarfile.TarInfo('l/big'); info.size = len(data); t.addfile(info, io.BytesIO(data))\n",
                      {archive, QString::number(bigFile)}));
    const QString staging = path(QString("limit/%1-%2").arg(bigFile).arg(signalIgnored));
    QDir().mkpath(staging);
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, signalIgnored ? SIG_IGN : SIG_DFL);
    rlimit limited = before;
    limited.rlim_cur = 512 * 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const TarGzipParallelExtractor::Result result = read(archive, staging);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(result.outcome, Outcome::declined);
    QVERIFY2(result.reason.contains("l/big"), qPrintable(result.reason));
    QCOMPARE(folderEntries(staging), QStringList());
  }

  // Empty files cost the writers a file each and the reader next to nothing: with writers slower
  // than the reader, what waits for them must stay bounded (here by how far the reader gets
  // ahead), or an archive of a million empty files is held in memory nearly whole.
  void theReaderStaysCloseToSlowWriters() {
    const QString archive = path("empties.tar.gz");
    QVERIFY(runPython("import io, sys, tarfile\n"
                      "with tarfile.open(sys.argv[1], 'w:gz', compresslevel=1) as t:\n"
                      "    for i in range(30000):\n"
                      "        t.addfile(tarfile.TarInfo('e/%02d/empty-%05d' % (i % 30, i)))\n",
                      {archive}));
    const QString staging = path("empties/ours");
    QDir().mkpath(staging);
    const std::thread::id reader = std::this_thread::get_id();
    std::atomic<int> readerAsked = 0;
    std::atomic<int> taken = 0;
    std::atomic<int> askedWhenWritersHadMadeAThousand = -1;
    // The reader asks once a header (and while it waits for room), each writer once a file.
    auto query = [&] {
      if (std::this_thread::get_id() == reader) {
        ++readerAsked;
      } else {
        if (++taken == 1000) askedWhenWritersHadMadeAThousand = readerAsked.load();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
      return false;
    };
    const TarGzipParallelExtractor::Result result = TarGzipParallelExtractor::extract({archive, staging, {}, query, 2});
    QVERIFY2(result.outcome == Outcome::extracted, qPrintable(result.reason));
    QCOMPARE(folderEntries(staging + "/e/07").size(), 1000);
    QVERIFY2(askedWhenWritersHadMadeAThousand.load() < 15000,
             qPrintable(QString("the reader had read %1 headers when the writers had made 1000 files")
                            .arg(askedWhenWritersHadMadeAThousand.load())));
  }
};

QUILLORA_TEST_MAIN(TarGzipParallelExtractorTest)
#include "test_tar_gzip_parallel_extractor.moc"
