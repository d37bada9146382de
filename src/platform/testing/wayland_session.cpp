#include "platform/testing/wayland_session.h"

#include "platform/testing/frame_counter_band.h"
#include "platform/testing/test_build_paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QFile>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QKeySequence>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kBackend = QStringLiteral("org.freedesktop.impl.portal.desktop.quilloratest");
const QString kControlPath = QStringLiteral("/com/orbitalquarry/QuilloraTest/Portal");
const QString kControl = QStringLiteral("com.orbitalquarry.QuilloraTest.Portal");

QDBusMessage control(const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(kBackend, kControlPath, kControl, method);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

bool near(QRgb pixel, QColor colour, int tolerance) {
  return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
         std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

}  // namespace

namespace WaylandSession {

QImage mutterFrame(const QString& monitor) {
  QTemporaryDir folder;
  const QString out = folder.filePath(QStringLiteral("frame.png"));
  QStringList arguments{testBuildPath(QUILLORA_MUTTER_FRAMES_SCRIPT)};
  if (monitor.isEmpty()) arguments << QStringLiteral("desktop") << out;
  else arguments << QStringLiteral("monitor") << monitor << out;
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(QStringLiteral("/usr/bin/python3"), arguments);
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    process.kill();
    process.waitForFinished(2000);
    qWarning("mutter_frames.py: %s", process.readAllStandardError().constData());
    return {};
  }
  return QImage(out).convertToFormat(QImage::Format_RGB32);
}

QImage desktopFrame(const QString& output) {
  return KdeDesktop::isRunning() ? KdeDesktop::kwinFrame(output) : mutterFrame(output);
}

QStringList outputNames() {
  if (KdeDesktop::isRunning()) return {QStringLiteral("Virtual-0"), QStringLiteral("Virtual-1")};
  return {QStringLiteral("Meta-0"), QStringLiteral("Meta-1")};
}

QMap<QString, QByteArray> picturesFolderNow() {
  QMap<QString, QByteArray> files;
  const QDir folder(QDir::home().filePath(QStringLiteral("Pictures")));
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    QFile file(folder.filePath(name));
    files.insert(name, file.open(QIODevice::ReadOnly)
                           ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                           : QByteArray("unreadable"));
  }
  return files;
}

double differingFraction(const QImage& a, const QImage& b, int tolerance) {
  if (a.size() != b.size() || a.isNull()) return 1.0;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  qint64 differing = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int column = 0; column < x.width(); ++column)
      if (!near(p[column], QColor(q[column]), tolerance)) ++differing;
  }
  return double(differing) / (qint64(x.width()) * x.height());
}

