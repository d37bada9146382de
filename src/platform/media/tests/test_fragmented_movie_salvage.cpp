// A recording cut off at a byte (a full disk, a killed process) keeps what reached the disk
// whole: pictures up to the last complete one and no further than the sound written behind them,
// sound up to their end and no further, the two ending within a sound buffer of each other,
// every track's times strictly increasing, decoding without a complaint, fragmented as it was
// left and rewritten as a plain movie alike.

#include "platform/testing/test_registry.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/media/movie_remux.h"
#include "platform/media/tests/fixtures/noisy_recording.h"
#include "platform/testing/media_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QtEndian>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>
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
    // ffprobe gives no duration ("N/A") for the sound of some fragment layouts: a sound sample
    // then lasts the encoder's frame, as its table says, and a picture the recording's 1/30 s.
    bool known = false;
    const double duration = p[QStringLiteral("duration_time")].toString().toDouble(&known);
    packet.end = packet.start + (known ? duration : packet.stream == 1 ? 1024.0 / 48000 : 1.0 / 30);
    packets.append(packet);
  }
  return packets;
}

struct TopBox {
  QByteArray type;
  qint64 offset = 0;
  qint64 size = 0;
};

// The boxes from `from` to `to` (one box's children, or the file's top level).
QList<TopBox> salvageBoxes(const QByteArray& bytes, qint64 from, qint64 to) {
  QList<TopBox> boxes;
  qint64 offset = from;
  while (offset + 8 <= to) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + offset);
    const qint64 size = (qint64(p[0]) << 24) | (qint64(p[1]) << 16) | (qint64(p[2]) << 8) | qint64(p[3]);
    if (size < 8) break;
    boxes.append({bytes.mid(int(offset) + 4, 4), offset, size});
    offset += size;
  }
  return boxes;
}

QList<TopBox> salvageTopBoxes(const QByteArray& bytes) { return salvageBoxes(bytes, 0, bytes.size()); }

// Where the payloads of the first track's tables in the fragment at `moof` start.
QMap<QByteArray, qint64> firstTrackTables(const QByteArray& bytes, const TopBox& moof) {
  QMap<QByteArray, qint64> tables;
  for (const TopBox& part : salvageBoxes(bytes, moof.offset + 8, moof.offset + moof.size)) {
    if (part.type != "traf") continue;
    for (const TopBox& table : salvageBoxes(bytes, part.offset + 8, part.offset + part.size))
      if (!tables.contains(table.type)) tables[table.type] = table.offset + 8;
    break;
  }
  return tables;
}

