#include "platform/testing/test_registry.h"
#include "archiver/interface/views/archiver_compose_view.h"

#include "archiver/interface/archiver_create_workflow.h"
#include "archiver/interface/archiver_extract_workflow.h"
#include "archiver/interface/create_session.h"
#include "archiver/interface/extract_session.h"
#include "archiver/interface/views/archiver_create_item_list.h"
#include "archiver/interface/views/archiver_create_options_step_view.h"
#include "archiver/interface/views/archiver_create_review_step_view.h"
#include "archiver/interface/views/archiver_extract_options_step_view.h"
#include "archiver/interface/views/archiver_extract_review_step_view.h"
#include "archiver/interface/views/archiver_format_picker.h"
#include "archiver/interface/views/archiver_password_field.h"
#include "fixtures/archiver_view_rig.h"
#include "ui/kit/views/tools_label.h"
#include "ui/theme/views/archiver_compact_icon_button.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>

Q_DECLARE_METATYPE(ArchiverComposeMode)
Q_DECLARE_METATYPE(ArchiverComposeStep)

namespace {

ArchiverArchiveInfo listingOf(int listed, std::optional<int> count, const std::optional<QString>& warning = {}) {
  ArchiverArchiveInfo info;
  info.archiveURL = QStringLiteral("/tmp/a.zip");
  info.memberCount = count;
  info.warningMessage = warning;
  for (int i = 0; i < listed; ++i) info.members.append({QStringLiteral("folder/file-%1.txt").arg(i), 100 + i, std::nullopt});
  return info;
}

QString composeText(ArchiverComposeView& view, const char* name) {
  auto* label = view.findChild<ToolsLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QString();
}

}  // namespace

class ArchiverViewsComposeTest : public QObject {
  Q_OBJECT

 private slots:
  void frameTexts_data() {
    QTest::addColumn<ArchiverComposeMode>("mode");
    QTest::addColumn<ArchiverComposeStep>("step");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("stepLine");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("forward");
    QTest::newRow("create options") << ArchiverComposeMode::create << ArchiverComposeStep::options << "Create Archive"
                                    << "Step 1 of 2 — Options" << "Cancel" << "Review files";
    QTest::newRow("create review") << ArchiverComposeMode::create << ArchiverComposeStep::review << "Create Archive"
                                   << "Step 2 of 2 — Review files" << "Back to options" << "Create archive";
    QTest::newRow("extract options") << ArchiverComposeMode::extract << ArchiverComposeStep::options << "Extract Archive"
                                     << "Step 1 of 2 — Options" << "Cancel" << "Review contents";
    QTest::newRow("extract review") << ArchiverComposeMode::extract << ArchiverComposeStep::review << "Extract Archive"
                                    << "Step 2 of 2 — Review contents" << "Back to options" << "Extract archive";
  }
  void frameTexts() {
    QFETCH(ArchiverComposeMode, mode);
    QFETCH(ArchiverComposeStep, step);
    QFETCH(QString, title);
    QFETCH(QString, stepLine);
    QFETCH(QString, back);
    QFETCH(QString, forward);
    ArchiverViewRig rig;
    auto* view = rig.show(new ArchiverComposeView(*rig.store, mode, step));
    QCOMPARE(composeText(*view, "composeTitle"), title);
    QCOMPARE(composeText(*view, "composeStep"), stepLine);
    QCOMPARE(view->backButton()->toolTip(), back);
    QCOMPARE(view->backButton()->accessibleName(), back);
    QCOMPARE(view->forwardButton()->toolTip(), forward);
    QVERIFY(view->forwardButton()->isProminent() && !view->backButton()->isProminent());
  }