QRect boundsOfColour(const QImage& image, QColor colour, int tolerance) {
  const QImage x = image.convertToFormat(QImage::Format_RGB32);
  int left = x.width(), top = x.height(), right = -1, bottom = -1;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    for (int column = 0; column < x.width(); ++column) {
      if (!near(p[column], colour, tolerance)) continue;
      left = std::min(left, column);
      right = std::max(right, column);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

double meanBrightness(const QImage& image, const QRect& area) {
  const QRect inside = area & image.rect();
  double sum = 0;
  int n = 0;
  for (int y = inside.top(); y <= inside.bottom(); y += 4)
    for (int x = inside.left(); x <= inside.right(); x += 4) {
      sum += qGray(image.pixel(x, y));
      ++n;
    }
  return n ? sum / n : 0;
}

bool isSolid(const QImage& image, const QRect& area, QColor colour, int tolerance) {
  if (area.isEmpty() || !image.rect().contains(area)) return false;
  const QImage x = image.convertToFormat(QImage::Format_RGB32);
  for (int row = area.top(); row <= area.bottom(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    for (int column = area.left(); column <= area.right(); ++column)
      if (!near(p[column], colour, tolerance)) return false;
  }
  return true;
}

MovieCounters movieCounters(const QString& path, QPoint band) {
  MovieCounters result;
  const int width = FrameCounterBand::kWidth;
  const int height = FrameCounterBand::kHeight;
  QProcess ffmpeg;
  ffmpeg.setStandardInputFile(QProcess::nullDevice());
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-map"),
                QStringLiteral("0:v:0"), QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-vf"),
                QStringLiteral("crop=%1:%2:%3:%4,format=gray").arg(width).arg(height).arg(band.x()).arg(band.y()),
                QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")});
  QByteArray frames;
  while (ffmpeg.state() != QProcess::NotRunning || ffmpeg.bytesAvailable() > 0) {
    if (!ffmpeg.waitForReadyRead(120000) && ffmpeg.state() != QProcess::NotRunning) break;
    frames += ffmpeg.readAllStandardOutput();
  }
  ffmpeg.waitForFinished(5000);
  frames += ffmpeg.readAllStandardOutput();
  result.errors = QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed();
  result.decoded = ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0 && result.errors.isEmpty();
  const qsizetype frameBytes = qsizetype(width) * height;
  for (qsizetype at = 0; at + frameBytes <= frames.size(); at += frameBytes) {
    const QImage picture(reinterpret_cast<const uchar*>(frames.constData() + at), width, height, width,
                         QImage::Format_Grayscale8);
    ++result.frames;
    if (const std::optional<quint32> counter = FrameCounterBand::read(picture, QPoint(0, 0)))
      result.counters.append(*counter);
    else
      ++result.unreadable;
  }
  return result;
}

QImage movieFrame(const QString& path, double seconds) {
  QTemporaryDir folder;
  const QString out = folder.filePath(QStringLiteral("frame.png"));
  QProcess ffmpeg;
  ffmpeg.setStandardInputFile(QProcess::nullDevice());
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                                          QString::number(seconds), QStringLiteral("-i"), path, QStringLiteral("-map"),
                                          QStringLiteral("0:v:0"), QStringLiteral("-frames:v"), QStringLiteral("1"), out});
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
  return QImage(out).convertToFormat(QImage::Format_RGB32);
}

}  // namespace WaylandSession

namespace TestPortalBackend {

bool setAnswer(const QString& portal, const QString& answer) {
  return control(QStringLiteral("SetAnswer"), {portal, answer}).type() == QDBusMessage::ReplyMessage;
}

bool setMonitor(const QString& connector) {
  return control(QStringLiteral("SetMonitor"), {connector}).type() == QDBusMessage::ReplyMessage;
}

bool setPickedColour(QColor colour) {
  return control(QStringLiteral("SetPickedColor"), {double(colour.redF()), double(colour.greenF()), double(colour.blueF())}).type() ==
         QDBusMessage::ReplyMessage;
}

QJsonArray calls() {
  const QDBusMessage reply = control(QStringLiteral("Calls"), {});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return QJsonDocument::fromJson(reply.arguments().constFirst().toString().toUtf8()).array();
}

bool stopSharing() { return control(QStringLiteral("StopSharing"), {}).type() == QDBusMessage::ReplyMessage; }

bool clearCalls() { return control(QStringLiteral("ClearCalls"), {}).type() == QDBusMessage::ReplyMessage; }

bool actAsGnome(bool acting) {
  return control(QStringLiteral("ActAsGnome"), {acting}).type() == QDBusMessage::ReplyMessage;
}

bool answerHeld(const QString& answer) {
  return control(QStringLiteral("AnswerHeld"), {answer}).type() == QDBusMessage::ReplyMessage;
}

bool activateShortcut(const QString& id) {
  const QDBusMessage reply = control(QStringLiteral("Activate"), {id});
  return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

bool setShortcutTrigger(const QString& id, const QString& trigger) {
  return control(QStringLiteral("SetTrigger"), {id, trigger}).type() == QDBusMessage::ReplyMessage;
}

bool setBindAnswer(const QString& kind) {
  return control(QStringLiteral("SetBindAnswer"), {kind}).type() == QDBusMessage::ReplyMessage;
}

bool setShortcutsDesktop(const QString& kind) {
  return control(QStringLiteral("SetDesktop"), {kind}).type() == QDBusMessage::ReplyMessage;
}

bool confirmShortcuts() { return control(QStringLiteral("ConfirmShortcuts"), {}).type() == QDBusMessage::ReplyMessage; }

QMap<QString, QString> lastBoundShortcuts() {
  QMap<QString, QString> ids;
  const QJsonArray all = calls();
  for (qsizetype i = all.size() - 1; i >= 0; --i) {
    const QJsonObject call = all.at(i).toObject();
    if (call.value(QStringLiteral("method")).toString() != QLatin1String("BindShortcuts")) continue;
    for (const QJsonValue& shortcut : call.value(QStringLiteral("options")).toObject().value(QStringLiteral("shortcuts")).toArray())
      ids.insert(shortcut.toArray().at(0).toString(),
                 shortcut.toArray().at(1).toObject().value(QStringLiteral("preferred_trigger")).toString());
    break;
  }
  return ids;
}

}  // namespace TestPortalBackend

WaylandColourWindow::WaylandColourWindow(QColor colour, const QSize& size, const QString& title, int counterFps,
                                         int shadow)
    : m_colour(colour), m_size(size), m_counterFps(counterFps) {
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process.setStandardInputFile(QProcess::nullDevice());
  QStringList arguments{colour.name(QColor::HexRgb).mid(1), QString::number(size.width()),
                        QString::number(size.height()), title};
  if (counterFps > 0 || shadow > 0) arguments << QString::number(counterFps);
  if (shadow > 0) arguments << QString::number(shadow);
  m_process.start(testBuildPath(QUILLORA_TEST_WAYLAND_WINDOW_PATH), arguments);
}

WaylandColourWindow::~WaylandColourWindow() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();  // by its PID: ours alone
  if (!m_process.waitForFinished(5000)) {
    m_process.kill();
    m_process.waitForFinished(2000);
  }
}

