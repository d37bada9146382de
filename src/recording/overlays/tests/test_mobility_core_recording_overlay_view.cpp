#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "platform/testing/scaled_test_child.h"
#include "recording/overlays/views/mobility_core_recording_overlay_view.h"
#include "recording/overlays/views/recording_controls_help_popover.h"
#include "fixtures/overlay_test_rig.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/theme_context.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"

#include <QDir>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <memory>

class MobilityCoreRecordingOverlayViewTest : public QObject {
  Q_OBJECT

  std::unique_ptr<OverlayTestRig> rig;
  QStringList calls;
  MobilityCoreState facade = MobilityCoreState::recording;

  std::unique_ptr<MobilityCoreRecordingOverlayView> makeView(bool preview = false) {
    RecordingControlBarContext c;
    c.settings = rig->settings.get();
    c.center = &rig->center;
    c.scheduler = &rig->scheduler;
    c.manager = rig->manager.get();
    c.facadeState = [this] { return facade; };
    c.pauseRecording = [this] { calls << QStringLiteral("pause"); };
    c.resumeRecording = [this] { calls << QStringLiteral("resume"); };
    c.stopRecording = [this] { calls << QStringLiteral("stop"); };
    c.hideControlBar = [this] { calls << QStringLiteral("hide"); };
    auto view = std::make_unique<MobilityCoreRecordingOverlayView>(std::move(c), preview);
    ThemedRoot::install(view.get(), *rig->settings);
    view->resize(320, 220);
    return view;
  }

 private slots:
  void init() {
    rig = std::make_unique<OverlayTestRig>();
    calls.clear();
    facade = MobilityCoreState::recording;
  }
  void cleanup() { rig.reset(); }

  void labelsFollowTargetEngineAndState() {
    auto view = makeView();
    view->show();
    QCOMPARE(view->targetLabel(), QStringLiteral("MobilityCore: Main Display"));
    QCOMPARE(view->findChild<QLabel*>("targetLabel")->text(), QStringLiteral("MobilityCore: Main Display"));
    rig->settings->setRecordMicrophone(false);
    QCOMPARE(view->microphoneState(), std::optional<bool>(false));
    rig->settings->setRecordingEngine(QStringLiteral("appcore"));
    rig->settings->setDisplayMode(QStringLiteral("multi"));
    rig->settings->setRecordingTarget(QStringLiteral("current"));
    rig->settle();
    QCOMPARE(view->findChild<QLabel*>("targetLabel")->text(), QStringLiteral("AppCore: Focus Display"));
    rig->settings->setRecordingEngine(QStringLiteral("cameracore"));
    QCOMPARE(view->microphoneState(), std::optional<bool>());
    rig->manager->setMobilityCoreState(MobilityCoreState::paused);
    QCOMPARE(view->findChild<QLabel*>("targetLabel")->text(), QStringLiteral("Paused"));
    QCOMPARE(view->pauseResumeText(), QStringLiteral("Resume Recording"));
  }

