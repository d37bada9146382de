#include "platform/testing/test_registry.h"
#include "archiver/interface/views/archiver_workspace_view.h"

#include "archiver/interface/archiver_create_workflow.h"
#include "archiver/interface/archiver_extract_workflow.h"
#include "archiver/interface/create_session.h"
#include "archiver/interface/extract_session.h"
#include "archiver/interface/views/archiver_compose_view.h"
#include "ui/controls/views/quillora_file_drop_zone.h"
#include "fixtures/archiver_view_rig.h"
#include "ui/kit/views/tools_label.h"
#include "ui/kit/views/tools_mode_switcher.h"
#include "ui/theme/views/archiver_compact_icon_button.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// What the file manager hands over when files are dragged out of it.
std::unique_ptr<QMimeData> draggedUrls(const QList<QUrl>& urls) {
  auto mime = std::make_unique<QMimeData>();
  mime->setUrls(urls);
  return mime;
}

// Enters the widget with the drag; true when it was accepted with the copy action.
bool dragOnto(QWidget* target, const QMimeData* mime) {
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
}

void leave(QWidget* target) {
  QDragLeaveEvent leaveEvent;
  QApplication::sendEvent(target, &leaveEvent);
}

bool dropOnto(QWidget* target, const QMimeData* mime) {
  const QPoint at = target->rect().center();
  QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

}  // namespace

class ArchiverViewsWorkspaceTest : public QObject {
  Q_OBJECT

 private slots:
  void twoDroppedPhotosOpenTheOptionsStep() {
    ArchiverViewRig rig;
    auto* view = rig.show(new ArchiverWorkspaceView(*rig.store, Qt::blue));
    QCOMPARE(view->shownPage(), QStringLiteral("drop"));
    const auto mime = draggedUrls({QUrl::fromLocalFile(rig.file(QStringLiteral("in/a.png"))),
                                   QUrl::fromLocalFile(rig.file(QStringLiteral("in/b.png")))});
    QWidget* browse = view->findChild<QPushButton*>(QStringLiteral("archiverBrowse"));
    QVERIFY(dragOnto(browse, mime.get()));  // over a control of the area, too
    QVERIFY(dropOnto(browse, mime.get()));
    QTRY_VERIFY(rig.store->activeViewState().isComposing());
    QCOMPARE(view->shownPage(), QStringLiteral("compose"));
    auto* summary = view->findChild<ToolsLabel*>(QStringLiteral("stagedItemsSummary"));
    QVERIFY(summary);
    QCOMPARE(summary->text(), QStringLiteral("2 staged items"));

    // The steps' own buttons replace the step they sit in.
    QTest::mouseClick(view->composeView()->forwardButton(), Qt::LeftButton);
    QTRY_COMPARE(view->composeView()->step(), ArchiverComposeStep::review);
    QTest::mouseClick(view->composeView()->backButton(), Qt::LeftButton);
    QTRY_COMPARE(view->composeView()->step(), ArchiverComposeStep::options);
    QTest::mouseClick(view->composeView()->backButton(), Qt::LeftButton);
    QTRY_COMPARE(view->shownPage(), QStringLiteral("drop"));
    QVERIFY(rig.store->createSession().items().isEmpty());
  }

  // Browse opens its panel over the archiver's own window, in either mode.
  void browsingOpensThePanelOverTheWindow() {
    ArchiverViewRig rig;
    auto* view = rig.show(new ArchiverWorkspaceView(*rig.store, Qt::blue));
    auto* browse = view->findChild<QPushButton*>(QStringLiteral("archiverBrowse"));
    QVERIFY(browse);
    for (const ArchiverMode mode : {ArchiverMode::create, ArchiverMode::extract}) {
      rig.store->selectMode(mode);
      rig.chooser.requests.clear();
      QTest::mouseClick(browse, Qt::LeftButton);
      QCOMPARE(rig.chooser.requests.size(), 1);
      auto* over = qobject_cast<QWidget*>(rig.chooser.requests.first().over.data());
      QVERIFY(over);
      QCOMPARE(over->window(), view->window());
    }
  }

