#include "platform/testing/test_registry.h"

#include "ui/windows/window_button_layout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using B = WindowButton;
Q_DECLARE_METATYPE(WindowButtonLayout)

namespace {

void writeFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

}  // namespace

class WindowButtonLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void gtkDecorationLayout_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<WindowButtonLayout>("expected");
    QTest::newRow("right, the usual") << QStringLiteral("appmenu:minimize,maximize,close") << WindowButtonLayout{{}, {B::minimize, B::maximize, B::close}};
    QTest::newRow("left, close first") << QStringLiteral("close,minimize,maximize:") << WindowButtonLayout{{B::close, B::minimize, B::maximize}, {}};
    QTest::newRow("split sides") << QStringLiteral("close:minimize") << WindowButtonLayout{{B::close}, {B::minimize}};
    QTest::newRow("close only, spaces and icon") << QStringLiteral(" icon : close ") << WindowButtonLayout{{}, {B::close}};
    QTest::newRow("no colon: all on the left") << QStringLiteral("close,maximize") << WindowButtonLayout{{B::close, B::maximize}, {}};
    QTest::newRow("repeats count once") << QStringLiteral(":close,close,minimize") << WindowButtonLayout{{}, {B::close, B::minimize}};
    QTest::newRow("no close gets one at the end") << QStringLiteral("menu:minimize") << WindowButtonLayout{{}, {B::minimize, B::close}};
    QTest::newRow("empty") << QStringLiteral("") << WindowButtonLayout{{}, {B::close}};
  }
  void gtkDecorationLayout() {
    QFETCH(QString, value);
    QFETCH(WindowButtonLayout, expected);
    QCOMPARE(WindowButtonLayouts::fromGtkDecorationLayout(value), expected);
  }

  void kdeButtonLetters() {
    // Plasma's default: menu and on-all-desktops left; help, minimise, maximise, close right.
    QCOMPARE(WindowButtonLayouts::fromKdeButtons(QStringLiteral("MS"), QStringLiteral("HIAX")), (WindowButtonLayout{{}, {B::minimize, B::maximize, B::close}}));
    QCOMPARE(WindowButtonLayouts::fromKdeButtons(QStringLiteral("XIA"), QStringLiteral("M")), (WindowButtonLayout{{B::close, B::minimize, B::maximize}, {}}));
    QCOMPARE(WindowButtonLayouts::fromKdeButtons(QString(), QStringLiteral("I")), (WindowButtonLayout{{}, {B::minimize, B::close}}));
  }

  void readsWhatTheDesktopConfigured() {
    QTemporaryDir config;
    const QString home = config.path();
    // Nothing configured: the standard layout on the right.
    QCOMPARE(WindowButtonLayouts::read(home, QStringLiteral("GNOME")), WindowButtonLayouts::standard());
    QCOMPARE(WindowButtonLayouts::read(home, QStringLiteral("KDE")), WindowButtonLayouts::standard());

    writeFile(home + "/gtk-3.0/settings.ini", "[Settings]\ngtk-decoration-layout=close,minimize:\n");
    QCOMPARE(WindowButtonLayouts::read(home, QStringLiteral("XFCE")), (WindowButtonLayout{{B::close, B::minimize}, {}}));
    // GTK 4's file wins over GTK 3's.
    writeFile(home + "/gtk-4.0/settings.ini", "[Settings]\ngtk-decoration-layout=:maximize,close\n");
    QCOMPARE(WindowButtonLayouts::read(home, QStringLiteral("GNOME")), (WindowButtonLayout{{}, {B::maximize, B::close}}));

    // On Plasma, kwin's buttons rule; a side it leaves out keeps Plasma's default.
    writeFile(home + "/kwinrc", "[org.kde.kdecoration2]\nButtonsOnLeft=XA\n");
    QCOMPARE(WindowButtonLayouts::read(home, QStringLiteral("KDE")), (WindowButtonLayout{{B::close, B::maximize}, {B::minimize}}));
    QCOMPARE(WindowButtonLayouts::read(home, QStringLiteral("ubuntu:GNOME")), (WindowButtonLayout{{}, {B::maximize, B::close}}));
  }
};

QUILLORA_TEST_MAIN(WindowButtonLayoutTest)
#include "test_window_button_layout.moc"