  // Forward waits for the workflow; Escape drops the whole compose, back only a step.
  void forwardBackAndEscape() {
    ArchiverViewRig rig;
    ArchiverStore& store = *rig.store;
    const QString photo = rig.file(QStringLiteral("in/photo.png"), QByteArray(2100, 'p'));
    store.beginCreate({photo});
    auto* options = rig.show(new ArchiverComposeView(store, ArchiverComposeMode::create, ArchiverComposeStep::options));
    QVERIFY(options->forwardButton()->isEnabled());
    QCOMPARE(options->forwardOpacity(), 1.0);
    store.createSession().setArchiveBaseName(QStringLiteral("   "));
    QVERIFY(!options->forwardButton()->isEnabled());
    QCOMPARE(options->forwardOpacity(), 0.4);
    QTest::mouseClick(options->forwardButton(), Qt::LeftButton);
    QCOMPARE(store.activeViewState(), ArchiverDropViewState::composing(ArchiverComposeMode::create, ArchiverComposeStep::options));
    store.createSession().setArchiveBaseName(QStringLiteral("Photos"));
    store.createSession().setPassword(QStringLiteral("pw"));
    QTest::mouseClick(options->forwardButton(), Qt::LeftButton);
    QCOMPARE(store.activeViewState(), ArchiverDropViewState::composing(ArchiverComposeMode::create, ArchiverComposeStep::review));
    delete options;

    auto* review = rig.show(new ArchiverComposeView(store, ArchiverComposeMode::create, ArchiverComposeStep::review));
    QTest::mouseClick(review->backButton(), Qt::LeftButton);
    QCOMPARE(store.activeViewState(), ArchiverDropViewState::composing(ArchiverComposeMode::create, ArchiverComposeStep::options));
    QCOMPARE(store.createSession().itemURLs(), QStringList{photo});
    store.createWorkflow().advance();
    QCOMPARE(store.activeViewState(), ArchiverDropViewState::composing(ArchiverComposeMode::create, ArchiverComposeStep::review));
    QTest::keyClick(&rig.window, Qt::Key_Escape);
    QVERIFY(store.activeViewState().isIdle());
    QVERIFY(store.createSession().items().isEmpty());
    QVERIFY(store.createSession().password().isEmpty());
  }