  // At its default size of 320 px, in every theme, laid over the desktop that is worse for it (a
  // light one and a dark one behind its see-through card): the label, the time and the buttons'
  // texts stand out from what they are drawn on by 4.5:1 (7:1 under high contrast), the
  // microphone and help symbols by 3:1. QUILLORA_THEME_GRABS names a folder for the grabs.
  void readableInEveryTheme_data() {
    QTest::addColumn<QString>("theme");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
      QTest::newRow(theme) << QString::fromLatin1(theme);
  }
  void readableInEveryTheme() {
    QFETCH(QString, theme);
    rig->settings->setUiTheme(theme);
    const double textRatio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    QStringList problems;
    // Paused, the bar looks quieter, but no less readable.
    for (MobilityCoreState state : {MobilityCoreState::recording, MobilityCoreState::paused}) {
      rig->manager->setMobilityCoreState(state);
      facade = state;
      const QString stateName = state == MobilityCoreState::paused ? QStringLiteral("paused") : QStringLiteral("recording");
      for (const QString& engine : {QStringLiteral("sc"), QStringLiteral("appcore")}) {
        rig->settings->setRecordingEngine(engine);
        rig->settings->setRecordingTarget(QStringLiteral("main"));
        auto view = makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QCOMPARE(view->size(), QSize(320, 220));
        const QImage card = view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (const QColor& desktop : {QColor(Qt::white), QColor(Qt::black)}) {
          QImage grab(card.size(), QImage::Format_RGB32);
          grab.setDevicePixelRatio(card.devicePixelRatio());
          grab.fill(desktop);
          QPainter(&grab).drawImage(QPoint(0, 0), card);
          const QString grabs = qEnvironmentVariable("QUILLORA_THEME_GRABS");
          if (!grabs.isEmpty())
            grab.save(QDir(grabs).filePath(
                QStringLiteral("control-bar-%1-%2-%3-on-%4.png").arg(theme, engine, stateName, desktop.name().mid(1))));
          const QList<std::pair<const char*, double>> parts{
              {"targetLabel", textRatio},  {"elapsedTime", textRatio}, {"pauseResumeButton", textRatio},
              {"stopButton", textRatio},   {"microphoneIcon", 3.0},    {"helpButton", 3.0},
              {"recordingIndicator", 3.0}};
          const auto areaOf = [&](const QWidget* widget) {
            return QRect(widget->mapTo(view.get(), QPoint(0, 0)) * card.devicePixelRatio(),
                         widget->size() * card.devicePixelRatio());
          };
          const auto report = [&](const QString& what, double contrast, double needed) {
            if (contrast < needed)
              problems << QStringLiteral("%1 %2 on %3: %4 %5:1, needs %6:1")
                              .arg(stateName, engine, desktop.name(), what)
                              .arg(contrast, 0, 'f', 2)
                              .arg(needed);
          };
          for (const auto& [part, needed] : parts) {
            QWidget* widget = view->findChild<QWidget*>(QString::fromLatin1(part));
            QVERIFY2(widget && widget->isVisible(), part);
            report(QString::fromLatin1(part), PixelContrast::strongestContrast(grab, areaOf(widget)), needed);
          }
          // Under High Contrast every button shows where it begins: its edge (or its fill there)
          // against the card around it.
          for (const char* part : {"pauseResumeButton", "stopButton"}) {
            if (theme != QLatin1String("highContrast")) break;
            const QRect area = areaOf(view->findChild<QWidget*>(QString::fromLatin1(part)));
            const QColor ground = PixelContrast::groundAround(grab, area);
            const QRect side(area.left(), area.center().y() - 4, 3, 8);
            report(QString::fromLatin1(part) + QStringLiteral(" edge"), PixelContrast::strongestContrast(grab, side, ground), 3.0);
          }
        }
      }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // What the bar records is shown whole at its default size, at scale 1 and 2: on one line where
  // it fits, else broken between words onto two, with no ink cut at the label's edges.
  void theTargetIsShownWhole_data() {
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("displayMode");
    for (const char* scale : {"1", "2"}) {
      QTest::addRow("main, scale %s", scale) << QString::fromLatin1(scale) << "sc" << "main" << "single";
      QTest::addRow("AppCore main, scale %s", scale) << QString::fromLatin1(scale) << "appcore" << "main" << "single";
      QTest::addRow("focus, scale %s", scale) << QString::fromLatin1(scale) << "sc" << "current" << "multi";
      QTest::addRow("active, scale %s", scale) << QString::fromLatin1(scale) << "sc" << "active" << "multi";
      QTest::addRow("all displays, scale %s", scale) << QString::fromLatin1(scale) << "sc" << "all" << "multi";
      QTest::addRow("windows, scale %s", scale) << QString::fromLatin1(scale) << "sc" << "multiWindow" << "single";
    }
  }
  void theTargetIsShownWhole() {
    QFETCH(QString, scale);
    QFETCH(QString, engine);
    QFETCH(QString, target);
    QFETCH(QString, displayMode);
    QUILLORA_RUN_AT_SCALE("test_mobility_core_recording_overlay_view", scale);
    rig->settings->setRecordingEngine(engine);
    rig->settings->setDisplayMode(displayMode);
    rig->settings->setRecordingTarget(target);
    QCOMPARE(rig->settings->recordingTarget(), target);
    auto view = makeView();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QCOMPARE(view->size(), QSize(320, 220));
    const QString label = view->targetLabel();
    const QStringList shown = view->shownTargetLines();
    QVERIFY2(shown.join(QLatin1Char(' ')) == label, qPrintable(shown.join(QStringLiteral(" | ")) + QStringLiteral(" for ") + label));
    QVERIFY(shown.size() <= 2);

    // No ink touches the label's edges: nothing drawn runs past them.
    QWidget* labelWidget = view->findChild<QWidget*>(QStringLiteral("targetLabel"));
    const QImage image = labelWidget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage solid(image.size(), QImage::Format_RGB32);
    solid.setDevicePixelRatio(image.devicePixelRatio());
    solid.fill(Qt::black);
    QPainter(&solid).drawImage(QPoint(0, 0), image);
    const QColor ground = PixelContrast::dominantColour(solid, solid.rect());
    auto inked = [&](const QRect& strip) { return PixelContrast::strongestContrast(solid, strip, ground) > 1.5; };
    const int w = solid.width(), h = solid.height();
    QVERIFY2(!inked(QRect(w - 2, 0, 2, h)), "cut at the right");
    QVERIFY2(!inked(QRect(0, 0, w, 1)), "cut at the top");
    QVERIFY2(!inked(QRect(0, h - 1, w, 1)), "cut at the bottom");
  }

  // The card holds its controls and no empty band: whatever height the user gave it, the buttons
  // share what the status row leaves, down to the card's inset, at every scale.
  void theControlsFillTheCard_data() {
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QSize>("size");
    for (const char* scale : {"1", "2"})
      for (const QSize size : {QSize(280, 180), QSize(320, 220), QSize(480, 360)})
        QTest::addRow("%dx%d, scale %s", size.width(), size.height(), scale) << QString::fromLatin1(scale) << size;
  }
  void theControlsFillTheCard() {
    QFETCH(QString, scale);
    QFETCH(QSize, size);
    QUILLORA_RUN_AT_SCALE("test_mobility_core_recording_overlay_view", scale);
    auto view = makeView();
    view->resize(size);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    const QRect pause = view->pauseResumeButton()->geometry();
    const QRect stop = view->stopButton()->geometry();
    QCOMPARE(view->height() - 1 - stop.bottom(), 16);
    QCOMPARE(stop.top() - pause.bottom() - 1, 16);
    QCOMPARE(pause.height(), stop.height());
    QVERIFY2(stop.height() >= 44, qPrintable(QString::number(stop.height())));
    const QFontMetrics metrics(themedFont(view->font(), 14, QFont::DemiBold));
    QVERIFY(18 + 10 + metrics.horizontalAdvance(QStringLiteral("Resume Recording")) <= pause.width());
  }

  void activeDisplayNotifications() {
    rig->settings->setRecordingTarget(QStringLiteral("active"));
    auto view = makeView();
    view->show();
    QCOMPARE(view->targetLabel(), QStringLiteral("MobilityCore: Active Display"));
    rig->center.post(QStringLiteral("QuilloraActiveDisplayMemoryPressure"), {},
                     {{QStringLiteral("memoryPressureLevel"), QStringLiteral("Critical")}});
    rig->center.post(QStringLiteral("QuilloraActiveDisplayMemoryPressure"), {},
                     {{QStringLiteral("memoryPressureLevel"), 3}});  // not text: ignored
    QVERIFY(view->targetLabel().endsWith(QStringLiteral(" (Memory Critical)")));
    rig->center.post(QStringLiteral("MobilityCoreRecordingOverlayCleared"));
    QCOMPARE(view->targetLabel(), QStringLiteral("MobilityCore: Active Display"));
  }

  // The clock counts from the moment the engine records, not from the bar's appearance (the bar
  // may come up while the engine still starts), and leaves pauses out.
  void clockCountsRecordingTimeOnly() {
    rig->manager->setMobilityCoreState(MobilityCoreState::ready);
    auto view = makeView();
    view->show();
    rig->scheduler.advance(2'000);
    QCOMPARE(view->formattedDuration(), QStringLiteral("00:00"));
    rig->manager->setMobilityCoreState(MobilityCoreState::recording);
    QCOMPARE(view->formattedDuration(), QStringLiteral("00:00"));
    rig->scheduler.advance(65'000);
    QCOMPARE(view->formattedDuration(), QStringLiteral("01:05"));
    rig->manager->setMobilityCoreState(MobilityCoreState::paused);
    rig->scheduler.advance(30'000);
    QCOMPARE(view->formattedDuration(), QStringLiteral("01:05"));
    rig->manager->setMobilityCoreState(MobilityCoreState::recording);
    rig->scheduler.advance(3'600'000 - 65'000);
    QCOMPARE(view->formattedDuration(), QStringLiteral("1:00:00"));
  }

  void clockEndsWithItsView() {
    auto view = makeView();
    view->show();
    rig->scheduler.advance(1000);
    QVERIFY(rig->scheduler.pendingCount() > 0);
    view.reset();
    rig->scheduler.advance(1000);
    QCOMPARE(rig->scheduler.pendingCount(), 0);
  }

  void buttonsCallTheManager() {
    auto view = makeView();
    view->show();
    LogCapture log;
    QTest::mouseClick(view->pauseResumeButton(), Qt::LeftButton);
    // The published state still says recording, but the engine facade is paused: resume.
    facade = MobilityCoreState::paused;
    QTest::mouseClick(view->pauseResumeButton(), Qt::LeftButton);
    QTest::mouseClick(view->stopButton(), Qt::LeftButton);
    QCOMPARE(calls, (QStringList{"pause", "resume", "stop"}));
    QVERIFY(log.containsInOrder({QStringLiteral("⏸️ MobilityCoreRecordingOverlay: Pause button pressed"),
                                 QStringLiteral("⏸️ MobilityCoreRecordingOverlay: Pause button pressed"),
                                 QStringLiteral("🛑 MobilityCoreRecordingOverlay: Stop button pressed")}));
  }

  void previewIsInert() {
    rig->settings->setRecordingTarget(QStringLiteral("region"));
    auto view = makeView(true);
    view->show();
    LogCapture log;
    QCOMPARE(view->targetLabel(), QStringLiteral("Sample"));
    QVERIFY(!view->isEmptyForRegionTarget());
    QTest::mouseClick(view->pauseResumeButton(), Qt::LeftButton);
    QTest::mouseClick(view->stopButton(), Qt::LeftButton);
    rig->scheduler.advance(5000);
    QVERIFY(calls.isEmpty());
    QVERIFY(log.lines().isEmpty());
    QCOMPARE(view->formattedDuration(), QStringLiteral("00:00"));
  }

  void regionTargetDrawsNothingAndAChangeHidesTheBar() {
    rig->settings->setRecordingTarget(QStringLiteral("region"));
    auto view = makeView();
    view->show();
    QVERIFY(view->isEmptyForRegionTarget());
    QVERIFY(!view->stopButton()->isVisible());
    QVERIFY(calls.isEmpty());
    rig->settings->setRecordingTarget(QStringLiteral("multiRegion"));
    QCOMPARE(calls, QStringList{"hide"});
  }

  void helpPopover() {
    auto view = makeView();
    view->move(400, 400);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    view->toggleHelp();
    view->toggleHelp();
    view->toggleHelp();  // open, close, open within one turn
    rig->scheduler.runPending();
    QPointer<RecordingControlsHelpPopover> popover = view->helpPopover();
    QVERIFY(popover && popover->isVisible());
    QCOMPARE(popover->findChild<QLabel*>("title")->text(), QStringLiteral("Session bar"));
    QVERIFY(popover->width() >= 280 && popover->height() >= 80);
    QCOMPARE(popover->width(), 304);
    QVERIFY(popover->geometry().bottom() < view->helpButton()->mapToGlobal(QPoint(0, 0)).y());

    // Closing from outside writes the flag back; closing the bar closes the popover.
    popover->hide();
    rig->settle();
    QVERIFY(!view->isHelpRequested());
    view->toggleHelp();
    rig->scheduler.runPending();
    QVERIFY(view->helpPopover());
    view->hide();
    rig->settle();
    QVERIFY(!view->helpPopover());
  }
};

QUILLORA_TEST_MAIN(MobilityCoreRecordingOverlayViewTest)
#include "test_mobility_core_recording_overlay_view.moc"
