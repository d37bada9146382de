// A recording cut off at a byte (a full disk, a killed process) keeps every sample that reached
// the disk whole: pictures up to the last complete one, sound up to their end and no further,
// every track's times strictly increasing, decoding without a complaint, fragmented as it was
// left and rewritten as a plain movie alike.

#include "platform/testing/test_registry.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/media/movie_remux.h"
#include "platform/media/tests/fixtures/noisy_recording.h"
#include "platform/testing/media_tools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Packet {
  int stream = 0;
  qint64 position = 0;
  qint64 size = 0;
  double start = 0;
  double end = 0;
};

// Stream 0 is the picture, stream 1 the sound (the order the recording adds them in).
QList<Packet> salvagePackets(const QString& path, QString* error) {
  QProcess probe;
  probe.start(QStringLiteral("/usr/bin/ffprobe"),
              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
               QStringLiteral("packet=stream_index,pos,size,pts_time,duration_time"), QStringLiteral("-of"),
               QStringLiteral("json"), path});
  QList<Packet> packets;
  if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
    *error = QStringLiteral("ffprobe failed");
    return packets;
  }
  *error = QString::fromUtf8(probe.readAllStandardError()).trimmed();
  for (const QJsonValue& value : QJsonDocument::fromJson(probe.readAllStandardOutput())[QStringLiteral("packets")].toArray()) {
    const QJsonObject p = value.toObject();
    Packet packet;
    packet.stream = p[QStringLiteral("stream_index")].toInt();
    packet.position = p[QStringLiteral("pos")].toString().toLongLong();
    packet.size = p[QStringLiteral("size")].toString().toLongLong();
    packet.start = p[QStringLiteral("pts_time")].toString().toDouble();
    packet.end = packet.start + p[QStringLiteral("duration_time")].toString().toDouble();
    packets.append(packet);
  }
  return packets;
}

struct TopBox {
  QByteArray type;
  qint64 offset = 0;
  qint64 size = 0;
};

QList<TopBox> salvageTopBoxes(const QByteArray& bytes) {
  QList<TopBox> boxes;
  qint64 offset = 0;
  while (offset + 8 <= bytes.size()) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + offset);
    const qint64 size = (qint64(p[0]) << 24) | (qint64(p[1]) << 16) | (qint64(p[2]) << 8) | qint64(p[3]);
    if (size < 8) break;
    boxes.append({bytes.mid(int(offset) + 4, 4), offset, size});
    offset += size;
  }
  return boxes;
}

QString decodeComplaints(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"), {QStringLiteral("-v"), QStringLiteral("warning"), QStringLiteral("-nostdin"),
                                                   QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("null"),
                                                   QStringLiteral("-")});
  if (!ffmpeg.waitForFinished(60000)) return QStringLiteral("ffmpeg did not finish");
  const QString errors = QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed();
  if (ffmpeg.exitCode() != 0) return QStringLiteral("ffmpeg failed: ") + errors;
  return errors;
}

// What a kept part must be: `frames` pictures, every stream's times strictly increasing, the
// sound ending within one sound frame (1024 samples at 48 kHz) of the pictures' end, no complaint.
void verifyKeptPart(const QString& path, int frames) {
  QString error;
  const QList<Packet> packets = salvagePackets(path, &error);
  QVERIFY2(error.isEmpty(), qPrintable(error));
  double ends[2] = {0, 0};
  double last[2] = {-1, -1};
  int counts[2] = {0, 0};
  for (const Packet& packet : packets) {
    QVERIFY(packet.stream == 0 || packet.stream == 1);
    QVERIFY2(packet.start > last[packet.stream],
             qPrintable(QStringLiteral("stream %1 at %2 after %3").arg(packet.stream).arg(packet.start).arg(last[packet.stream])));
    last[packet.stream] = packet.start;
    // A fragment's tables give each sample's start; its last picture lasts the recording's 1/30 s.
    ends[packet.stream] = packet.start + (packet.stream == 0 ? 1.0 / 30 : 1024.0 / 48000);
    ++counts[packet.stream];
  }
  QCOMPARE(counts[0], frames);
  QVERIFY2(counts[1] > 0, "no sound kept");
  QVERIFY2(std::abs(ends[1] - ends[0]) <= 1024.0 / 48000 + 0.001,
           qPrintable(QStringLiteral("sound ends at %1, pictures at %2").arg(ends[1]).arg(ends[0])));
  const QString complaints = decodeComplaints(path);
  QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
}

}  // namespace

class FragmentedMovieSalvageTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QByteArray m_movie;  // a fragmented recording as the writer leaves it between fragments
  QList<Packet> m_packets;
  QList<TopBox> m_boxes;

 private slots:
  void initTestCase() {
    NoisyRecording recording;
    QVERIFY(recording.open(m_dir.path()));
    QVERIFY(recording.append(3));
    // Once the writer has had everything it can write, the file stops growing between fragments.
    QFile file(recording.writer->path());
    qint64 size = -1;
    for (int i = 0; i < 100 && size != file.size(); ++i) {
      size = file.size();
      QTest::qWait(300);
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_movie = file.readAll();
    file.close();
    recording.writer->cancelWriting();
    const QString copy = m_dir.filePath(QStringLiteral("left.mp4"));
    QFile left(copy);
    QVERIFY(left.open(QIODevice::WriteOnly) && left.write(m_movie) == m_movie.size());
    left.close();
    const FragmentedMovieSalvage::Layout layout = FragmentedMovieSalvage::scanFile(copy);
    QVERIFY2(layout.completeFragments >= 4, qPrintable(QStringLiteral("%1 fragments in %2 bytes").arg(layout.completeFragments).arg(layout.fileSize)));
    QString error;
    m_packets = salvagePackets(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_boxes = salvageTopBoxes(m_movie);
    QCOMPARE(m_boxes.last().type, QByteArray("mdat"));
    QCOMPARE(m_boxes.last().offset + m_boxes.last().size, qint64(m_movie.size()));
  }

  // Cut at a byte relative to one fragment's boxes: the kept part holds every picture whose bytes
  // made it (less those past the sound's end), and more than the whole fragments before the cut
  // when the cut falls inside the fragment's data.
  void aCutRecordingKeepsEverySampleWrittenWhole_data() {
    QTest::addColumn<int>("fragment");  // counted from the end: 1 is the last one
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<double>("at");     // the share of the box, 0 its start
    QTest::addColumn<qint64>("plus");   // bytes after that
    QTest::addColumn<bool>("gains");    // keeps pictures of the cut fragment
    QTest::newRow("a quarter into the last fragment's data") << 1 << QByteArray("mdat") << 0.25 << qint64(0) << true;
    QTest::newRow("three quarters into the last fragment's data") << 1 << QByteArray("mdat") << 0.75 << qint64(0) << true;
    QTest::newRow("one byte short of the last fragment's end") << 1 << QByteArray("mdat") << 1.0 << qint64(-1) << true;
    QTest::newRow("halfway into an earlier fragment's data") << 3 << QByteArray("mdat") << 0.5 << qint64(0) << true;
    QTest::newRow("at a fragment boundary") << 2 << QByteArray("moof") << 0.0 << qint64(0) << false;
    QTest::newRow("inside a fragment's tables") << 2 << QByteArray("moof") << 0.5 << qint64(0) << false;
    QTest::newRow("inside a fragment's data header") << 2 << QByteArray("mdat") << 0.0 << qint64(4) << false;
    QTest::newRow("just after a fragment's data header") << 2 << QByteArray("mdat") << 0.0 << qint64(8) << false;
  }
  void aCutRecordingKeepsEverySampleWrittenWhole() {
    QFETCH(int, fragment);
    QFETCH(QByteArray, box);
    QFETCH(double, at);
    QFETCH(qint64, plus);
    QFETCH(bool, gains);
    QList<TopBox> fragments;  // the chosen kind of box, one per fragment
    for (const TopBox& b : m_boxes)
      if (b.type == box) fragments.append(b);
    const TopBox& chosen = fragments[std::max<qsizetype>(0, fragments.size() - fragment)];
    const qint64 cut = chosen.offset + qint64(at * double(chosen.size)) + plus;
    const qint64 fragmentStart =
        box == "moof" ? chosen.offset : std::prev(std::find_if(m_boxes.begin(), m_boxes.end(), [&](const TopBox& b) {
                                          return b.offset == chosen.offset;
                                        }))->offset;

    // What was written whole before the cut, and before the cut fragment.
    double soundEnd = 0;
    for (const Packet& p : m_packets)
      if (p.stream == 1 && p.position + p.size <= cut) soundEnd = std::max(soundEnd, p.end);
    int written = 0;
    int inWholeFragments = 0;
    for (const Packet& p : m_packets) {
      if (p.stream != 0) continue;
      if (p.position + p.size <= cut && p.start < soundEnd) ++written;
      if (p.position < fragmentStart) ++inWholeFragments;
    }
    qInfo("%d pictures written whole, %d in whole fragments", written, inWholeFragments);
    if (gains) QVERIFY2(written > inWholeFragments, qPrintable(QStringLiteral("%1 %2").arg(written).arg(inWholeFragments)));
    else QCOMPARE(written, inWholeFragments);

    const QString path = m_dir.filePath(QStringLiteral("cut.mp4"));
    QFile::remove(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(m_movie.left(int(cut))) == cut);
    file.close();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const FragmentedMovieSalvage::Layout layout = FragmentedMovieSalvage::scan(fd);
    QVERIFY(layout.keepsSomething());
    const bool trimmed = FragmentedMovieSalvage::trimToKeptPart(fd, layout);
    ::close(fd);
    QVERIFY(trimmed);
    QCOMPARE(layout.keptPictures, qint64(written));
    verifyKeptPart(path, written);
    if (QTest::currentTestFailed()) return;
    // Rescanned, the kept part is whole: nothing more to cut.
    const FragmentedMovieSalvage::Layout again = FragmentedMovieSalvage::scanFile(path);
    QCOMPARE(again.keepLength, again.fileSize);
    QVERIFY(again.rewrites.empty());

    QString error;
    QVERIFY2(MovieRemux::finishFragmentedMovie(path, m_dir.filePath(QStringLiteral(".cut.mp4")), MovieFileType::mpeg4, {},
                                               &error),
             qPrintable(error));
    QVERIFY(!MediaTools::hasTopLevelBox(path, "moof"));
    verifyKeptPart(path, written);
  }

  // Sound that stopped seconds before the pictures did (its source went away) does not take the
  // pictures after it along.
  void soundThatStoppedEarlyKeepsThePicturesAfterIt() {
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("quiet"))));
    NoisyRecording recording;
    QVERIFY(recording.open(m_dir.filePath(QStringLiteral("quiet"))));
    QVERIFY(recording.append(0.5));
    QVERIFY(recording.append(3, false));
    QFile file(recording.writer->path());
    qint64 size = -1;
    for (int i = 0; i < 100 && size != file.size(); ++i) {
      size = file.size();
      QTest::qWait(300);
    }
    const QString path = m_dir.filePath(QStringLiteral("quiet.mp4"));
    QVERIFY(QFile::copy(recording.writer->path(), path));
    recording.writer->cancelWriting();
    QString error;
    int pictures = 0;
    for (const Packet& p : salvagePackets(path, &error))
      if (p.stream == 0) ++pictures;
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(pictures > 45);
    const FragmentedMovieSalvage::Layout layout = FragmentedMovieSalvage::scanFile(path);
    QCOMPARE(layout.keptPictures, qint64(pictures));
  }

  // Cut before the first sample is whole: nothing to keep, and nothing is claimed.
  void aCutBeforeAnyWholeSampleKeepsNothing() {
    const TopBox& firstData = *std::find_if(m_boxes.begin(), m_boxes.end(), [](const TopBox& b) { return b.type == "mdat"; });
    const QString path = m_dir.filePath(QStringLiteral("early.mp4"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(m_movie.left(int(firstData.offset + 12)));
    file.close();
    const FragmentedMovieSalvage::Layout layout = FragmentedMovieSalvage::scanFile(path);
    QVERIFY(layout.samplesKnown);
    QVERIFY(!layout.keepsSomething());
  }
};

QUILLORA_TEST_MAIN(FragmentedMovieSalvageTest)
#include "test_fragmented_movie_salvage.moc"