QRect WaylandColourWindow::waitUntilShown(int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  QByteArray said;
  while (!said.contains("ready\n")) {
    if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) return {};
    m_process.waitForReadyRead(100);
    said += m_process.readAllStandardOutput();
  }
  // The compositor shows the window with its next frame: wait until its own picture has it whole.
  while (!deadline.hasExpired()) {
    const QImage desktop = WaylandSession::desktopFrame();
    const QRect where = WaylandSession::boundsOfColour(desktop, m_colour);
    // A counting window has its band across the top: the colour is below it.
    const QRect solid = m_counterFps > 0 ? where.adjusted(0, FrameCounterBand::kHeight, 0, 0) : where;
    if (where.size() == m_size && WaylandSession::isSolid(desktop, solid, m_colour)) return where;
    QThread::msleep(100);
  }
  return {};
}

namespace GnomeDesktop {
namespace {

// The chooser's parts are known to the script alone ("chooser" and "share"), which
// bench/record-screen answers it with too.
bool remoteInput(const QStringList& steps, int timeoutMs = 20000) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QStringLiteral("/usr/bin/python3"), QStringList{testBuildPath(QUILLORA_GNOME_REMOTE_INPUT_SCRIPT)} + steps);
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(2000);
    return false;
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

bool isRunning() { return qEnvironmentVariable("QUILLORA_TEST_DESKTOP") == QLatin1String("gnome"); }

bool setScreenshotsAllowed(bool allow) {
  const QString store = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
  QDBusMessage call = QDBusMessage::createMethodCall(store, QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
                                                     store, allow ? QStringLiteral("SetPermission") : QStringLiteral("DeletePermission"));
  if (allow)
    call.setArguments({QStringLiteral("screenshot"), true, QStringLiteral("screenshot"), QString(),
                       QStringList{QStringLiteral("yes")}});
  else
    call.setArguments({QStringLiteral("screenshot"), QStringLiteral("screenshot"), QString()});
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  // Deleting what is not there is fine: nothing was allowed.
  return reply.type() == QDBusMessage::ReplyMessage || (!allow && reply.type() == QDBusMessage::ErrorMessage);
}

bool pressKeys(const QStringList& keys) { return remoteInput(QStringList{QStringLiteral("key")} + keys); }

bool click(QPoint at) {
  return remoteInput({QStringLiteral("click"), QString::number(at.x()), QString::number(at.y())});
}

bool chooserIsShown() { return remoteInput({QStringLiteral("chooser")}, 45000); }

bool shareInChooser(int row, int timeoutMs) {
  // The script gives up at the deadline; the process is given time beyond it to say so.
  return remoteInput({QStringLiteral("share"), QString::number(row), QString::number(timeoutMs / 1000.0)},
                     timeoutMs + 60000);
}

qint64 portalBackendPid() {
  const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(
      QStringLiteral("org.freedesktop.impl.portal.desktop.gnome"));
  return pid.isValid() ? qint64(pid.value()) : 0;
}

bool leaveAccessDialogOfAGoneAsker() {
  QProcess asker;
  asker.start(QStringLiteral("gdbus"),
              {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--timeout"), QStringLiteral("3600"),
               QStringLiteral("--dest"), QStringLiteral("org.gnome.Shell.Portal"), QStringLiteral("--object-path"),
               QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("--method"),
               QStringLiteral("org.freedesktop.impl.portal.Access.AccessDialog"),
               QStringLiteral("/org/freedesktop/portal/desktop/request/1_0/gone"), QString(), QString(),
               QStringLiteral("Allow Applications to Take Screenshots?"), QStringLiteral("An earlier copy asks."),
               QStringLiteral("Left up."), QStringLiteral("{'deny_label': <'Deny'>, 'grant_label': <'Allow'>}")});
  if (!asker.waitForStarted(5000)) return false;
  // Up, and unanswered: the call is still waiting.
  if (asker.waitForFinished(2500)) return false;
  asker.kill();
  return asker.waitForFinished(5000);
}

}  // namespace GnomeDesktop

