// The guide's own window contents: the camera filters, the browser theme picker, the in-app
// browser pages, the all-displays audio sheet, the licence notices and the toolkit look sheet,
// opened through their guide windows.
#include "platform/testing/test_registry.h"

#include "recording/camera_control/camera_core_controller.h"
#include "recording/camera_control/tests/fake_camera_core_recorder.h"
#include "guide/contents/guide_window_contents.h"
#include "guide_windows/model/third_party_licences.h"
#include "guide/contents/views/all_displays_audio_guide_sheet.h"
#include "guide/contents/views/camera_core_capture_settings_guide.h"
#include "guide/contents/views/floating_toolkit_look_settings_sheet.h"
#include "guide/contents/views/guide_content_parts.h"
#include "guide/contents/views/in_app_browser_guide_pages.h"
#include "guide/contents/views/open_source_licenses_detail_content.h"
#include "guide/contents/views/web_capture_browser_theme_picker_guide.h"
#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide_windows/layout/views/feature_guide_scroll_coordinator.h"
#include "guide_windows/views/guide_window_chrome.h"
#include "guide_windows/tests/fixtures/guide_window_rig.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/testing/log_capture.h"
#include "settings_window/menu_page/views/settings_window_style_sheet_view.h"
#include "ui/theme/views/themed_buttons.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace guide_pages_test {

// A camera that only notes the looks it is given.
struct LookCountingRecorder final : CameraCoreRecorder {
  QList<CameraCoreFilterID> looks;
  void applyConfigurationAndStartSession() override {}
  void startRecording(const QString&, Completion completion) override { completion(CameraCoreRecordingResult::failure({})); }
  void pauseRecording() override {}
  void resumeRecording() override {}
  void stopRecording(Completion completion) override { completion(CameraCoreRecordingResult::failure({})); }
  void selectFilter(CameraCoreFilterID filter) override { looks << filter; }
};

// Catches what the desktop would be asked to open.
class UrlSink : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened << url; }
};

bool selectedForAssistiveTechnology(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible && accessible->state().selected;
}

}  // namespace guide_pages_test

using namespace guide_pages_test;

class GuideContentPagesTest : public QObject {
  Q_OBJECT
  std::unique_ptr<GuideWindowRig> m_rig;
  std::unique_ptr<HotkeyManager> m_hotkeys;
  UserDefaults* m_defaults = nullptr;
  AppSettings* m_settings = nullptr;
  QStringList m_posted;

  // The guide windows over the rig, reporting to `manager`.
  void useRecordingManager(RecordingManager* manager) {
    GuideWindowController::Environment environment;
    environment.defaults = m_rig->defaults.get();
    environment.center = &m_rig->center;
    environment.settings = &m_rig->settings;
    environment.recordingManager = manager;
    GuideWindowController::setEnvironment(environment);
  }
  template <typename View>
  View* open(GuideWindowID id) {
    GuideWindowController* controller = GuideWindowController::show(id);
    return controller ? qobject_cast<View*>(controller->chrome()->content()) : nullptr;
  }

 private slots:
  void initTestCase() {
    m_rig = std::make_unique<GuideWindowRig>();
    m_defaults = m_rig->defaults.get();
    m_settings = &m_rig->settings;
    m_hotkeys = std::make_unique<HotkeyManager>(*m_defaults, m_rig->center, m_rig->scheduler, nullptr,
                                                m_rig->recordingManager);
    SettingsWindowStyleSheetView::setEnvironment(SettingsWindowStyleSheetView::Environment{m_settings, m_hotkeys.get()});
    GuideWindowContents::registerAll();
    m_rig->center.addObserver({}, [this](const Notification& n) { m_posted << n.name; });
  }
  void cleanup() {
    GuideWindowRig::closeAll();
    useRecordingManager(&m_rig->recordingManager);
  }
  void cleanupTestCase() {
    SettingsWindowStyleSheetView::setEnvironment(std::nullopt);
    m_hotkeys.reset();
    m_rig.reset();
  }

