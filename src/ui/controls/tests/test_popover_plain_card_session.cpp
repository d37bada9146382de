// The two popovers of the settings pages (a card's "About this section" and a section heading's
// help) as the screen shows them, over a window of a colour of its own, in every theme: with a
// compositing manager their rounded corners show that window; without one they are plain cards,
// every corner drawn and the surface at its full strength, never black corners and a darkened fill.
#include "platform/testing/test_registry.h"

#include "platform/desktop/x11_application_connection.h"
#include "platform/testing/test_environment.h"
#include "ui/controls/views/settings_window_menu_rows.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/tests/fixtures/theme_test_rig.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/modern_group_box_info_popover.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// xcompmgr for as long as it lives, stopped by its own process.
class Compositor {
 public:
  bool start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    if (program.isEmpty()) return false;
    m_process.setProgram(program);
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.start();
    if (!m_process.waitForStarted(5000)) return false;
    QElapsedTimer waited;
    waited.start();
    while (!X11ApplicationConnection::compositingManagerRunning() && waited.elapsed() < 5000) QTest::qWait(50);
    return X11ApplicationConnection::compositingManagerRunning();
  }
  ~Compositor() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) m_process.kill();
    m_process.waitForFinished(2000);
    QElapsedTimer waited;
    waited.start();
    while (X11ApplicationConnection::compositingManagerRunning() && waited.elapsed() < 5000) QTest::qWait(50);
  }

 private:
  QProcess m_process;
};

// The screen as a viewer sees it (ImageMagick reads the root window, composited or not).
QImage rootImage() {
  QProcess import;
  import.setStandardInputFile(QProcess::nullDevice());
  import.start(QStandardPaths::findExecutable(QStringLiteral("import")), {"-window", "root", "png:-"});
  if (!import.waitForFinished(15000)) return {};
  return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

const QColor kBackdrop(0xd0, 0x20, 0xd0);

}  // namespace

class PopoverPlainCardSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void cornersAndFillFollowTheCompositor_data() {
    QTest::addColumn<bool>("compositing");
    QTest::addColumn<bool>("help");
    for (const bool compositing : {false, true})
      for (const bool help : {false, true})
        QTest::addRow("%s, %s", help ? "section help" : "card info", compositing ? "xcompmgr" : "no compositor")
            << compositing << help;
  }
  void cornersAndFillFollowTheCompositor() {
    QFETCH(bool, compositing);
    QFETCH(bool, help);
    Compositor compositor;
    if (compositing && !compositor.start()) QSKIP("xcompmgr is not installed (scripts/bootstrap installs it)");
    QCOMPARE(X11ApplicationConnection::compositingManagerRunning(), compositing);

    QWidget backdrop;
    backdrop.setWindowFlag(Qt::FramelessWindowHint);
    QPalette palette = backdrop.palette();
    palette.setColor(QPalette::Window, kBackdrop);
    backdrop.setPalette(palette);
    backdrop.setAutoFillBackground(true);
    backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));

    QStringList problems;
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"}) {
      ThemeTestRig rig(QString::fromLatin1(theme));
      rig.window->setAttribute(Qt::WA_DontShowOnScreen, false);
      rig.window->setWindowFlag(Qt::FramelessWindowHint);
      // The popover opens clear of its own window (the help above its button at the top, the
      // info below its anchor at the bottom), over the backdrop only.
      auto* column = static_cast<QVBoxLayout*>(rig.window->layout());
      column->setContentsMargins(0, 0, 0, 0);
      SettingsWindowMenuSectionHelpButton* button = nullptr;
      if (help)
        button = rig.add(new SettingsWindowMenuSectionHelpButton(
            QStringLiteral("Quit protection overlay"), QStringLiteral("When quitting is blocked, an overlay can explain why."),
            QColor(0x99, 0x66, 0x33), rig.scheduler));
      column->addStretch();
      auto* anchor = rig.add(new QWidget);
      anchor->setFixedSize(24, 24);
      rig.show({360, 160});
      rig.window->move(200, 300);
      QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));

      std::unique_ptr<ModernGroupBoxInfoPopover> info;
      QWidget* popover = nullptr;
      if (help) {
        button->setButtonHovered(true);
        popover = button->popover();
      } else {
        info = std::make_unique<ModernGroupBoxInfoPopover>(QStringLiteral("Output"),
                                                           QStringLiteral("Captures are saved to the output folder."), anchor);
        info->showBelowAnchor();
        popover = info.get();
      }
      QVERIFY(popover && QTest::qWaitForWindowExposed(popover));
      QTest::qWait(400);  // drawn, then composited
      const QImage screen = rootImage();
      QVERIFY(!screen.isNull());
      const QRect frame = popover->geometry();
      if (const QString dir = qEnvironmentVariable("QUILLORA_FIT_GRABS"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        screen.copy(frame.adjusted(-12, -12, 12, 12))
            .save(QStringLiteral("%1/popover-%2-%3-%4.png")
                      .arg(dir, help ? "help" : "info", theme, compositing ? "xcompmgr" : "plain"));
      }
      const QColor card = PixelContrast::dominantColour(screen, frame);
      const QString what = QStringLiteral("%1: ").arg(QString::fromLatin1(theme));
      const ThemeContext ctx = ThemeEnvironment::context(popover);
      for (const QPoint corner : {frame.topLeft() + QPoint(2, 2), frame.topRight() + QPoint(-2, 2),
                                  frame.bottomLeft() + QPoint(2, -2), frame.bottomRight() + QPoint(-2, -2)}) {
        const QColor shown = screen.pixelColor(corner);
        if (compositing ? colourDistance(shown, kBackdrop) > 40 : colourDistance(shown, card) > 3)
          problems << what + QStringLiteral("corner %1,%2 is %3 (card %4)")
                                 .arg(corner.x()).arg(corner.y()).arg(shown.name(), card.name());
      }
      if (!compositing) {
        // One of the theme's surfaces at full strength, not darkened by black behind it.
        QColor nearest;
        for (const QColor& surface : {ctx.d.colors.windowBackground, ctx.d.colors.cardBackground,
                                      ThemeSystemColors::windowBackground(ctx.scheme)})
          if (!nearest.isValid() || colourDistance(card, surface) < colourDistance(card, nearest)) nearest = surface;
        if (colourDistance(card, nearest) > 3)
          problems << what + QStringLiteral("the card is %1, the theme's surface %2").arg(card.name(), nearest.name());
      }
      if (button) button->setButtonHovered(false);
      popover->hide();
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }
};

QUILLORA_TEST_MAIN(PopoverPlainCardSessionTest)
#include "test_popover_plain_card_session.moc"
