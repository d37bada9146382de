// The batch mode as the user drives it: Convert all, the progress while it works, the banner.
#include "platform/testing/test_registry.h"

#include "archiver/interface/archiver_store.h"
#include "platform/foundation/user_defaults.h"
#include "tools/conversion/tests/conversion_test_support.h"
#include "ui/kit/views/tools_action_bar.h"
#include "ui/kit/views/tools_completion_banner.h"
#include "ui/kit/views/tools_progress_block.h"
#include "tools/mediastudio/media_studio_session.h"
#include "tools/mediastudio/views/batch_mode_view.h"
#include "ui/theme/views/themed_buttons.h"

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
};

QUILLORA_TEST_MAIN(TestBatchModeView)
#include "test_batch_mode_view.moc"