  void passwordStatusLine_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing typed") << "" << "" << "";
    QTest::newRow("confirmation only") << "" << "pw" << "Enter a password";
    QTest::newRow("password only") << "pw" << "" << "Repeat the password to continue";
    QTest::newRow("trailing space") << "pw" << "pw " << "Passwords do not match";
    QTest::newRow("letter case") << "pw" << "PW" << "Passwords do not match";
    QTest::newRow("equal") << "pw" << "pw" << "Passwords match";
  }
  void passwordStatusLine() {
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, shown);
    ArchiverViewRig rig;
    rig.store->setEncryptionEnabled(true);
    auto* step = rig.show(new ArchiverCreateOptionsStepView(*rig.store));
    // Typed into the fields, as the user does.
    QTest::keyClicks(step->confirmationField()->entry(), confirmation);
    QTest::keyClicks(step->passwordField()->entry(), password);
    QCOMPARE(rig.store->createSession().password(), password);
    QCOMPARE(rig.store->createSession().passwordConfirm(), confirmation);
    QCOMPARE(step->shownPasswordStatus(), shown);
  }

  void formatsShapeThePasswordSection() {
    ArchiverViewRig rig;
    ArchiverStore& store = *rig.store;
    auto* step = rig.show(new ArchiverCreateOptionsStepView(store));
    QVERIFY(step->showsPasswordSection());
    step->encryptToggle()->click();
    QVERIFY(store.createSession().encryptionEnabled());
    QVERIFY(step->showsMethodBlock());
    QTest::keyClicks(step->passwordField()->entry(), QStringLiteral("pw"));
    QTest::mouseClick(step->formatPicker()->tile(ArchiveFormat::sevenZip), Qt::LeftButton);
    QVERIFY(step->showsPasswordSection() && !step->showsMethodBlock());
    QTest::mouseClick(step->formatPicker()->tile(ArchiveFormat::tar), Qt::LeftButton);
    QVERIFY(!step->showsPasswordSection());
    QTest::mouseClick(step->formatPicker()->tile(ArchiveFormat::zip), Qt::LeftButton);
    QVERIFY(step->showsPasswordSection());
    QVERIFY(!step->encryptToggle()->isChecked());
    // Turning it on again brings back what was typed.
    step->encryptToggle()->click();
    QCOMPARE(step->passwordField()->password(), QStringLiteral("pw"));
  }

  void stagedItemsOnTheOptionsStep() {
    ArchiverViewRig rig;
    ArchiverStore& store = *rig.store;
    const QString longName = QString(296, QLatin1Char('n')) + QStringLiteral(".zip");
    const QString item = rig.file(QStringLiteral("in/") + longName);
    auto* step = rig.show(new ArchiverCreateOptionsStepView(store));
    auto* summary = step->findChild<ToolsLabel*>(QStringLiteral("stagedItemsSummary"));
    QCOMPARE(summary->text(), QStringLiteral("0 staged items"));
    QVERIFY(!step->showsItemList());
    store.beginCreate({item});
    QCOMPARE(summary->text(), QStringLiteral("1 staged item"));
    QVERIFY(step->showsItemList());
    auto* list = step->findChild<ArchiverCreateItemListView*>();
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualRect(list->model()->index(0, 0));
    option.widget = list;
    const QString shown = list->itemDelegate()->shownName(option, list->model()->index(0, 0));
    QVERIFY(shown.size() < longName.size());
    QVERIFY(shown.contains(QChar(0x2026)));
    QVERIFY(shown.endsWith(QStringLiteral(".zip")));
    // Its remove symbol removes it; the list and its frame go.
    const QRect remove = list->itemDelegate()->removeRect(option.rect);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, remove.center());
    QTRY_VERIFY(store.createSession().items().isEmpty());
    QCOMPARE(summary->text(), QStringLiteral("0 staged items"));
    QVERIFY(!step->showsItemList());
  }

  void createReviewSummaryAndCount() {
    ArchiverViewRig rig;
    ArchiverStore& store = *rig.store;
    store.setFormat(ArchiveFormat::tar);
    store.setCompressionLevel(ArchiveCompressionLevel::none);
    auto* step = rig.show(new ArchiverCreateReviewStepView(store));
    auto* summary = step->findChild<ToolsLabel*>(QStringLiteral("reviewSummary"));
    auto* count = step->findChild<ToolsLabel*>(QStringLiteral("reviewItemCount"));
    QCOMPARE(summary->text(), QStringLiteral("TAR · None compression · .tar"));
    store.setCompressionLevel(ArchiveCompressionLevel::low);
    QCOMPARE(summary->text(), QStringLiteral("TAR · Low compression · .tar.gz"));
    QCOMPARE(count->text(), QStringLiteral("0 items — drop more to add"));
    QVERIFY(step->showsEmptyState());
    store.beginCreate({rig.file(QStringLiteral("in/a.png"), QByteArray(2100000, 'a')),
                       QFileInfo(rig.file(QStringLiteral("in/folder/b.txt"))).absolutePath()});
    QCOMPARE(count->text(), QStringLiteral("2 items — drop more to add"));
    QVERIFY(!step->showsEmptyState());
    // A folder shows its kind alone; a file its kind and size.
    const QStringList details{step->list()->model()->index(0, 0).data(ArchiverCreateItemListModel::detailRole).toString(),
                              step->list()->model()->index(1, 0).data(ArchiverCreateItemListModel::detailRole).toString()};
    QVERIFY2(std::any_of(details.cbegin(), details.cend(), [](const QString& d) { return !d.isEmpty() && !d.contains(QStringLiteral(" — ")); }),
             qPrintable(details.join('|')));
    QVERIFY2(std::any_of(details.cbegin(), details.cend(), [](const QString& d) { return d.endsWith(QStringLiteral(" — 2.1 MB")); }),
             qPrintable(details.join('|')));
  }

  void extractOptionsStep() {
    ArchiverViewRig rig;
    ArchiverStore& store = *rig.store;
    auto* step = rig.show(new ArchiverExtractOptionsStepView(store));
    QCOMPARE(step->archiveTitle(), QStringLiteral("Archive"));
    QVERIFY(step->badgeText().isEmpty());
    QVERIFY(step->quickLookButton()->isHidden());
    ExtractSession& session = store.extractSession();
    session.load(rig.file(QStringLiteral("in/notes.txt")));
    QVERIFY(step->badgeText().isEmpty());  // no supported kind
    session.load(rig.file(QStringLiteral("in/backup.tar.gz")));
    QCOMPARE(step->badgeText(), QStringLiteral("TAR.GZ"));
    QVERIFY(!step->quickLookButton()->isHidden());
    session.setIsInspecting(true);
    session.setNeedsPassword(true);
    QVERIFY(step->showsInspecting() && !step->showsPasswordBlock());
    session.setIsInspecting(false);
    QVERIFY(step->showsPasswordBlock());
    QVERIFY(!step->verifyButton()->isEnabled());
    QTest::keyClicks(step->passwordField()->entry(), QStringLiteral("pw"));
    QCOMPARE(session.password(), QStringLiteral("pw"));
    QVERIFY(step->verifyButton()->isEnabled());
  }

  void extractReviewStep() {
    ArchiverViewRig rig;
    ArchiverStore& store = *rig.store;
    ExtractSession& session = store.extractSession();
    session.load(rig.file(QStringLiteral("in/a.zip")));
    auto* step = rig.show(new ArchiverExtractReviewStepView(store));
    session.apply(listingOf(0, 0));
    QVERIFY(step->showsUnavailableNotice());
    QVERIFY(step->extractAllBox()->isHidden());

    session.apply(listingOf(500, 2000, QStringLiteral("Showing the first 500 of 2000 items.")));
    QCOMPARE(step->countText(), QStringLiteral("2000 items"));
    QVERIFY(!step->showsUnavailableNotice());
    auto* warning = step->findChild<QWidget*>(QStringLiteral("archiverWarning"));
    QVERIFY(warning && !warning->isHidden());
    QCOMPARE(step->memberList()->model()->rowCount(), 500);

    // Untick one, then tick it again: every listed member is the whole archive again.
    QVERIFY(session.extractAllMembers());
    QVERIFY(!step->memberList()->model()->index(0, 0).data(Qt::CheckStateRole).isValid());
    QTest::mouseClick(step->extractAllBox(), Qt::LeftButton);
    QVERIFY(!session.extractAllMembers());
    QAbstractItemModel* model = step->memberList()->model();
    QCOMPARE(model->index(3, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    model->setData(model->index(3, 0), Qt::Unchecked, Qt::CheckStateRole);
    QCOMPARE(session.selectedMemberPaths().size(), 499);
    QVERIFY(!session.extractAllMembers());
    step->memberList()->scrollTo(model->index(3, 0));
    QTest::mouseClick(step->memberList()->viewport(), Qt::LeftButton, {}, step->memberList()->visualRect(model->index(3, 0)).center());
    QVERIFY(session.extractAllMembers());
    QVERIFY(step->extractAllBox()->isChecked());
    QVERIFY(!model->index(3, 0).data(Qt::CheckStateRole).isValid());

    QCOMPARE(ArchiverExtractReviewStepView::contentsCountText(1, true), QStringLiteral("1 item"));
    QCOMPARE(ArchiverExtractReviewStepView::contentsCountText(std::nullopt, true), QStringLiteral("Contents"));
    const ArchiveMemberPreview dated{QStringLiteral("a.txt"), std::nullopt, QDateTime::currentDateTime()};
    QVERIFY(!ArchiverExtractReviewStepView::memberDetailText(dated).contains(QStringLiteral(" — ")));
    QVERIFY(!ArchiverExtractReviewStepView::memberDetailText(dated).isEmpty());
    QVERIFY(ArchiverExtractReviewStepView::memberDetailText({QStringLiteral("b"), std::nullopt, std::nullopt}).isEmpty());
  }
};

QUILLORA_TEST_MAIN(ArchiverViewsComposeTest)
#include "test_archiver_views_compose.moc"
