#include "platform/testing/test_registry.h"
#include "archiver/interface/extract_session.h"

#include "archiver/interface/archiver_ql_preview_controller.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

ArchiverArchiveInfo extractSessionListing(const QStringList& paths, bool needsPassword = false) {
  ArchiverArchiveInfo info;
  info.archiveURL = QStringLiteral("/tmp/a.zip");
  for (const QString& path : paths) info.members.append(ArchiveMemberPreview{path, 1, std::nullopt});
  info.memberCount = int(paths.size());
  info.needsPassword = needsPassword;
  return info;
}

}  // namespace

class ExtractSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void freshSessionRequestsWholeArchive() {
    ExtractSession session;
    QVERIFY(session.extractAllMembers());
    QVERIFY(!session.requestedMemberPaths());
    session.setExtractAllMembers(true);  // before any listing: still nothing selected
    QVERIFY(session.selectedMemberPaths().isEmpty());
    // Off with nothing selected is no member list either: the workflow refuses that case.
    session.setExtractAllMembersFlag(false);
    QVERIFY(!session.requestedMemberPaths());
  }

  void applyKeepsOnlyListedSelection() {
    ExtractSession session;
    session.apply(extractSessionListing({"a", "b", "c"}));
    QCOMPARE(session.selectedMemberPaths(), (QSet<QString>{"a", "b", "c"}));

    session.setExtractAllMembers(false);
    QCOMPARE(session.selectedMemberPaths().size(), 3);  // turning off keeps the selection
    session.setSelectedMemberPaths({"a", "c"});
    session.apply(extractSessionListing({"c", "d"}));
    QCOMPARE(session.selectedMemberPaths(), QSet<QString>{"c"});
    QCOMPARE(session.requestedMemberPaths(), QStringList{"c"});

    session.setExtractAllMembers(true);
    QCOMPARE(session.selectedMemberPaths(), (QSet<QString>{"c", "d"}));
    QVERIFY(!session.requestedMemberPaths());
  }

  void applyCopiesPasswordStateAndClearsError() {
    ExtractSession session;
    session.setPasswordError(QStringLiteral("Incorrect password."));
    ArchiverArchiveInfo info = extractSessionListing({}, true);
    info.warningMessage = QStringLiteral("Only the first 500 entries are shown.");
    session.apply(info);
    QVERIFY(session.needsPassword());
    QCOMPARE(session.assessWarning(), info.warningMessage);
    QVERIFY(!session.passwordError());
    QCOMPARE(session.archiveInfo(), std::optional<ArchiverArchiveInfo>(info));
  }

  void loadClearsEarlierArchiveState() {
    ExtractSession session;
    session.setIsInspecting(true);
    session.setPassword(QStringLiteral("old"));
    session.setPasswordError(QStringLiteral("Incorrect password."));
    session.setAssessWarning(QStringLiteral("warning"));
    session.apply(extractSessionListing({"x"}));
    session.load(QStringLiteral("/tmp/b.7z"));
    QCOMPARE(session.archiveURL(), std::optional<QString>(QStringLiteral("/tmp/b.7z")));
    QVERIFY(session.password().isEmpty());
    QVERIFY(!session.passwordError() && !session.assessWarning() && !session.archiveInfo());
    QVERIFY(session.isInspecting());  // left for the workflow, which resets first

    session.reset();
    QVERIFY(!session.archiveURL() && !session.isInspecting() && session.selectedMemberPaths().isEmpty());
  }

  void equalWritesAreSilent() {
    ExtractSession session;
    QSignalSpy password(&session, &ExtractSession::passwordChanged);
    QSignalSpy listing(&session, &ExtractSession::archiveInfoChanged);
    session.setPassword(QStringLiteral("pw"));
    session.setPassword(QStringLiteral("pw"));
    QCOMPARE(password.count(), 1);
    session.apply(extractSessionListing({"a"}));
    session.apply(extractSessionListing({"a"}));
    QCOMPARE(listing.count(), 1);
  }

  void memberPreviewsDifferByAbsentDate() {
    const ArchiveMemberPreview dated{QStringLiteral("a"), 5, QDateTime::fromSecsSinceEpoch(1000)};
    const ArchiveMemberPreview undated{QStringLiteral("a"), 5, std::nullopt};
    QVERIFY(!(dated == undated));
    QVERIFY(qHash(dated) != qHash(undated));
  }

  void previewServesOneUrl() {
    QList<QUrl> opened;
    ArchiverQLPreviewController controller([&opened](const QUrl& url) {
      opened.append(url);
      return true;
    });
    QCOMPARE(controller.numberOfPreviewItems(), 0);
    QVERIFY(!controller.previewItem(0));
    const QUrl archive = QUrl::fromLocalFile(QStringLiteral("/tmp/some archive.zip"));
    controller.preview(archive);
    QCOMPARE(controller.numberOfPreviewItems(), 1);
    QCOMPARE(controller.previewItem(3), std::optional<QUrl>(archive));
    // No previewer on this test's bus: the file goes to its default application.
    QTRY_COMPARE(opened, QList<QUrl>{archive});
  }
};

QUILLORA_TEST_MAIN(ExtractSessionTest)
#include "test_extract_session_fields.moc"