  void hoveringHighlightsTheIdlePane() {
    ArchiverViewRig rig;
    auto* view = rig.show(new ArchiverWorkspaceView(*rig.store, Qt::blue));
    const auto mime = draggedUrls({QUrl::fromLocalFile(rig.file(QStringLiteral("in/a.png")))});
    QCOMPARE(view->dropSymbolOpacity(), 0.82);
    QVERIFY(dragOnto(view->mainArea(), mime.get()));
    QVERIFY(rig.store->activeViewState().isDragOver());
    QVERIFY(view->isDropTargeted());
    QCOMPARE(view->dropSymbolOpacity(), 0.95);
    leave(view->mainArea());
    QTRY_VERIFY(rig.store->activeViewState().isIdle());
    QVERIFY(!view->isDropTargeted());
  }

  void dragsTheComposeAndTheEngineRefuse() {
    ArchiverViewRig rig;
    ArchiverStore& store = *rig.store;
    auto* view = rig.show(new ArchiverWorkspaceView(store, Qt::blue));
    const auto files = draggedUrls({QUrl::fromLocalFile(rig.file(QStringLiteral("in/a.png")))});
    // Web addresses alone are no files: nothing happens.
    const auto web = draggedUrls({QUrl(QStringLiteral("https://example.com/a.zip"))});
    QVERIFY(!dragOnto(view->mainArea(), web.get()));
    QVERIFY(!dropOnto(view->mainArea(), web.get()));
    QTest::qWait(20);
    QVERIFY(store.activeViewState().isIdle());

    // The extract compose takes no drop.
    store.extractSession().load(rig.file(QStringLiteral("in/a.zip")));
    store.extractWorkflow().setViewState(
        ArchiverDropViewState::composing(ArchiverComposeMode::extract, ArchiverComposeStep::options));
    store.selectMode(ArchiverMode::extract);
    QCOMPARE(view->shownPage(), QStringLiteral("compose"));
    QVERIFY(!dragOnto(view->mainArea(), files.get()));

    // While an operation runs: no switcher, no drop, and the progress shows.
    ArchiverProgress progress;
    progress.operation = ArchiveOperation::extract;
    progress.fraction = 0.125;
    progress.statusMessage = QStringLiteral("Extracting…");
    progress.currentItemName = QStringLiteral("a.zip");
    store.extractWorkflow().setViewState(ArchiverDropViewState::operating(progress));
    QCOMPARE(view->shownPage(), QStringLiteral("progress"));
    QVERIFY(view->modeSwitcher()->isHidden());
    QCOMPARE(view->progressPercentageText(), QStringLiteral("13%"));
    QVERIFY(!dragOnto(view->mainArea(), files.get()));
    progress.stage = ArchiverProgress::Stage::finalizing;
    store.extractWorkflow().setViewState(ArchiverDropViewState::operating(progress));
    QVERIFY(!view->progressCancelButton()->isEnabled());
  }

  void questionsShowTogetherAndCancelEachOnTheirOwn() {
    ArchiverViewRig rig;
    ArchiverStore& store = *rig.store;
    auto* view = rig.show(new ArchiverWorkspaceView(store, Qt::blue));
    QVERIFY(view->ambiguousPrompt()->isHidden() && view->splitPrompt()->isHidden());
    store.handleDrop({rig.file(QStringLiteral("in/film.001")), rig.file(QStringLiteral("in/film.002"))});
    store.handleDrop({rig.file(QStringLiteral("in/a.zip")), rig.file(QStringLiteral("in/photo.png"))});
    QVERIFY(!view->ambiguousPrompt()->isHidden() && !view->splitPrompt()->isHidden());
    QCOMPARE(view->splitPromptLabel()->text(), QStringLiteral("Combine 2 split parts into “film”?"));
    QPushButton* cancelMixed = nullptr;
    for (QPushButton* button : view->ambiguousPrompt()->findChildren<QPushButton*>())
      if (button->text() == QLatin1String("Cancel")) cancelMixed = button;
    QVERIFY(cancelMixed);
    cancelMixed->click();
    QVERIFY(!store.ambiguousDrop());
    QVERIFY(view->ambiguousPrompt()->isHidden());
    QVERIFY(store.pendingSplitCombine() && !view->splitPrompt()->isHidden());
  }
};

QUILLORA_TEST_MAIN(ArchiverViewsWorkspaceTest)
#include "test_archiver_views_workspace.moc"
