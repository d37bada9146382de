#include "platform/testing/test_registry.h"
#include "diagnostics/capture_run_journal.h"
#include "diagnostics/capture_run_observer.h"
#include "diagnostics/capture_run_settings.h"
#include "diagnostics/diagnostics_window.h"
#include "diagnostics/diagnostics_window_model.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "platform/desktop/widgets_alert_presenter.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A window over its own observer, journal, defaults and notification centre.
struct WindowFixture {
  explicit WindowFixture(const QString& journalBase = {})
      : journal(journalBase.isEmpty() ? base.filePath(QStringLiteral("QuilloraDiagnostics")) : journalBase) {
    center.addObserver(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"), [this](const Notification&) { ++visibilityPosts; });
  }
  ~WindowFixture() {
    if (auto* c = DiagnosticsWindowController::current()) delete c;
    DiagnosticsWindowController::setSaveLocationChooser({});
  }
  DiagnosticsWindowController::Dependencies deps() { return {&observer, &journal, defaults.get(), &center}; }
  DiagnosticsWindowController* open() { return DiagnosticsWindowController::open(deps()); }
  void finishRun(const QString& message) {
    observer.beginRun(CaptureRunKind::recording);
    observer.noteConfiguration(CaptureRunKind::recording, message);
    observer.completeRun(*observer.buffer().endSession());
  }

  TestEnvironment::IsolatedHome home;
  QTemporaryDir base;
  TestScheduler scheduler{QDateTime::currentDateTimeUtc()};  // runs older than 30 days are pruned
  NotificationCenter center;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  CaptureRunJournal journal;
  CaptureRunObserver observer{&journal, scheduler, [] { return QStringLiteral("Quillora environment\noutputPath: /x"); }};
  int visibilityPosts = 0;
};

template <typename T>
T* child(DiagnosticsWindowController* c, const char* name) {
  return c->window()->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

class TestDiagnosticsWindowSession : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void opensOnceAndShowsTheJournal() {
    WindowFixture f;
    f.finishRun(QStringLiteral("microphone on"));
    DiagnosticsWindowController* first = f.open();
    QVERIFY(QTest::qWaitForWindowExposed(first->window()));
    QCOMPARE(f.visibilityPosts, 2);  // the initial unpinned state, then the opening
    DiagnosticsWindowController* second = f.open();
    QCOMPARE(second, first);
    QCOMPARE(DiagnosticsWindowController::current(), first);
    const QWidgetList tops = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(tops.begin(), tops.end(),
                           [](QWidget* w) { return w->objectName() == QLatin1String("DiagnosticsWindow") && w->isVisible(); }),
             1);

    QCOMPARE(child<QLabel>(first, "statusLabel")->text(), QStringLiteral("Last 30 days"));
    const QString shown = child<QPlainTextEdit>(first, "diagnosticsText")->toPlainText();
    QVERIFY(shown.startsWith(QStringLiteral("\u2014\u2014 Run ")));
    QVERIFY(shown.contains(QStringLiteral("[configuration] microphone on")));
    child<QPushButton>(first, "copyButton")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), f.journal.text());

    // A live run replaces the journal in the window.
    f.observer.beginRun(CaptureRunKind::recording);
    QCOMPARE(child<QLabel>(first, "statusLabel")->text(), QStringLiteral("Live session"));
    QVERIFY(child<QPlainTextEdit>(first, "diagnosticsText")->toPlainText().startsWith(
        QStringLiteral("Quillora environment\noutputPath: /x\n\n[")));
  }

  void exportsUnderTheProposedName() {
    WindowFixture f;
    f.finishRun(QStringLiteral("exported line"));
    DiagnosticsWindowController* c = f.open();
    QString proposed;
    QTemporaryDir target;
    DiagnosticsWindowController::setSaveLocationChooser(
        [&](QWidget* parent, const QString& path, std::function<void(const QString&)> done) {
          QCOMPARE(parent, c->window());
          proposed = path;
          done(QDir(target.path()).filePath(QFileInfo(path).fileName()));
        });
    child<QPushButton>(c, "exportButton")->click();
    const QString name = QFileInfo(proposed).fileName();
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^Quillora-Diagnostics-\d{4}-\d\d-\d\d-\d{4}\.txt$)")).match(name).hasMatch(),
             qPrintable(name));
    QFile written(QDir(target.path()).filePath(name));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(written.readAll()), f.journal.text());

    // A failed write is reported and nothing else changes.
    RecordingAlertPresenter alerts;
    DiagnosticsWindowController::setSaveLocationChooser(
        [&](QWidget*, const QString&, std::function<void(const QString&)> done) {
          done(QStringLiteral("/proc/quillora-cannot-write-here/diagnostics.txt"));
        });
    c->exportDiagnostics();
    QCOMPARE(alerts.titles(), QStringList{QStringLiteral("Couldn\u2019t Export Diagnostics")});
  }

  // Through the real message box: Escape is Cancel, and Cancel is what Return chooses too.
  void escapeOnTheDeleteQuestionKeepsTheJournal() {
    WindowFixture f;
    f.finishRun(QStringLiteral("kept"));
    DiagnosticsWindowController* c = f.open();
    WidgetsAlertPresenter presenter;
    AlertPresenter::install(&presenter);
    child<QPushButton>(c, "deleteButton")->click();
    QMessageBox* box = nullptr;
    QTRY_VERIFY((box = [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) return b;
      return static_cast<QMessageBox*>(nullptr);
    }()));
    QCOMPARE(box->text(), QStringLiteral("Delete diagnostics?"));
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("Cancel"));
    QPointer<QMessageBox> guard(box);
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY(guard.isNull());
    AlertPresenter::install(nullptr);
    QCOMPARE(f.journal.records().size(), 1);
    QVERIFY(QFileInfo::exists(f.journal.baseDirectory()));
  }

  void deleteAfterConfirmationEmptiesTheJournal() {
    WindowFixture f;
    f.finishRun(QStringLiteral("to be deleted"));
    DiagnosticsWindowController* c = f.open();
    int deletedPosts = 0;
    f.center.addObserver(QStringLiteral("QuilloraDiagnosticsDeleted"), [&deletedPosts](const Notification&) { ++deletedPosts; });
    RecordingAlertPresenter alerts(0);  // Cancel
    child<QPushButton>(c, "deleteButton")->click();
    QCOMPARE(alerts.titles(), QStringList{QStringLiteral("Delete diagnostics?")});
    QCOMPARE(f.journal.records().size(), 1);
    QCOMPARE(deletedPosts, 0);

    f.observer.beginRun(CaptureRunKind::recording);  // a live run ends with the delete
    alerts.setAnswer(1);  // "Delete diagnostics"
    child<QPushButton>(c, "deleteButton")->click();
    QVERIFY(f.journal.records().isEmpty());
    QVERIFY(!QFileInfo::exists(f.journal.baseDirectory()));
    // The other diagnostic stores (the web-capture scan log) hear of it and empty themselves.
    QCOMPARE(deletedPosts, 1);
    QVERIFY(!f.observer.isSessionActive());
    QCOMPARE(child<QLabel>(c, "statusLabel")->text(), QStringLiteral("Idle"));
    QCOMPARE(child<QPlainTextEdit>(c, "diagnosticsText")->toPlainText(), DiagnosticsWindowModel::emptyStateText());
    QVERIFY(!child<QPushButton>(c, "copyButton")->isEnabled());
    QVERIFY(!child<QPushButton>(c, "exportButton")->isEnabled());
    QVERIFY(child<QPushButton>(c, "deleteButton")->isEnabled());
  }

  // A run the data folder cannot take is still shown, from memory.
  void unwritableDataFolderStillShowsTheRun() {
    QTemporaryDir parent;
    QFile blocker(parent.filePath(QStringLiteral("data")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WindowFixture f(blocker.fileName() + QStringLiteral("/QuilloraDiagnostics"));
    f.finishRun(QStringLiteral("not saved"));
    QCOMPARE(f.journal.records().size(), 1);
    QVERIFY(!QFileInfo::exists(f.journal.runsDirectory()));
    DiagnosticsWindowController* c = f.open();
    QVERIFY(QTest::qWaitForWindowExposed(c->window()));
    QVERIFY(child<QPlainTextEdit>(c, "diagnosticsText")->toPlainText().contains(QStringLiteral("not saved")));
  }

  void pinningAndFrames() {
    WindowFixture f;
    f.defaults->set(DiagnosticsWindowModel::frameKey(), QStringLiteral("{{9000, 9000}, {700, 700}}"));
    DiagnosticsWindowController* c = f.open();
    QVERIFY(QTest::qWaitForWindowExposed(c->window()));
    QCOMPARE(c->window()->size(), QSize(640, 720));  // the off-screen frame is not used
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(c->window()->geometry().center()));

    const int before = f.visibilityPosts;
    child<QPushButton>(c, "pinButton")->click();
    QVERIFY(c->session()->isWindowPinned());
    QVERIFY(c->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(c->window()->isVisible());
    c->setPinned(false);
    QVERIFY(!c->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(f.visibilityPosts, before + 2);

    c->window()->setGeometry(200, 150, 700, 760);
    QPointer<DiagnosticsWindowController> closed(c);
    c->window()->close();
    QCOMPARE(DiagnosticsWindowController::current(), nullptr);
    QTRY_VERIFY(!closed);
    const auto saved = WindowFrameString::decode(f.defaults->stringValue(DiagnosticsWindowModel::frameKey()).value_or(QString()));
    QVERIFY(saved);
    QCOMPARE(saved->size(), QSizeF(700, 760));

    DiagnosticsWindowController* reopened = f.open();
    QVERIFY(QTest::qWaitForWindowExposed(reopened->window()));
    QCOMPARE(reopened->window()->size(), QSize(700, 760));
    QVERIFY(!reopened->session()->isWindowPinned());
  }

  void environmentSnapshotListsEveryScreen() {
    TestEnvironment::IsolatedHome home;
    auto defaults = UserDefaults::makeScratch();
    defaults->set(QStringLiteral("RecordingEngine"), QStringLiteral("appcore"));
    UserDefaultsCaptureRunSettings settings(*defaults);
    const QDateTime now(QDate(2026, 12, 15), QTime(11, 42, 25, 123), Qt::UTC);
    const QStringList lines = CaptureRunJournal::environmentSnapshot(settings, now).split(QLatin1Char('\n'));
    QCOMPARE(lines.at(0), QStringLiteral("Quillora environment"));
    QCOMPARE(lines.at(1), QStringLiteral("Generated: 2026-12-15T11:42:25.123Z"));
    const int screens = int(QGuiApplication::screens().size());
    QVERIFY(screens >= 1);
    const int count = int(lines.indexOf(QStringLiteral("displayCount: %1").arg(screens)));
    QVERIFY(count > 0);
    const QRegularExpression display(QStringLiteral(R"(^display \d+: \d+x\d+ points, origin \(-?\d+, -?\d+\), scale \d+\.\d+(, main)?$)"));
    int mains = 0;
    for (int i = 1; i <= screens; ++i) {
      QVERIFY2(display.match(lines.at(count + i)).hasMatch(), qPrintable(lines.at(count + i)));
      mains += lines.at(count + i).endsWith(QStringLiteral(", main"));
    }
    QCOMPARE(mains, 1);
    QVERIFY(lines.contains(QStringLiteral("engine: appcore")));
    QCOMPARE(lines.last().left(12), QStringLiteral("outputPath: "));
  }

  void exportSheet() {
    DiagnosticsTextExportSheet empty(QStringLiteral("Payload"), QString(), QStringLiteral("Copy Diagnostics"));
    QCOMPARE(empty.findChild<QLabel*>(QStringLiteral("sheetText"))->text(), QStringLiteral("\u2014"));
    QVERIFY(!empty.findChild<QPushButton*>(QStringLiteral("sheetCopyButton"))->isEnabled());
    DiagnosticsTextExportSheet full(QStringLiteral("Payload"), QStringLiteral("  a\nb "), QStringLiteral("Copy"));
    full.findChild<QPushButton*>(QStringLiteral("sheetCopyButton"))->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("  a\nb "));
  }
};

QUILLORA_TEST_MAIN(TestDiagnosticsWindowSession)
#include "test_diagnostics_window_session.moc"