  // Without a camera window a press stores the look and marks its button, for the screen
  // reader too; pressing it again keeps it.
  void aFilterWithoutACameraWindowIsStored() {
    auto* guide = open<CameraCoreCaptureSettingsGuide>(GuideWindowID::cameraCoreCaptureSettings);
    QVERIFY(guide);
    SelectableOptionButton* vivid = guide->button(CameraCoreFilterID::vivid);
    QCOMPARE(vivid->accessibleName(), QStringLiteral("Vivid filter"));
    QCOMPARE(guide->button(CameraCoreFilterID::grayscale)->accessibleName(), QStringLiteral("Black & White filter"));
    QVERIFY(!vivid->isSelected());
    for (int press = 0; press < 2; ++press) {
      vivid->click();
      QCOMPARE(m_defaults->stringValue(QStringLiteral("CameraCoreFilterID")), std::optional<QString>(QStringLiteral("vivid")));
      QVERIFY(vivid->isSelected());
      QVERIFY(selectedForAssistiveTechnology(vivid));
      QVERIFY(!guide->button(CameraCoreFilterID::none)->isSelected());
      QVERIFY(!selectedForAssistiveTechnology(guide->button(CameraCoreFilterID::none)));
    }
    // A change made elsewhere moves the mark.
    m_settings->setCameraCoreFilterID(CameraCoreFilterID::noir);
    QVERIFY(guide->button(CameraCoreFilterID::noir)->isSelected());
    QVERIFY(!vivid->isSelected());
  }

