// The guide windows' identifiers, payloads, focus and session, and the rules the chrome and the
// frame restore follow: plain values, no window.
#include "platform/testing/test_registry.h"

#include "guide_windows/model/guide_window_id.h"
#include "guide_windows/guide_window_content_rules.h"
#include "guide_windows/guide_window_frame_rules.h"
#include "guide_windows/guide_window_session.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {

LogManager::LogEvent vocabularyRecord(const QString& id, LogManager::EventType type) {
  LogManager::LogEvent event;
  event.id = id;
  event.type = type;
  event.fileName = id + QStringLiteral(".png");
  event.saveLocation = QStringLiteral("/home/user/Pictures");
  return event;
}

WebCaptureHistoryStore::Entry vocabularyWebEntry() {
  WebCaptureHistoryStore::Entry entry;
  entry.id = QUuid::fromString(QStringLiteral("{6f1c2a3e-0000-4000-8000-000000000001}"));
  entry.fileName = QStringLiteral("page.png");
  return entry;
}

GuideWindowPayload screenshotPreviewPayload(const QString& id) {
  return {GuideWindowPayload::Case::capturePreview, vocabularyRecord(id, LogManager::EventType::screenshot)};
}

}  // namespace

class GuideWindowVocabularyTest : public QObject {
  Q_OBJECT
 private slots:
  void everyIdentifierRoundTripsAndTitlesAreUnique() {
    using namespace GuideWindowIDs;
    QCOMPARE(allCases().size(), 45);
    QCOMPARE(allCases().at(10), GuideWindowID::quilloraFeatures);
    QCOMPARE(allCases().last(), GuideWindowID::featureNavRecordingDepth);
    QSet<QString> titles;
    for (GuideWindowID id : allCases()) {
      QCOMPARE(fromRawValue(rawValue(id)), std::optional(id));
      titles.insert(title(id));
    }
    QCOMPARE(titles.size(), 45);
    QCOMPARE(title(GuideWindowID::displayQualityMulti), QStringLiteral("Display & Quality Guide \u2014 Multi-Display"));
    QCOMPARE(frameKey(GuideWindowID::webCaptureBrowserWindowsAndTabs),
             QStringLiteral("QuilloraGuideWindowFrame.webCaptureBrowserWindowsAndTabs"));
  }

  void otherTextsNameNoWindow_data() {
    QTest::addColumn<QString>("raw");
    QTest::newRow("capitalised") << "QuickSetup";
    QTest::newRow("empty") << "";
    QTest::newRow("frame key") << "QuilloraGuideWindowFrame.quickSetup";
  }
  void otherTextsNameNoWindow() {
    QFETCH(QString, raw);
    QCOMPARE(GuideWindowIDs::fromRawValue(raw), std::nullopt);
  }

  void onlyMicrophoneTagWindowsGetThatSmall() {
    for (GuideWindowID id : GuideWindowIDs::allCases()) {
      const bool small = GuideWindowIDs::minimumSize(id) == QSize(360, 280);
      QCOMPARE(small, id == GuideWindowID::perAppMicTagLibrary || id == GuideWindowID::perAppMicTagAssignment);
    }
  }

  void payloadsAndFocusesAreEqualOnlyInCaseAndValue() {
    const auto entry = vocabularyWebEntry();
    QVERIFY(GuideWindowPayload({GuideWindowPayload::Case::webCapturePreview, entry}) !=
            GuideWindowPayload({GuideWindowPayload::Case::webCaptureRename, entry}));
    QVERIFY(GuideWindowPayload::diagnostics(QStringLiteral("T"), QStringLiteral("a")) !=
            GuideWindowPayload::diagnostics(QStringLiteral("T"), QStringLiteral("b")));
    QCOMPARE(GuideWindowPayload::exclusionList(GuideWindowPayload::Case::windowCaptureExclusionRemove, {"a", "b"}),
             GuideWindowPayload::exclusionList(GuideWindowPayload::Case::windowCaptureExclusionRemove, {"a", "b"}));
    QVERIFY(GuideWindowPayload::exclusionList(GuideWindowPayload::Case::windowCaptureExclusionRemove, {"a", "b"}) !=
            GuideWindowPayload::exclusionList(GuideWindowPayload::Case::windowCaptureExclusionRemove, {"b", "a"}));
    QVERIFY((FeatureGuideFocus{QStringLiteral("intro"), QStringLiteral("All Displays")}) !=
            (FeatureGuideFocus{QStringLiteral("intro"), std::nullopt}));
    QCOMPARE((FeatureGuideFocus{QStringLiteral("intro"), std::nullopt}),
             (FeatureGuideFocus{QStringLiteral("intro"), std::nullopt}));
  }