namespace KdeDesktop {

bool isRunning() { return qEnvironmentVariable("QUILLORA_TEST_DESKTOP") == QLatin1String("kde"); }

QImage kwinFrame(const QString& output) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return {};
  // KWin answers the call first and writes the pixels afterwards, from a thread of its own; they
  // are read to the end (KWin closing its copy of the pipe) beside the call, so that a full pipe
  // never holds either side.
  QByteArray pixels;
  std::thread reader([&pixels, readEnd = ends[0]] {
    char chunk[1 << 16];
    for (;;) {
      const ssize_t got = ::read(readEnd, chunk, sizeof chunk);
      if (got > 0) pixels.append(chunk, got);
      else if (got == 0 || errno != EINTR) break;
    }
    ::close(readEnd);
  });
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                                     QStringLiteral("org.kde.KWin.ScreenShot2"),
                                                     output.isEmpty() ? QStringLiteral("CaptureWorkspace") : QStringLiteral("CaptureScreen"));
  {
    const QDBusUnixFileDescriptor writeEnd(ends[1]);  // a copy of its own
    ::close(ends[1]);
    QVariantList arguments;
    if (!output.isEmpty()) arguments << output;
    arguments << QVariantMap() << QVariant::fromValue(writeEnd);
    call.setArguments(arguments);
  }
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
  call = QDBusMessage();  // the last copy of the write end goes with the message
  reader.join();
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    qWarning("KWin's ScreenShot2: %s", qPrintable(reply.errorMessage()));
    return {};
  }
  const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
  const int width = results.value(QStringLiteral("width")).toInt();
  const int height = results.value(QStringLiteral("height")).toInt();
  const int stride = results.value(QStringLiteral("stride")).toInt();
  const auto format = QImage::Format(results.value(QStringLiteral("format")).toUInt());
  if (results.value(QStringLiteral("type")).toString() != QLatin1String("raw") || width <= 0 || height <= 0 ||
      stride < width * 4 || pixels.size() < qsizetype(stride) * height)
    return {};
  return QImage(reinterpret_cast<const uchar*>(pixels.constData()), width, height, stride, format)
      .convertToFormat(QImage::Format_RGB32);
}

namespace {

const QString kGlobalAccel = QStringLiteral("org.kde.kglobalaccel");

QDBusMessage callGlobalAccel(const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(kGlobalAccel, path, interface, method);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

QString componentPath(const QString& component) {
  const QDBusMessage reply = callGlobalAccel(QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"),
                                             QStringLiteral("getComponent"), {component});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}

}  // namespace

QStringList shortcutComponents() {
  QStringList names;
  const QDBusMessage reply = callGlobalAccel(QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"),
                                             QStringLiteral("allComponents"));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return names;
  for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().constFirst())) {
    const QDBusMessage name = callGlobalAccel(path.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                              {QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("uniqueName")});
    if (name.type() == QDBusMessage::ReplyMessage && !name.arguments().isEmpty())
      names << name.arguments().constFirst().value<QDBusVariant>().variant().toString();
  }
  return names;
}