// Bytes the writer has left once it has had everything it can write: the file stops growing
// between fragments.
QByteArray settledMovie(const QString& path) {
  QFile file(path);
  qint64 size = -1;
  for (int i = 0; i < 100 && size != file.size(); ++i) {
    size = file.size();
    QTest::qWait(300);
  }
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile::remove(path);
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int pictureCount(const QString& path) {
  QString error;
  int pictures = 0;
  for (const Packet& p : salvagePackets(path, &error))
    if (p.stream == 0) ++pictures;
  return pictures;
}

// How far a kept part's sound and picture may end apart: one sound buffer and a little.
constexpr double kTogether = 0.025;

// The pictures a cut at byte `cut` must keep: at most every one written whole, and at least
// every one that ends before the sound written whole does (all of them when the sound is missing
// or stopped more than two seconds before the pictures, its source gone).
void verifyPicturesKept(qint64 kept, const QList<Packet>& packets, qint64 cut) {
  QList<Packet> sound;
  int written = 0;
  double pictureEnd = 0;
  for (const Packet& p : packets) {
    if (p.stream == 1) sound.append(p);
    if (p.stream != 0 || p.position + p.size > cut) continue;
    ++written;
    pictureEnd = std::max(pictureEnd, p.end);
  }
  std::sort(sound.begin(), sound.end(), [](const Packet& a, const Packet& b) { return a.start < b.start; });
  double soundEnd = 0;
  for (const Packet& p : sound) {
    if (p.position + p.size > cut) break;
    soundEnd = p.end;
  }
  const bool bySound = soundEnd > 0 && pictureEnd - soundEnd <= 2.0;
  int needed = 0;
  for (const Packet& p : packets)
    if (p.stream == 0 && p.position + p.size <= cut && (!bySound || p.end <= soundEnd - kTogether)) ++needed;
  qInfo("kept %lld pictures; %d written whole, %d of them end before the sound written whole (%.3f s)", qlonglong(kept),
        written, needed, soundEnd);
  QVERIFY2(kept <= written && kept >= std::max(needed, 1),
           qPrintable(QStringLiteral("%1 kept, %2 written, %3 needed").arg(kept).arg(written).arg(needed)));
}

// Scans the file and cuts it to its kept part, as a failed writer or a later start does.
FragmentedMovieSalvage::Layout salvage(const QString& path, bool* trimmed) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return {};
  const FragmentedMovieSalvage::Layout layout = FragmentedMovieSalvage::scan(fd);
  *trimmed = !layout.keepsSomething() || FragmentedMovieSalvage::trimToKeptPart(fd, layout);
  ::close(fd);
  return layout;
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
// sound ending within a sound buffer of the pictures' end, no complaint. A picture lasts until the
// next one of the whole recording (`whole`) starts: the first one lasts longer than the others, as
// the muxer starts the track at zero by lengthening it rather than with an edit list.
void verifyKeptPart(const QString& path, int frames, const QList<Packet>& whole, bool sound = true) {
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
    // A fragment's tables give each sample's start; the last picture of all lasts 1/30 s.
    double end = packet.stream == 0 ? std::numeric_limits<double>::max() : packet.start + 1024.0 / 48000;
    for (const Packet& next : whole)
      if (packet.stream == 0 && next.stream == 0 && next.start > packet.start) end = std::min(end, next.start);
    ends[packet.stream] = end == std::numeric_limits<double>::max() ? packet.start + 1.0 / 30 : end;
    ++counts[packet.stream];
  }
  QCOMPARE(counts[0], frames);
  QVERIFY2(!sound || counts[1] > 0, "no sound kept");
  // A part keeps at least its first picture, which no sound shorter than it can shorten.
  QVERIFY2(counts[1] == 0 || std::abs(ends[1] - ends[0]) <= kTogether || (counts[0] == 1 && ends[1] < ends[0]),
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
  // A microphone's sound coming in bursts up to a second and a half behind the pictures.
  QByteArray m_late;
  QList<Packet> m_latePackets;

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

    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("late"))));
    NoisyRecording late;
    QVERIFY(late.open(m_dir.filePath(QStringLiteral("late"))));
    QVERIFY(late.append(3.5, true, 45));
    m_late = settledMovie(late.writer->path());
    late.writer->cancelWriting();
    const QString lateCopy = m_dir.filePath(QStringLiteral("late.mp4"));
    QVERIFY(writeBytes(lateCopy, m_late));
    m_latePackets = salvagePackets(lateCopy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(std::count_if(m_latePackets.begin(), m_latePackets.end(), [](const Packet& p) { return p.stream == 0; }) > 60);
  }

  // Cut at a byte relative to one fragment's boxes: the kept part holds every picture whose bytes
  // made it, and more than the whole fragments before the cut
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
    int written = 0;
    int inWholeFragments = 0;
    for (const Packet& p : m_packets) {
      if (p.stream != 0) continue;
      if (p.position + p.size <= cut) ++written;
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
    verifyPicturesKept(layout.keptPictures, m_packets, cut);
    if (QTest::currentTestFailed()) return;
    const int kept = int(layout.keptPictures);
    verifyKeptPart(path, kept, m_packets);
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
    verifyKeptPart(path, kept, m_packets);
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

  // Wherever a recording whose sound came late and in bursts is cut, its kept part ends its
  // pictures with the sound that reached the disk: none of the pictures before that is lost.
  void lateBurstySoundEndsWithItsPictures_data() {
    QTest::addColumn<double>("share");  // of the samples, in file order, after which it is cut
    QTest::addColumn<int>("sounds");    // or after this many sound samples (the share then 0)
    QTest::addColumn<double>("into");   // of the next sample's bytes
    for (int i = 1; i <= 16; ++i)
      for (const double into : {0.0, 0.5})
        QTest::newRow(qPrintable(QStringLiteral("%1 % of the samples, %2 % into the next").arg(i * 6 - 1).arg(into * 100)))
            << (i * 6 - 1) / 100.0 << 0 << into;
    // The first sound reaches the disk behind many pictures: the part is cut to its first picture.
    for (const int sounds : {2, 3})
      QTest::newRow(qPrintable(QStringLiteral("after the first %1 sound samples").arg(sounds))) << 0.0 << sounds << 0.0;
  }
  void lateBurstySoundEndsWithItsPictures() {
    QFETCH(double, share);
    QFETCH(int, sounds);
    QFETCH(double, into);
    QList<Packet> inFile = m_latePackets;
    std::sort(inFile.begin(), inFile.end(), [](const Packet& a, const Packet& b) { return a.position < b.position; });
    qsizetype index = std::min<qsizetype>(inFile.size() - 2, qsizetype(share * double(inFile.size())));
    for (qsizetype i = 0, seen = 0; sounds > 0 && i + 1 < inFile.size(); ++i) {
      if (inFile[i].stream == 1 && ++seen == sounds) {
        index = i;
        break;
      }
    }
    const Packet& last = inFile[index];
    const Packet& next = inFile[index + 1];
    const qint64 cut = into == 0 ? last.position + last.size : next.position + qint64(into * double(next.size));
    int written = 0;
    for (const Packet& p : m_latePackets)
      if (p.stream == 0 && p.position + p.size <= cut) ++written;
    const QString path = m_dir.filePath(QStringLiteral("late-cut.mp4"));
    QVERIFY(writeBytes(path, m_late.left(int(cut))));
    bool trimmed = false;
    const FragmentedMovieSalvage::Layout layout = salvage(path, &trimmed);
    QVERIFY(trimmed);
    QCOMPARE(layout.keepsSomething(), written > 0);
    if (written == 0) return;
    verifyPicturesKept(layout.keptPictures, m_latePackets, cut);
    if (QTest::currentTestFailed()) return;
    verifyKeptPart(path, int(layout.keptPictures), m_latePackets, false);
  }

  // Every other picture held for four ticks (a busy machine hands fewer over), the sound
  // stopping a few ticks into one of them while the pictures go on (what reached the disk when it filled):
  // the last picture kept is shown no longer than the sound plays, as players read the tracks'
  // ends, in the fragmented part and in the plain movie.
  void aHeldPictureEndsWithTheSound_data() {
    QTest::addColumn<int>("into");  // ticks of the held picture the sound lasts
    for (const int into : {2, 5, 10, 11}) QTest::newRow(qPrintable(QStringLiteral("%1 ticks in").arg(into))) << into;
  }
  void aHeldPictureEndsWithTheSound() {
    QFETCH(int, into);
    const QString folder = m_dir.filePath(QStringLiteral("held-%1").arg(into));
    QVERIFY(QDir().mkpath(folder));
    NoisyRecording held;
    held.picturesAt = [](int tick) { return tick % 5 < 2; };
    QVERIFY(held.open(folder));
    QVERIFY(held.append((60 + into) / 30.0));
    held.sound->markAsFinished();  // all of it is written, as the pictures go on
    QVERIFY(held.append(1.5, false));
    const QByteArray bytes = settledMovie(held.writer->path());
    held.writer->cancelWriting();
    const QString path = m_dir.filePath(QStringLiteral("held-cut.mp4"));
    QVERIFY(writeBytes(path, bytes));
    bool trimmed = false;
    const FragmentedMovieSalvage::Layout layout = salvage(path, &trimmed);
    QVERIFY(trimmed);
    QVERIFY(layout.keepsSomething());
    const QString plain = m_dir.filePath(QStringLiteral("held-plain.mp4"));
    QFile::remove(plain);
    QVERIFY(QFile::copy(path, plain));
    QString error;
    QVERIFY2(MovieRemux::finishFragmentedMovie(plain, m_dir.filePath(QStringLiteral(".held-plain.mp4")), MovieFileType::mpeg4, {}, &error),
             qPrintable(error));
    for (const QString& movie : {path, plain}) {
      const QJsonArray streams = MediaTools::ffprobe(movie)[QStringLiteral("streams")].toArray();
      QCOMPARE(streams.size(), 2);
      double ends[2] = {0, 0};
      for (int i = 0; i < 2; ++i) {
        const QJsonObject stream = streams[i].toObject();
        ends[i] = stream[QStringLiteral("start_time")].toString().toDouble() + stream[QStringLiteral("duration")].toString().toDouble();
      }
      // A part keeps at least its first picture, which no sound shorter than it can shorten.
      QVERIFY2(std::abs(ends[1] - ends[0]) <= kTogether || (layout.keptPictures == 1 && ends[1] < ends[0]),
               qPrintable(QStringLiteral("%1: the sound ends at %2 s, the pictures at %3 s")
                              .arg(QFileInfo(movie).fileName())
                              .arg(ends[1], 0, 'f', 3)
                              .arg(ends[0], 0, 'f', 3)));
      const QString complaints = decodeComplaints(movie);
      QVERIFY2(complaints.isEmpty(), qPrintable(QFileInfo(movie).fileName() + QStringLiteral(": ") + complaints));
    }
  }

  // Pictures held evenly (a steady load hands every fourth over) leave fragments whose tables give
  // all of them one duration. Wherever in a fragment's sound the disk stops, the part's last
  // picture ends with the sound, however far into its table that picture is. The movie is written
  // by the same muxer the recorders use, at 7.5 pictures a second, so every fragment is held evenly.
  void evenlyHeldPicturesEndWithTheSoundWhereverItStops() {
    const QString whole = m_dir.filePath(QStringLiteral("evenly-whole.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=7.5"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=48000"),
                  QStringLiteral("-t"), QStringLiteral("3"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                  QStringLiteral("-bf"), QStringLiteral("0"), QStringLiteral("-g"), QStringLiteral("8"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                  QStringLiteral("-movflags"), QStringLiteral("+frag_keyframe+empty_moov+default_base_moof"),
                  QStringLiteral("-frag_duration"), QStringLiteral("500000"), whole});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
    QFile file(whole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QString error;
    const QList<Packet> packets = salvagePackets(whole, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QList<Packet> sound;
    for (const Packet& p : packets)
      if (p.stream == 1 && p.start >= 0.5) sound.append(p);
    QVERIFY(sound.size() > 40);
    for (int i = 0; i < sound.size(); i += 2) {
      const Packet& last = sound[i];
      // What the disk holds whole: the part keeps its sound to there, or to the pictures' end.
      double onDisk = 0;
      for (const Packet& p : packets)
        if (p.stream == 0 && p.position + p.size <= last.position + last.size) onDisk = std::max(onDisk, p.end);
      onDisk = std::min(onDisk, last.end);
      const QString path = m_dir.filePath(QStringLiteral("evenly-cut.mp4"));
      QVERIFY(writeBytes(path, bytes.left(int(last.position + last.size))));
      bool trimmed = false;
      const FragmentedMovieSalvage::Layout layout = salvage(path, &trimmed);
      QVERIFY(trimmed);
      QVERIFY(layout.keepsSomething());
      const QJsonArray streams = MediaTools::ffprobe(path)[QStringLiteral("streams")].toArray();
      QCOMPARE(streams.size(), 2);
      double ends[2] = {0, 0};
      for (int s = 0; s < 2; ++s) {
        const QJsonObject stream = streams[s].toObject();
        ends[s] = stream[QStringLiteral("start_time")].toString().toDouble() + stream[QStringLiteral("duration")].toString().toDouble();
      }
      QVERIFY2(std::abs(ends[1] - ends[0]) <= kTogether,
               qPrintable(QStringLiteral("the disk stopped after the sound's %1 s: the sound ends at %2 s, the pictures at %3 s")
                              .arg(last.end, 0, 'f', 3)
                              .arg(ends[1], 0, 'f', 3)
                              .arg(ends[0], 0, 'f', 3)));
      // The last picture gets a table of its own where its fragment's tables drop room for one
      // (a sound sample's entry each, in the fragment the disk stopped in); else the part ends
      // one picture earlier.
      int dropped = 0;
      for (int j = i + 1; j < sound.size() && sound[j].position == sound[j - 1].position + sound[j - 1].size; ++j) ++dropped;
      int first = i;
      while (first > 0 && sound[first].position == sound[first - 1].position + sound[first - 1].size) --first;
      double picturesFrom = std::numeric_limits<double>::max();
      for (const Packet& p : packets)
        if (p.stream == 0 && p.position < sound[first].position && (first == 0 || p.position > sound[first - 1].position))
          picturesFrom = std::min(picturesFrom, p.start);
      const bool room = dropped >= 7 && last.end > picturesFrom;
      const double lost = room ? kTogether : kTogether + 1 / 7.5;
      QVERIFY2(ends[1] >= onDisk - lost,
               qPrintable(QStringLiteral("the disk holds sound and pictures to %1 s, the part keeps them to %2 s (%3 sound samples dropped)")
                              .arg(onDisk, 0, 'f', 3)
                              .arg(ends[1], 0, 'f', 3)
                              .arg(dropped)));
      const QString complaints = decodeComplaints(path);
      QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
    }
  }

  // A noted end of the sound's source holds only for a sound track that ends there on disk: sound
  // running on past it (sound that came back, or a note that is not this track's) lags behind its
  // pictures as any other, and still takes the pictures after its end along.
  void soundRunningPastItsNotedEndStillEndsWithItsPictures() {
    QList<Packet> inFile = m_latePackets;
    std::sort(inFile.begin(), inFile.end(), [](const Packet& a, const Packet& b) { return a.position < b.position; });
    const Packet& last = inFile[inFile.size() * 3 / 5];
    const QString path = m_dir.filePath(QStringLiteral("late-noted.mp4"));
    QVERIFY(writeBytes(path, m_late.left(int(last.position + last.size))));
    const FragmentedMovieSalvage::Layout plain = FragmentedMovieSalvage::scanFile(path);
    QVERIFY(plain.keepsSomething());
    for (const double noted : {0.2, plain.keptSeconds - 0.5}) {
      const FragmentedMovieSalvage::Layout layout = FragmentedMovieSalvage::scanFile(path, noted);
      QVERIFY2(layout.keptPictures == plain.keptPictures,
               qPrintable(QStringLiteral("noted at %1 s: %2 pictures kept (%3 s), %4 (%5 s) without the note")
                              .arg(noted)
                              .arg(layout.keptPictures)
                              .arg(layout.keptSeconds)
                              .arg(plain.keptPictures)
                              .arg(plain.keptSeconds)));
    }
  }

  // Tables no writer of ours makes (a damaged file): the scan neither aborts nor takes memory for
  // every sample a table claims, and keeps at least the whole fragments before the damaged one.
  void aDamagedTableKeepsTheWholeFragmentsBeforeIt_data() {
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<bool>("cut");  // the damaged fragment is the one cut off, else more follow
    for (const bool cut : {true, false}) {
      const char* where = cut ? ", cut off" : ", more after it";
      QTest::newRow(qPrintable(QStringLiteral("countless samples without entries%1").arg(QLatin1String(where))))
          << QByteArray("count") << cut;
      QTest::newRow(qPrintable(QStringLiteral("data far before the fragment%1").arg(QLatin1String(where))))
          << QByteArray("offset") << cut;
      QTest::newRow(qPrintable(QStringLiteral("data at the end of the range%1").arg(QLatin1String(where))))
          << QByteArray("base") << cut;
      QTest::newRow(qPrintable(QStringLiteral("a start time at the end of the range%1").arg(QLatin1String(where))))
          << QByteArray("time") << cut;
    }
  }
  void aDamagedTableKeepsTheWholeFragmentsBeforeIt() {
    QFETCH(QByteArray, damage);
    QFETCH(bool, cut);
    QList<TopBox> moofs;
    for (const TopBox& b : m_boxes)
      if (b.type == "moof") moofs.append(b);
    const TopBox& moof = moofs[moofs.size() - 2];
    const TopBox& data = *std::next(std::find_if(m_boxes.begin(), m_boxes.end(), [&](const TopBox& b) { return b.offset == moof.offset; }));
    QByteArray bytes = m_movie;
    const QMap<QByteArray, qint64> tables = firstTrackTables(bytes, moof);
    QVERIFY(tables.contains("tfhd") && tables.contains("tfdt") && tables.contains("trun"));
    auto* at = reinterpret_cast<uchar*>(bytes.data());
    if (damage == "count") {
      qToBigEndian<quint32>(0x000001, at + tables["trun"]);
      qToBigEndian<quint32>(0xffffffff, at + tables["trun"] + 4);
    } else if (damage == "offset") {
      QCOMPARE(qFromBigEndian<quint32>(at + tables["trun"]) & 0x1, 1u);
      qToBigEndian<qint32>(std::numeric_limits<qint32>::min(), at + tables["trun"] + 8);
    } else if (damage == "base") {
      // Its defaults (duration, size, flags) give way to a base offset and the flags: same size.
      QCOMPARE(qFromBigEndian<quint32>(at + tables["tfhd"]), 0x020038u);
      qToBigEndian<quint32>(0x000021, at + tables["tfhd"]);
      const quint32 flags = qFromBigEndian<quint32>(at + tables["tfhd"] + 16);
      qToBigEndian<quint64>(0x7ffffffffffffff0ULL, at + tables["tfhd"] + 8);
      qToBigEndian<quint32>(flags, at + tables["tfhd"] + 16);
    } else {
      QCOMPARE(int(at[tables["tfdt"]]), 1);
      qToBigEndian<quint64>(0x7ffffffffffffff0ULL, at + tables["tfdt"] + 4);
    }
    if (cut) bytes.truncate(int(data.offset + data.size / 2));
    int before = 0;
    for (const Packet& p : m_packets)
      if (p.stream == 0 && p.position < moof.offset) ++before;

    const QString path = m_dir.filePath(QStringLiteral("damaged.mp4"));
    QVERIFY(writeBytes(path, bytes));
    bool trimmed = false;
    const FragmentedMovieSalvage::Layout layout = salvage(path, &trimmed);
    QVERIFY(trimmed);
    QVERIFY(layout.keepsSomething());
    QVERIFY2(pictureCount(path) >= before, qPrintable(QStringLiteral("%1 of %2 pictures").arg(pictureCount(path)).arg(before)));
    QVERIFY2(decodeComplaints(path).isEmpty(), qPrintable(decodeComplaints(path)));
  }

  // A recording whose first fragments hold sound alone (the encoder hands its first pictures over
  // later), cut inside the next one's tables: it keeps nothing, though whole sound reached the disk.
  void soundWithoutAPictureKeepsNothing() {
    QList<TopBox> moofs;
    for (const TopBox& b : m_boxes)
      if (b.type == "moof") moofs.append(b);
    // No pictures in the fragments up to the first that holds sound.
    QByteArray bytes = m_movie;
    qsizetype withSound = 0;
    for (; withSound + 1 < moofs.size(); ++withSound) {
      const qint64 trun = firstTrackTables(bytes, moofs[withSound])["trun"];
      QVERIFY(trun > 0);
      qToBigEndian<quint32>(0, reinterpret_cast<uchar*>(bytes.data()) + trun + 4);
      int trafs = 0;
      for (const TopBox& part : salvageBoxes(bytes, moofs[withSound].offset + 8, moofs[withSound].offset + moofs[withSound].size))
        trafs += part.type == "traf";
      if (trafs > 1) break;
    }
    bytes.truncate(int(moofs[withSound + 1].offset + 16));
    const QString path = m_dir.filePath(QStringLiteral("sound-alone.mp4"));
    QVERIFY(writeBytes(path, bytes));
    const FragmentedMovieSalvage::Layout layout = FragmentedMovieSalvage::scanFile(path);
    QVERIFY(layout.samplesKnown);
    QVERIFY(layout.keptSamples > 0);
    QCOMPARE(layout.keptPictures, 0);
    QVERIFY(!layout.keepsSomething());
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