  void aDifferentPayloadEndsEditingAnEqualOneKeepsIt() {
    GuideWindowSession session(GuideWindowID::capturePreview, screenshotPreviewPayload(QStringLiteral("A")));
    QVERIFY(!session.isScreenshotEditing());
    session.setScreenshotEditing(true);
    QSignalSpy payloadChanges(&session, &GuideWindowSession::payloadChanged);
    session.setPayload(screenshotPreviewPayload(QStringLiteral("A")));
    QVERIFY(session.isScreenshotEditing());
    QCOMPARE(payloadChanges.count(), 0);
    session.setPayload(screenshotPreviewPayload(QStringLiteral("B")));
    QVERIFY(!session.isScreenshotEditing());
    QCOMPARE(payloadChanges.count(), 1);
    session.setScreenshotEditing(true);
    session.setPayload(std::nullopt);
    QVERIFY(!session.isScreenshotEditing());
  }

  void eachFocusDeliveryCountsAndContextsAreReplaced() {
    GuideWindowSession session(GuideWindowID::allDisplaysAudio, std::nullopt);
    QCOMPARE(session.featureGuideFocusGeneration(), quint64(0));
    const FeatureGuideFocus focus{QStringLiteral("oneFileMode"), std::nullopt};
    session.deliverFeatureGuideFocus(focus);
    session.deliverFeatureGuideFocus(focus);
    QCOMPARE(session.featureGuideFocusGeneration(), quint64(2));
    QCOMPARE(session.featureGuideFocus(), std::optional(focus));

    session.setPerAppMicTagAssignmentContext(PerAppMicTagAssignmentContext{QStringLiteral("uid-1"), QStringLiteral("USB")});
    session.setPerAppMicTagAssignmentContext(PerAppMicTagAssignmentContext{QStringLiteral("uid-2"), QStringLiteral("Mic")});
    QCOMPARE(session.perAppMicTagAssignmentContext()->deviceUID, QStringLiteral("uid-2"));
    auto chooser = std::make_shared<AudioInputDeviceChooserContext>();
    session.setAudioDeviceChooserContext(chooser);
    QCOMPARE(session.audioDeviceChooserContext(), chooser);
  }

  void chromeTitleAndEditControlFollowThePayload_data() {
    QTest::addColumn<GuideWindowID>("id");
    QTest::addColumn<std::optional<GuideWindowPayload>>("payload");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("editControl");
    using C = GuideWindowPayload::Case;
    const auto screenshot = vocabularyRecord(QStringLiteral("S"), LogManager::EventType::screenshot);
    const auto recording = vocabularyRecord(QStringLiteral("R"), LogManager::EventType::recording);
    QTest::newRow("screenshot preview") << GuideWindowID::capturePreview
                                        << std::optional(GuideWindowPayload{C::capturePreview, screenshot})
                                        << "Screenshot preview" << true;
    QTest::newRow("recording preview") << GuideWindowID::capturePreview
                                       << std::optional(GuideWindowPayload{C::capturePreview, recording})
                                       << "Recording preview" << false;
    QTest::newRow("preview without payload") << GuideWindowID::capturePreview << std::optional<GuideWindowPayload>()
                                             << "Preview Capture" << false;
    QTest::newRow("preview with a rename payload") << GuideWindowID::capturePreview
                                                   << std::optional(GuideWindowPayload{C::captureRename, screenshot})
                                                   << "Preview Capture" << false;
    QTest::newRow("web preview before its payload") << GuideWindowID::webCapturePreview
                                                    << std::optional<GuideWindowPayload>() << "Preview web capture"
                                                    << true;
    QTest::newRow("diagnostics with payload")
        << GuideWindowID::diagnosticsExport
        << std::optional(GuideWindowPayload::diagnostics(QStringLiteral("<b>x</b>"), QStringLiteral("text")))
        << "<b>x</b>" << false;
    QTest::newRow("diagnostics without") << GuideWindowID::diagnosticsExport << std::optional<GuideWindowPayload>()
                                         << "Diagnostics" << false;
    QTest::newRow("rename") << GuideWindowID::captureRename
                            << std::optional(GuideWindowPayload{C::captureRename, screenshot}) << "Rename Capture"
                            << false;
  }
  void chromeTitleAndEditControlFollowThePayload() {
    QFETCH(GuideWindowID, id);
    QFETCH(std::optional<GuideWindowPayload>, payload);
    QFETCH(QString, title);
    QFETCH(bool, editControl);
    QCOMPARE(GuideWindowContentRules::chromeTitle(id, payload), title);
    QCOMPARE(GuideWindowContentRules::showsScreenshotEditControl(id, payload), editControl);
  }