QMap<QString, QStringList> componentShortcuts(const QString& component) {
  QMap<QString, QStringList> shortcuts;
  const QString path = componentPath(component);
  if (path.isEmpty()) return shortcuts;
  const QDBusMessage reply = callGlobalAccel(path, QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("allShortcutInfos"));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return shortcuts;
  // a(ssssssaiai): the action's unique and friendly names, its context's and its component's,
  // then its keys and its default keys, each a Qt key code with its modifiers.
  const QDBusArgument infos = reply.arguments().constFirst().value<QDBusArgument>();
  infos.beginArray();
  while (!infos.atEnd()) {
    QString unique, friendly, context, contextFriendly, owner, ownerFriendly;
    QList<int> keys, defaults;
    infos.beginStructure();
    infos >> unique >> friendly >> context >> contextFriendly >> owner >> ownerFriendly >> keys >> defaults;
    infos.endStructure();
    QStringList named;
    for (int key : keys)
      if (key != 0) named << QKeySequence(key).toString(QKeySequence::PortableText);
    shortcuts.insert(unique, named);
  }
  infos.endArray();
  return shortcuts;
}

QStringList keysOfOtherComponents(const QString& component) {
  QStringList keys;
  for (const QString& other : shortcutComponents()) {
    if (other == component) continue;
    const QMap<QString, QStringList> shortcuts = componentShortcuts(other);
    for (auto it = shortcuts.cbegin(); it != shortcuts.cend(); ++it) keys += it.value();
  }
  return keys;
}

bool invokeShortcut(const QString& component, const QString& action) {
  const QString path = componentPath(component);
  return !path.isEmpty() && callGlobalAccel(path, QStringLiteral("org.kde.kglobalaccel.Component"),
                                            QStringLiteral("invokeShortcut"), {action})
                                    .type() == QDBusMessage::ReplyMessage;
}

QStringList windows() {
  static int scripts = 0;
  const QString marker = QStringLiteral("quillora-windows-%1-%2").arg(QCoreApplication::applicationPid()).arg(++scripts);
  QTemporaryFile script(QDir::tempPath() + QStringLiteral("/quillora-kwin-XXXXXX.js"));
  if (!script.open()) return {};
  script.write(QStringLiteral("var all = workspace.clientList(); var rows = [];\n"
                              "for (var i = 0; i < all.length; ++i)\n"
                              "  rows.push(all[i].resourceClass + '\\t' + all[i].caption + '\\t' + all[i].pid + '\\t' +\n"
                              "            all[i].internalId);\n"
                              "print('%1 ' + all.length + ' ' + rows.join('\\n%1 '));\n")
                   .arg(marker)
                   .toUtf8());
  script.close();
  const auto call = [](const QString& path, const QString& interface, const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
  };
  const QDBusMessage loaded = call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                                   QStringLiteral("loadScript"), {script.fileName(), marker});
  if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty()) return {};
  // KWin 5.27 puts each loaded script at "/<its number>".
  call(QStringLiteral("/") + QString::number(loaded.arguments().constFirst().toInt()), QStringLiteral("org.kde.kwin.Script"),
       QStringLiteral("run"), {});
  QStringList rows;
  QFile log(qEnvironmentVariable("QUILLORA_TEST_SESSION_DIR") + QStringLiteral("/logs/kwin_wayland.log"));
  // KWin starts a script's print with "js: "; the rows after its first line stand alone.
  const QString prefix = marker + QLatin1Char(' ');
  QElapsedTimer waited;
  waited.start();
  // The first row says how many there are: the whole answer is in once that many are.
  int expected = -1;
  while (waited.elapsed() < 5000) {
    rows.clear();
    expected = -1;
    if (log.open(QIODevice::ReadOnly)) {
      for (QString line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("js: "))) line.remove(0, 4);
        if (!line.startsWith(prefix)) continue;
        QString row = line.mid(prefix.size());
        if (expected < 0) {
          const qsizetype space = row.indexOf(QLatin1Char(' '));
          expected = (space < 0 ? row : row.left(space)).toInt();
          row = space < 0 ? QString() : row.mid(space + 1);
        }
        if (!row.isEmpty()) rows << row;
      }
      log.close();
    }
    if (expected >= 0 && rows.size() >= expected) break;
    QThread::msleep(20);
  }
  call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("unloadScript"), {marker});
  return rows;
}

