// The batch mode as the user drives it: Convert all, the progress while it works, the banner.
#include "platform/testing/test_registry.h"

#include "archiver/interface/archiver_store.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "tools/conversion/tests/conversion_test_support.h"
#include "ui/kit/views/tools_action_bar.h"
#include "ui/kit/views/tools_completion_banner.h"
#include "ui/kit/views/tools_progress_block.h"
#include "tools/mediastudio/media_studio_session.h"
#include "tools/mediastudio/views/batch_mode_view.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

class TestBatchModeView : public QObject {
  Q_OBJECT

 private slots:
  void convertAllRunsTheQueueAndShowsTheBanner() {
    ConversionFixture f;
    const QString shot = f.addShot(QStringLiteral("Shot.png"));
    auto defaults = UserDefaults::makeScratch();
    ArchiverStore::Collaborators archiver;
    archiver.defaults = defaults.get();
    MediaStudioSession session(*defaults, std::make_unique<ArchiverStore>(archiver));
    BatchModeModel::Collaborators collaborators;
    collaborators.session = &session;
    collaborators.logManager = f.log.get();
    collaborators.webStore = [] { return nullptr; };
    collaborators.outputFolder = [&] { return f.saveLocation; };
    collaborators.writableFormats = [] { return QList<ImageFormat>{ImageFormat::png, ImageFormat::jpeg}; };
    BatchModeView view(collaborators);
    view.show();
    QVERIFY(!view.actionBar()->runButton()->isEnabled());  // nothing queued
    // The empty queue points at the button that fills it, by the name it shows.
    const QString choose = view.actionBar()->chooseButton()->text();
    QStringList hints;
    for (const QLabel* label : view.findChildren<QLabel*>())
      if (label->isVisible() && label->text().contains(QLatin1String("queue"))) hints << label->text();
    QVERIFY2(!hints.isEmpty() && hints.join(QLatin1Char(' ')).contains(choose),
             qPrintable(hints.join(QLatin1Char('|')) + QStringLiteral(" does not name ") + choose));

    session.configure(MediaStudioMode::batch, std::nullopt, QList<CaptureHistoryItem>{CaptureHistoryItem(f.log->events().first())});
    QCOMPARE(view.model().imageQueue().size(), 1);
    QVERIFY(view.actionBar()->runButton()->isEnabled());
    auto* format = view.findChild<QComboBox*>();
    QCOMPARE(format->count(), 2);
    QCOMPARE(format->itemText(1), QStringLiteral("JPEG (Compressed)"));
    format->setCurrentIndex(1);
    emit format->activated(1);
    QCOMPARE(view.model().outputFormat(), ImageFormat(ImageFormat::jpeg));

    view.actionBar()->runButton()->click();
    QVERIFY(view.progressBlock()->isVisible());
    QVERIFY(!format->isEnabled());
    QTRY_VERIFY(view.banner() != nullptr);
    QVERIFY(!view.progressBlock()->isVisible());
    QVERIFY(QFileInfo::exists(f.converted(QStringLiteral("Shot (converted).jpeg"))));
    QVERIFY(view.model().imageQueue().isEmpty());
    QVERIFY(!view.actionBar()->runButton()->isEnabled());
  }

  // In every theme, "Convert all" with nothing queued looks disabled: not the accent-filled
  // button it becomes once there is something to convert, its label in the theme's disabled text,
  // which still reads.
  void convertAllLooksDisabledUntilSomethingIsQueued_data() {
    QTest::addColumn<QString>("theme");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
      QTest::newRow(theme) << QString::fromLatin1(theme);
  }
  void convertAllLooksDisabledUntilSomethingIsQueued() {
    QFETCH(QString, theme);
    ConversionFixture f;
    f.addShot(QStringLiteral("Shot.png"));
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    settings.setUiTheme(theme);
    ArchiverStore::Collaborators archiver;
    archiver.defaults = defaults.get();
    MediaStudioSession session(*defaults, std::make_unique<ArchiverStore>(archiver));
    BatchModeModel::Collaborators collaborators;
    collaborators.session = &session;
    collaborators.logManager = f.log.get();
    collaborators.webStore = [] { return nullptr; };
    collaborators.outputFolder = [&] { return f.saveLocation; };
    collaborators.writableFormats = [] { return QList<ImageFormat>{ImageFormat::png}; };
    BatchModeView view(collaborators);
    ThemedRoot::install(&view, settings);
    view.resize(640, 480);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto shot = [&](const char* state) {
      QTest::qWait(50);  // the bar laid out afresh
      QWidget* run = view.actionBar()->runButton();
      const QImage image = run->grab().toImage().convertToFormat(QImage::Format_RGB32);
      if (const QString dir = qEnvironmentVariable("QUILLORA_THEME_GRABS"); !dir.isEmpty())
        view.grab().save(QStringLiteral("%1/batch-%2-%3.png").arg(dir, theme, QString::fromLatin1(state)));
      return image;
    };
    QVERIFY(!view.actionBar()->runButton()->isEnabled());
    const QImage idle = shot("empty");
    session.configure(MediaStudioMode::batch, std::nullopt, QList<CaptureHistoryItem>{CaptureHistoryItem(f.log->events().first())});
    QVERIFY(view.actionBar()->runButton()->isEnabled());
    const QImage ready = shot("queued");
    // Left of the label, inside the body (the bar lays its buttons out afresh when it changes).
    const QColor body = idle.pixelColor(8, idle.height() / 2), readyBody = ready.pixelColor(8, ready.height() / 2);
    QVERIFY2(ThemePaint::contrastRatio(body, readyBody) > 1.1,
             qPrintable(QStringLiteral("disabled %1, enabled %2").arg(body.name(), readyBody.name())));
    // The disabled label's cores are the theme's disabled text colour.
    QColor ink = body;
    for (int y = idle.height() / 3; y < idle.height() * 2 / 3; ++y)
      for (int x = idle.width() / 4; x < idle.width() * 3 / 4; ++x)
        if (ThemePaint::contrastRatio(idle.pixelColor(x, y), body) > ThemePaint::contrastRatio(ink, body)) ink = idle.pixelColor(x, y);
    // It still reads at 3:1 on the body: the theme's disabled colour, pushed where it is too faint.
    QVERIFY2(ThemePaint::contrastRatio(ink, body) >= 3.0,
             qPrintable(QStringLiteral("label %1 on %2: %3:1")
                            .arg(ink.name(), body.name())
                            .arg(ThemePaint::contrastRatio(ink, body), 0, 'f', 2)));
    const QColor disabledText = ThemePaint::readableText(
        ThemePaint::composited(ThemeEnvironment::context(&view).k.textDisabled, body), body, 3.0);
    QVERIFY2(ThemePaint::contrastRatio(ink, disabledText) < 1.15,
             qPrintable(QStringLiteral("label %1, the theme's disabled text %2").arg(ink.name(), disabledText.name())));
  }
};

QUILLORA_TEST_MAIN(TestBatchModeView)
#include "test_batch_mode_view.moc"