  // With a camera window the look goes to its controller, once; the same look again is nothing.
  void aFilterGoesToTheOpenCameraWindow() {
    auto recorder = std::make_shared<LookCountingRecorder>();
    std::shared_ptr<ControllerOnlyCameraCoreWindow> window;
    RecordingManagerEnvironment env;
    env.settings = m_settings;
    env.scheduler = &m_rig->scheduler;
    env.makeCameraCoreWindowController = [&] {
      window = std::make_shared<ControllerOnlyCameraCoreWindow>(recorder);
      return window;
    };
    RecordingManager manager(m_rig->center, env);
    manager.presentCameraCoreWindow();
    QVERIFY(manager.cameraCoreWindowController());
    useRecordingManager(&manager);
    m_settings->setCameraCoreFilterID(CameraCoreFilterID::none);

    auto* guide = open<CameraCoreCaptureSettingsGuide>(GuideWindowID::cameraCoreCaptureSettings);
    QVERIFY(guide);
    guide->button(CameraCoreFilterID::sepia)->click();
    QCOMPARE(recorder->looks, QList<CameraCoreFilterID>{CameraCoreFilterID::sepia});
    guide->button(CameraCoreFilterID::sepia)->click();
    QCOMPARE(recorder->looks, QList<CameraCoreFilterID>{CameraCoreFilterID::sepia});
    QCOMPARE(window->controller.activeFilterID(), CameraCoreFilterID::sepia);
    GuideWindowController::openControllers().value(GuideWindowID::cameraCoreCaptureSettings)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The marked card follows the stored id exactly; every press stores and announces.
  void themeCardsFollowTheStoredIdAndEveryPressIsStored() {
    auto* picker = open<WebCaptureBrowserThemePickerGuide>(GuideWindowID::webCaptureBrowserTheme);
    QVERIFY(picker);
    QCOMPARE(picker->cards().size(), 8);
    QCOMPARE(picker->cards().first()->theme().id, QStringLiteral("coralReef"));
    QCOMPARE(picker->layout()->contentsMargins(), QMargins(20, 20, 20, 20));

    m_settings->setWebCaptureBrowserThemeID(QStringLiteral("midnight"));
    for (WebCaptureBrowserThemeCard* card : picker->cards()) {
      QVERIFY(!card->isSelected());
      QVERIFY(!selectedForAssistiveTechnology(card));
    }

    WebCaptureBrowserThemeCard* ocean = nullptr;
    for (WebCaptureBrowserThemeCard* card : picker->cards())
      if (card->theme().id == QLatin1String("oceanWave")) ocean = card;
    QVERIFY(ocean);
    QCOMPARE(ocean->accessibleName(), ocean->theme().displayName + QStringLiteral(" browser theme"));
    for (int press = 1; press <= 2; ++press) {
      m_posted.clear();
      ocean->click();
      QCOMPARE(m_defaults->stringValue(QStringLiteral("WebCaptureBrowserThemeID")),
               std::optional<QString>(QStringLiteral("oceanWave")));
      QCOMPARE(m_posted.count(QStringLiteral("AppSettingsChanged")), 1);
      QVERIFY(ocean->isSelected());
      QVERIFY(selectedForAssistiveTechnology(ocean));
    }
    int marked = 0;
    for (WebCaptureBrowserThemeCard* card : picker->cards()) marked += card->isSelected() ? 1 : 0;
    QCOMPARE(marked, 1);
  }

  // Both limits go into one sentence; every paragraph wraps.
  void browserPagesStateTheLimitsInOneSentence() {
    auto* page = open<WebCaptureBrowserWindowsAndTabsGuide>(GuideWindowID::webCaptureBrowserWindowsAndTabs);
    QVERIFY(page);
    QString sentence;
    for (QLabel* label : page->findChildren<QLabel*>()) {
      QVERIFY(label->wordWrap());
      if (label->text().startsWith(QStringLiteral("You can open up to"))) sentence = label->text().section(QLatin1Char('.'), 0, 0);
    }
    QCOMPARE(sentence, QStringLiteral("You can open up to 10 tabbed browser windows and 10 standalone windows at once"));
    QCOMPARE(sentence.count(QStringLiteral("10")), 2);

    auto* recording = open<UsingRecordingBrowserGuide>(GuideWindowID::usingRecordingBrowser);
    QVERIFY(recording);
    QCOMPARE(recording->findChildren<InAppBrowserGuideSectionHeader*>().size(), 4);
    QCOMPARE(recording->findChildren<InAppBrowserWindowsAndTabsGuideSection*>().size(), 1);
  }

  // 720 wide and centred in a wide window; bold runs without asterisks; a focus reaches its card.
  void allDisplaysSheetIsCentredBoldAndReachesItsAnchors() {
    GuideWindowController* controller =
        GuideWindowController::show(GuideWindowID::allDisplaysAudio, std::nullopt, QStringLiteral("everyFileMode"));
    QVERIFY(controller);
    controller->window()->resize(1000, 700);
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    auto* sheet = qobject_cast<AllDisplaysAudioGuideSheet*>(controller->chrome()->content());
    QVERIFY(sheet);
    QTRY_COMPARE(sheet->column()->width(), 720);
    const int left = sheet->column()->mapTo(sheet, QPoint(0, 0)).x();
    QVERIFY(qAbs(left - (sheet->width() - 720 - left)) <= 2);
    QCOMPARE(sheet->column()->layout()->contentsMargins(), QMargins(28, 24, 28, 16));

    int boldRuns = 0;
    for (QLabel* label : sheet->findChildren<QLabel*>()) {
      if (label->textFormat() != Qt::MarkdownText) continue;
      QTextDocument document;
      document.setMarkdown(label->text());
      QVERIFY2(!document.toPlainText().contains(QStringLiteral("**")), qPrintable(label->text()));
      for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
          if (it.fragment().charFormat().fontWeight() >= QFont::Bold) ++boldRuns;
    }
    QVERIFY(boldRuns > 40);

    QStringList anchors;
    for (const QString& anchor : AllDisplaysAudioGuideSheet::anchorIds())
      if (FeatureGuideAnchor::find(sheet, anchor)) anchors << anchor;
    QCOMPARE(anchors, AllDisplaysAudioGuideSheet::anchorIds());
    FeatureGuideScrollCoordinator* coordinator = controller->chrome()->scrollCoordinator();
    QVERIFY(coordinator);
    QTRY_COMPARE(coordinator->highlightedAnchorId(), std::optional<QString>(QStringLiteral("everyFileMode")));
    QWidget* card = FeatureGuideAnchor::find(sheet, QStringLiteral("everyFileMode"));
    QCOMPARE(card->objectName(), QStringLiteral("allDisplaysAudioChoice_everyFileMode"));
    QScrollArea* area = coordinator->scrollArea();
    QTRY_VERIFY(area->viewport()->rect().contains(QRect(card->mapTo(area->viewport(), QPoint(0, 0)), card->size())));
  }

  // In a narrow space every text wraps to its full height instead of being cut.
  void allDisplaysSheetWrapsInANarrowSpace() {
    AllDisplaysAudioGuideSheet sheet;
    sheet.resize(400, sheet.heightForWidth(400) > 0 ? sheet.heightForWidth(400) : 3000);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QVERIFY(sheet.column()->width() <= 400);
    for (QLabel* label : sheet.findChildren<QLabel*>()) {
      if (label->text() == QStringLiteral("•")) continue;
      QVERIFY2(label->wordWrap(), qPrintable(label->text()));
      QVERIFY2(label->height() >= label->heightForWidth(label->width()) - 1, qPrintable(label->text()));
    }
  }

  // A block per listed component, 7-Zip first, in a column of at most 1200; web links only are
  // opened.
  void licenceNoticesAndTheirLinks() {
    auto* notices = open<OpenSourceLicensesDetailContent>(GuideWindowID::openSourceLicenses);
    QVERIFY(notices);
    QCOMPARE(notices->column()->maximumWidth(), 1200);
    const int components = int(ThirdPartyLicences::components().size());
    QVERIFY(components > 10);
    QCOMPARE(notices->findChildren<QWidget*>(QStringLiteral("openSourceLicensesComponent")).size(), components);
    QCOMPARE(notices->findChildren<QWidget*>(QStringLiteral("openSourceLicensesDivider")).size(), components);
    QCOMPARE(notices->linkButtons().size(), components);
    QStringList shown;
    for (const QLabel* label : notices->findChildren<QLabel*>()) shown << label->text();
    for (const ThirdPartyComponent& component : ThirdPartyLicences::components())
      QVERIFY2(shown.contains(component.name) && shown.contains(QStringLiteral("Licence: ") + component.licence),
               qPrintable(component.name));
    QCOMPARE(notices->linkButtons()[0]->text(), QStringLiteral("7-Zip website"));
    QCOMPARE(notices->linkButtons()[1]->text(), QStringLiteral("libwebp website"));

    UrlSink sink;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
    notices->linkButtons()[0]->click();
    QCOMPARE(sink.opened, QList<QUrl>{OpenSourceLicensesDetailContent::sevenZipWebsite()});
    // A link of any other kind in a guide text is logged, never opened.
    LogCapture log;
    QLabel* text = GuideContentParts::markdownText(QStringLiteral("[notes](file:///etc/hostname)"), SettingsTextStyle::body,
                                                   SettingsText::Tone::primary);
    QVERIFY(!text->openExternalLinks());
    emit text->linkActivated(QStringLiteral("file:///etc/hostname"));
    GuideContentParts::openGuideLink(QUrl(QStringLiteral("javascript:alert(1)")));
    QCOMPARE(sink.opened.size(), 1);
    QCOMPARE(log.count(QStringLiteral("Guide: link not opened")), 2);
    delete text;
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  }

  // The toolkit look sheet's link opens "Settings Window & Menu" at its toolkit section.
  void toolkitLookLinkOpensTheToolkitSection() {
    auto* sheet = open<FloatingToolkitLookSettingsSheet>(GuideWindowID::floatingToolkitLook);
    QVERIFY(sheet);
    QVERIFY(FeatureGuideAnchor::find(sheet, QStringLiteral("intro")));
    sheet->settingsLink()->click();
    GuideWindowController* style = GuideWindowController::openControllers().value(GuideWindowID::settingsWindowStyle);
    QVERIFY(style);
    QCOMPARE(style->session().featureGuideFocus(),
             std::optional<FeatureGuideFocus>(FeatureGuideFocus{QStringLiteral("floatingToolkit"), QStringLiteral("On-Screen Toolkit")}));
  }
};

QUILLORA_TEST_MAIN(GuideContentPagesTest)
#include "test_guide_content_pages.moc"