QStringList choosers() {
  QStringList ids;
  for (const QString& row : windows()) {
    const QStringList fields = row.split(QLatin1Char('\t'));
    if (fields.size() == 4 && fields.constFirst() == QLatin1String("org.freedesktop.impl.portal.desktop.kde"))
      ids << fields.constLast();
  }
  return ids;
}

qint64 portalBackendPid() {
  const QDBusReply<uint> pid =
      QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.freedesktop.impl.portal.desktop.kde"));
  return pid.isValid() ? qint64(pid.value()) : 0;
}

}  // namespace KdeDesktop

PortalRequestWatch::PortalRequestWatch(const QString& interface, const QString& method) : m_method(method) {
  m_process.setStandardInputFile(QProcess::nullDevice());
  m_process.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--session"),
                   QStringLiteral("type='method_call',destination='org.freedesktop.portal.Desktop',interface='%1',member='%2'")
                       .arg(interface, method)});
  // It is watching once the bus has made it a monitor, which drops its name: NameLost, to it.
  const QDeadlineTimer deadline(10000);
  while (!m_seen.contains("member=NameLost") && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
    m_process.waitForReadyRead(100);
    m_seen += m_process.readAllStandardOutput();
  }
}

PortalRequestWatch::~PortalRequestWatch() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();
  if (!m_process.waitForFinished(3000)) {
    m_process.kill();
    m_process.waitForFinished(2000);
  }
}

int PortalRequestWatch::count() {
  // What was sent by now has reached the monitor once a call after it has had its answer.
  QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
      QStringLiteral("GetId")));
  QThread::msleep(200);
  m_process.waitForReadyRead(100);
  m_seen += m_process.readAllStandardOutput();
  return int(m_seen.count(QStringLiteral("member=%1").arg(m_method).toUtf8()));
}

NotificationWatch::NotificationWatch() {
  m_process.setStandardInputFile(QProcess::nullDevice());
  m_process.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--session"),
                   QStringLiteral("type='method_call',interface='org.freedesktop.Notifications',member='Notify'"),
                   QStringLiteral("type='method_call',interface='org.freedesktop.Notifications',member='CloseNotification'")});
  // It is watching once the bus has made it a monitor, which drops its name: NameLost, to it.
  const QDeadlineTimer deadline(10000);
  while (!m_seen.contains("member=NameLost") && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
    m_process.waitForReadyRead(100);
    m_seen += m_process.readAllStandardOutput();
  }
  m_seen.clear();
}

NotificationWatch::~NotificationWatch() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();
  if (!m_process.waitForFinished(3000)) {
    m_process.kill();
    m_process.waitForFinished(2000);
  }
}

QStringList NotificationWatch::bodiesTitled(const QString& title) {
  QStringList bodies;
  for (const QString& notice : notices())
    if (notice.section(QLatin1Char('\n'), 0, 0) == title) bodies << notice.section(QLatin1Char('\n'), 1);
  return bodies;
}

int NotificationWatch::closed() {
  m_process.waitForReadyRead(100);
  m_seen += m_process.readAllStandardOutput();
  int count = 0;
  for (const QString& call : QString::fromUtf8(m_seen).split(QStringLiteral("method call "), Qt::SkipEmptyParts)) {
    const QString head = call.section(QLatin1Char('\n'), 0, 0);
    if (head.contains(QLatin1String("destination=org.freedesktop.Notifications ")) &&
        head.contains(QLatin1String("member=CloseNotification")))
      ++count;
  }
  return count;
}