  void payloadWindowsNeedTheirOwnCase() {
    using C = GuideWindowPayload::Case;
    const auto screenshot = vocabularyRecord(QStringLiteral("S"), LogManager::EventType::screenshot);
    QVERIFY(!GuideWindowContentRules::hasContentPayload(GuideWindowID::captureRename,
                                                        GuideWindowPayload{C::captureDelete, screenshot}));
    QCOMPARE(GuideWindowContentRules::missingPayloadText(GuideWindowID::captureRename), QStringLiteral("Capture Rename"));
    QVERIFY(GuideWindowContentRules::hasContentPayload(GuideWindowID::captureRename,
                                                       GuideWindowPayload{C::captureRename, screenshot}));
    // Every payload window has its own fallback text; no other window needs a payload.
    QSet<QString> texts;
    for (GuideWindowID id : GuideWindowIDs::allCases()) {
      const bool payloadWindow = GuideWindowContentRules::contentGroup(id) == GuideWindowContentRules::ContentGroup::payloadWindows;
      QCOMPARE(GuideWindowContentRules::requiredPayloadCase(id).has_value(), payloadWindow);
      QCOMPARE(GuideWindowContentRules::hasContentPayload(id, std::nullopt), !payloadWindow);
      if (payloadWindow) texts.insert(GuideWindowContentRules::missingPayloadText(id));
    }
    QCOMPARE(texts.size(), 10);
  }

  void contentGroupsFollowTheDeclarationOrder() {
    using G = GuideWindowContentRules::ContentGroup;
    const QList<std::pair<GuideWindowID, G>> edges{
        {GuideWindowID::screenshotFormat, G::guides},
        {GuideWindowID::quilloraFeatures, G::guides},
        {GuideWindowID::quickSetup, G::audioQuickSetupLaunchers},
        {GuideWindowID::runningLaunchers, G::audioQuickSetupLaunchers},
        {GuideWindowID::floatingToolkitLook, G::appearanceBrowserExclusions},
        {GuideWindowID::windowCaptureExclusionRemove, G::appearanceBrowserExclusions},
        {GuideWindowID::diagnosticsExport, G::payloadWindows},
        {GuideWindowID::webCaptureConvert, G::payloadWindows},
        {GuideWindowID::batchCaptureHistoryPicker, G::pickerUninstallMagnifier},
        {GuideWindowID::magnifierControls, G::pickerUninstallMagnifier},
        {GuideWindowID::featureNavAppBehavior, G::navigationDiagrams},
        {GuideWindowID::featureNavRecordingDepth, G::navigationDiagrams},
    };
    for (const auto& [id, group] : edges) QCOMPARE(GuideWindowContentRules::contentGroup(id), group);
  }

  void editControlTextsNameWhatIsEdited() {
    using namespace GuideWindowContentRules;
    QCOMPARE(editControlText(GuideWindowID::webCapturePreview, false), QStringLiteral("Edit web capture"));
    QCOMPARE(editControlText(GuideWindowID::webCapturePreview, true), QStringLiteral("Exit web capture editor"));
    QCOMPARE(editControlText(GuideWindowID::capturePreview, false), QStringLiteral("Edit screenshot"));
    QCOMPARE(editControlText(GuideWindowID::capturePreview, true), QStringLiteral("Exit screenshot editor"));
    QCOMPARE(editControlSymbol(true), QStringLiteral("pencil.tip.crop.circle.fill"));
    QCOMPARE(editControlSymbol(false), QStringLiteral("pencil.tip.crop.circle"));
  }

  void storedFramesAreReusedOnlyWhenLargeEnoughAndOnScreen_data() {
    QTest::addColumn<GuideWindowID>("id");
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<bool>("reused");
    const auto C = GuideWindowID::quickSetup;  // group C: at least 520 × 420
    QTest::newRow("none") << C << std::optional<QString>() << false;
    QTest::newRow("garbage") << C << std::optional<QString>("garbage") << false;
    QTest::newRow("narrower than the minimum") << C << std::optional<QString>("{{100, 100}, {500, 600}}") << false;
    QTest::newRow("exactly the minimum") << C << std::optional<QString>("{{100, 100}, {520, 420}}") << true;
    QTest::newRow("far off every screen") << C << std::optional<QString>("{{100000, 100000}, {640, 560}}") << false;
    QTest::newRow("meets the screen only near its edges")
        << C << std::optional<QString>("{{1860, 100}, {640, 560}}") << false;
    QTest::newRow("meets it further in") << C << std::optional<QString>("{{1700, 100}, {640, 560}}") << true;
    QTest::newRow("tag library may be small") << GuideWindowID::perAppMicTagLibrary
                                              << std::optional<QString>("{{100, 100}, {360, 280}}") << true;
  }
  void storedFramesAreReusedOnlyWhenLargeEnoughAndOnScreen() {
    QFETCH(GuideWindowID, id);
    QFETCH(std::optional<QString>, stored);
    QFETCH(bool, reused);
    const QList<QRectF> screens{QRectF(0, 0, 1920, 1080)};
    QCOMPARE(GuideWindowFrameRules::restorableFrame(id, stored, screens).has_value(), reused);
  }
};

QUILLORA_TEST_MAIN(GuideWindowVocabularyTest)
#include "test_guide_window_vocabulary.moc"