QStringList NotificationWatch::notices() {
  m_process.waitForReadyRead(100);
  m_seen += m_process.readAllStandardOutput();
  // Notify(app_name, replaces_id, app_icon, summary, body, …): the strings of a call's own
  // arguments are the lines indented by three spaces; the summary is the third, the body the fourth.
  // Only the calls to the service's name: GNOME's daemon hands each on to the shell, by the same
  // method.
  QStringList sent;
  const QStringList calls = QString::fromUtf8(m_seen).split(QStringLiteral("method call "), Qt::SkipEmptyParts);
  for (const QString& call : calls) {
    const QString head = call.section(QLatin1Char('\n'), 0, 0);
    if (!head.contains(QLatin1String("destination=org.freedesktop.Notifications ")) ||
        !head.contains(QLatin1String("member=Notify")))
      continue;
    // A string holding line breaks runs on over the next lines, up to the one ending in a quote.
    QStringList strings;
    QString open;
    bool inString = false;
    for (const QString& line : call.split(QLatin1Char('\n'))) {
      if (inString) {
        open += QLatin1Char('\n') + line;
      } else if (line.startsWith(QLatin1String("   string \""))) {
        open = line.mid(11);
        inString = true;
      } else {
        continue;
      }
      if (open.endsWith(QLatin1Char('"'))) {
        strings << open.chopped(1);
        inString = false;
      }
    }
    if (strings.size() >= 4) sent << strings.at(2) + QLatin1Char('\n') + strings.at(3);
  }
  return sent;
}

GtkColourWindow::GtkColourWindow(QColor colour, const QSize& size, const QString& title) : m_colour(colour), m_size(size) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
  environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
  m_process.setProcessEnvironment(environment);
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process.setStandardInputFile(QProcess::nullDevice());
  m_process.start(QStringLiteral("/usr/bin/python3"),
                  {testBuildPath(QUILLORA_GTK_COLOUR_WINDOW_SCRIPT), title, QString::number(size.width()),
                   QString::number(size.height()), colour.name(QColor::HexRgb).mid(1)});
}

GtkColourWindow::~GtkColourWindow() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();  // by its PID: ours alone
  if (!m_process.waitForFinished(5000)) {
    m_process.kill();
    m_process.waitForFinished(2000);
  }
}

QRect GtkColourWindow::waitUntilShown(int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
    const QImage desktop = WaylandSession::desktopFrame();
    const QRect where = WaylandSession::boundsOfColour(desktop, m_colour);
    if (where.size() == m_size && WaylandSession::isSolid(desktop, where, m_colour)) return where;
    QThread::msleep(100);
  }
  return {};
}

PortalFrontEndWithout::PortalFrontEndWithout(const QStringList& interfaces) {
  const QString folder = qEnvironmentVariable("QUILLORA_TEST_SESSION_DIR") + QStringLiteral("/portals-without");
  QDir().mkpath(folder);
  QStringList offered{QStringLiteral("org.freedesktop.impl.portal.Screenshot"), QStringLiteral("org.freedesktop.impl.portal.ScreenCast"),
                      QStringLiteral("org.freedesktop.impl.portal.Access"),
                      QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts")};
  for (const QString& name : interfaces) offered.removeAll(name);
  QFile file(folder + QStringLiteral("/quillora-test.portal"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  file.write(QStringLiteral("[portal]\nDBusName=%1\nInterfaces=%2;\nUseIn=quillora-test\n")
                 .arg(kBackend, offered.join(QLatin1Char(';')))
                 .toUtf8());
  file.close();
  QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
  const QString before = names->serviceOwner(QStringLiteral("org.freedesktop.portal.Desktop"));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), folder);
  environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("quillora-test"));
  m_process.setProcessEnvironment(environment);
  m_process.setStandardInputFile(QProcess::nullDevice());
  m_process.setStandardOutputFile(qEnvironmentVariable("QUILLORA_TEST_SESSION_DIR") + QStringLiteral("/logs/portal-without.log"));
  m_process.setStandardErrorFile(qEnvironmentVariable("QUILLORA_TEST_SESSION_DIR") + QStringLiteral("/logs/portal-without.log"));
  m_process.start(QStringLiteral("/usr/libexec/xdg-desktop-portal"), {QStringLiteral("--replace")});
  const QDeadlineTimer deadline(20000);
  while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
    const QString owner = names->serviceOwner(QStringLiteral("org.freedesktop.portal.Desktop"));
    if (!owner.isEmpty() && owner != before) {
      m_ready = true;
      return;
    }
    QThread::msleep(50);
  }
}

PortalFrontEndWithout::~PortalFrontEndWithout() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();
  if (!m_process.waitForFinished(5000)) {
    m_process.kill();
    m_process.waitForFinished(2000);
  }
}
