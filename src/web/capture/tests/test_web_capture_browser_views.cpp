// The capture browser's pieces that need no page: the control table of the browser view, the
// swatch and scrim measures, the home page's bookmark rows, the address field's protection of
// typing and the layout host's snapshot resize.

#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"
#include "fixtures/web_capture_browser_rig.h"

#include "ui/theme/quillora_ui_theme_definition.h"
#include "web/browser/web_capture_browser_theme.h"
#include "web/capture/views/web_capture_address_text_field.h"
#include "web/capture/views/web_capture_home_view.h"
#include "web/capture/views/web_capture_scenic_background.h"
#include "web/capture/views/web_capture_web_view_layout_host.h"
#include "web/capture/web_capture_browser_controls.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_view_model.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QLabel>
#include <QWebEngineView>

QUILLORA_WEB_TEST_PROCESS()

namespace {

using Controls = WebCaptureBrowserControls;

WebCaptureNavigationState browserViewsState(bool loading, bool ready, const QString& url = QStringLiteral("http://a.test/")) {
  WebCaptureNavigationState state;
  state.isLoading = loading;
  state.isDocumentReady = ready;
  state.url = QUrl(url);
  return state;
}

WebCaptureBookmark browserViewsBookmark(const QString& title, const QString& url, const QDateTime& at) {
  return {QUuid::createUuid(), title, url, at};
}

}  // namespace

Q_DECLARE_METATYPE(WebCaptureBrowserControls::Inputs)

class TestWebCaptureBrowserViews : public QObject {
  Q_OBJECT
 private slots:
  void controlsFollowTheWindowState_data() {
    QTest::addColumn<Controls::Inputs>("inputs");
    QTest::addColumn<bool>("home");
    QTest::addColumn<bool>("reload");
    QTest::addColumn<QString>("reloadHelp");
    QTest::addColumn<bool>("capture");
    QTest::addColumn<QString>("captureHelp");
    QTest::addColumn<bool>("addBookmark");
    QTest::addColumn<bool>("closeButtons");
    QTest::addColumn<bool>("loading");

    const QUuid id = QUuid::createUuid();
    const WebCaptureTab blankTab{id, QUrl(), QStringLiteral("New Tab"), false};
    const WebCaptureTab pageTab{id, QUrl(QStringLiteral("http://a.test/")), QStringLiteral("A"), false};
    WebCaptureTab capturingTab = pageTab;
    capturingTab.isCapturing = true;

    Controls::Inputs none;
    QTest::newRow("no tab") << none << false << false << "Reload" << false << "Capture the full page" << false
                            << false << false;
    Controls::Inputs blank{true, blankTab, browserViewsState(false, false, QString()), false, false, false, 1};
    QTest::newRow("blank") << blank << false << true << "Reload" << false
                           << "Available when the page has finished loading" << false << false << false;
    Controls::Inputs loading{true, pageTab, browserViewsState(true, false), false, false, false, 2};
    QTest::newRow("loading") << loading << true << false << "Reload" << false
                             << "Available when the page has finished loading" << true << true << true;
    Controls::Inputs capturing{true, capturingTab, browserViewsState(false, true), true, false, false, 2};
    QTest::newRow("capturing") << capturing << true << false << "Reload unavailable while a capture is in progress"
                               << false << "Capture unavailable while a capture is in progress" << true << true
                               << false;
    Controls::Inputs scanning{true, pageTab, browserViewsState(true, false), false, true, false, 1};
    QTest::newRow("scanning while loading") << scanning << true << false << "Reload" << false
                                            << "Full-page scans are in progress" << true << false << true;
    Controls::Inputs ready{true, pageTab, browserViewsState(false, true), false, false, false, 1};
    QTest::newRow("ready") << ready << true << true << "Reload" << true << "Capture the full page" << true << false
                           << false;
  }

  void controlsFollowTheWindowState() {
    QFETCH(Controls::Inputs, inputs);
    const Controls c = Controls::decide(inputs);
    QTEST(c.homeEnabled, "home");
    QCOMPARE(c.isShowingHomePage, !c.homeEnabled);
    QTEST(c.reloadEnabled, "reload");
    QTEST(c.reloadHelp, "reloadHelp");
    QTEST(c.captureEnabled, "capture");
    QTEST(c.captureHelp, "captureHelp");
    QTEST(c.addBookmarkEnabled, "addBookmark");
    QTEST(c.showsCloseButtons, "closeButtons");
    QTEST(c.showsLoading, "loading");
  }

  void swatchMeasuresHaveFloors_data() {
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("bar");
    QTest::addColumn<double>("dot");
    QTest::addColumn<double>("inset");
    QTest::newRow("10") << 10.0 << 6.0 << 4.0 << 3.0;
    QTest::newRow("100") << 100.0 << 28.0 << 16.0 << 12.0;
  }

  void swatchMeasuresHaveFloors() {
    QFETCH(double, size);
    const WebCaptureSwatchGeometry g = WebCaptureSwatchGeometry::forSize(size);
    QTEST(g.barHeight, "bar");
    QTEST(g.dotDiameter, "dot");
    QTEST(g.dotInset, "inset");
  }

  void scrimIsTheThemesInLightAndBlackInDark() {
    for (const WebCaptureBrowserTheme& theme : WebCaptureBrowserTheme::all()) {
      const auto [lightTop, lightBottom] = WebCaptureScenicBackground::scrimColors(theme, ColorScheme::light);
      QCOMPARE(qRound(lightTop.alphaF() * 100), 8);
      QCOMPARE(qRound(lightBottom.alphaF() * 100), 62);
      const auto [darkTop, darkBottom] = WebCaptureScenicBackground::scrimColors(theme, ColorScheme::dark);
      QCOMPARE(qRound(darkTop.alphaF() * 100), 18);
      QCOMPARE(qRound(darkBottom.alphaF() * 100), 72);
      QCOMPARE(darkTop.red(), 0);
      // Every theme has its picture among the resources.
      QVERIFY2(!WebCaptureScenicBackground::picture(theme).isNull(), qPrintable(theme.backgroundImageName));
    }
  }

  void homePageListsBookmarksNewestFirstAndIgnoresNonURLs() {
    WebCaptureBrowserRig rig;
    const QDateTime ten = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    rig.bookmarks->add(browserViewsBookmark(QStringLiteral("Ten"), QStringLiteral("https://ten.test/a"), ten));
    rig.bookmarks->add(browserViewsBookmark(QStringLiteral("Twelve"), QStringLiteral("https://twelve.test/"), ten.addSecs(7200)));
    rig.bookmarks->add(browserViewsBookmark(QStringLiteral("Eleven"), QStringLiteral("not a url"), ten.addSecs(3600)));
    rig.bookmarks->add(browserViewsBookmark(QStringLiteral("Eleven too"), QStringLiteral("https://e2.test/"), ten.addSecs(3600)));
    rig.settings->setWebCaptureNetworkEnabled(false);  // nothing may load here

    WebCaptureViewModel model(WebCaptureWindowConfiguration{QUuid::createUuid(), rig.sessions.get(), false, false, {}},
                              rig.environment());
    WebCaptureHomeView home(WebCaptureBrowserTheme::themeForID({}), model, *rig.bookmarks);
    home.resize(800, 600);
    QStringList titles;
    QStringList subtitles;
    for (WebCaptureHomeRow* row : home.rows()) {
      titles << row->text();
      subtitles << row->subtitleText();
    }
    QCOMPARE(titles, (QStringList{"Twelve", "Eleven", "Eleven too", "Ten"}));
    QCOMPARE(subtitles, (QStringList{"twelve.test", "", "e2.test", "ten.test"}));

    const QList<WebCaptureTab> before = model.tabs();
    home.rows().at(1)->click();
    QCOMPARE(model.tabs(), before);
    QCOMPARE(model.statusMessage(), std::nullopt);

    rig.bookmarks->remove(rig.bookmarks->bookmarks().first().id);
    QCOMPARE(home.rows().size(), 3);
    while (!rig.bookmarks->bookmarks().isEmpty()) rig.bookmarks->remove(rig.bookmarks->bookmarks().first().id);
    QVERIFY(home.rows().isEmpty());
    QCOMPARE(home.bookmarksSection(), nullptr);
  }

  void addressFieldKeepsTypingAndSubmitsOnce() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new WebCaptureAddressTextField(&window);
    auto* other = new QPushButton(QStringLiteral("other"), &window);
    layout->addWidget(field);
    layout->addWidget(other);
    QString modelText;
    QList<bool> editing;
    int submits = 0;
    field->onTextChange = [&](const QString& text) { modelText = text; };
    field->onEditingChanged = [&](bool on) { editing << on; };
    field->onSubmit = [&] { ++submits; };
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    QTest::keyClicks(field, QStringLiteral("example.org"));
    QCOMPARE(modelText, QStringLiteral("example.org"));
    // A page finishing its load while the user types does not overwrite the typing.
    field->updateFromModel(QStringLiteral("http://slow.test/"));
    QCOMPARE(field->text(), QStringLiteral("example.org"));

    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(submits, 1);
    QVERIFY(field->hasFocus());
    QCOMPARE(editing, (QList<bool>{true, false}));
    field->updateFromModel(QStringLiteral("https://example.org/"));
    QCOMPARE(field->text(), QStringLiteral("https://example.org/"));
    QCOMPARE(modelText, QStringLiteral("example.org"));  // shown, not reported as typed

    QTest::keyClicks(field, QStringLiteral("x"));
    QCOMPARE(editing, (QList<bool>{true, false, true}));
    QCOMPARE(modelText, QStringLiteral("https://example.org/x"));
    other->setFocus();
    QTRY_COMPARE(editing.last(), false);
  }

  // For a snapshot the view takes the size asked for inside its host, which cuts it and covers
  // it with a still of the page; the host and its window keep their size; ending lays the view
  // out again.
  void snapshotViewLeavesTheWindowAsItIs() {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* view = new QWebEngineView;
    auto* host = new WebCaptureWebViewLayoutHost(view);
    host->setFixedSize(1280, 700);
    auto* below = new QPushButton(QStringLiteral("below"));
    below->setFixedHeight(40);
    column->addWidget(host);
    column->addWidget(below);
    window.show();
    QTRY_COMPARE(view->geometry(), QRect(0, 0, 1280, 700));
    const QRect windowGeometry = window.geometry();

    QVERIFY(host->beginSnapshotView(QSize(1280, 3000)));
    QCOMPARE(view->geometry(), QRect(0, 0, 1280, 3000));
    QCOMPARE(host->size(), QSize(1280, 700));
    QCOMPARE(window.geometry(), windowGeometry);
    QCOMPARE(WebCaptureWebViewLayoutHost::of(view), host);
    auto* still = host->findChild<QLabel*>(QStringLiteral("webCaptureSnapshotStill"));
    QVERIFY(still && still->isVisible() && still->geometry() == host->rect());
    // The still covers the view; a point below the host is not the view's.
    QCOMPARE(window.childAt(host->mapTo(&window, QPoint(100, 100))), still);
    QCOMPARE(window.childAt(below->mapTo(&window, below->rect().center())), below);
    // Anything that moves the view meanwhile is undone.
    view->setGeometry(0, 300, 1280, 1900);
    QCOMPARE(view->geometry(), QRect(0, 0, 1280, 3000));
    QVERIFY(host->beginSnapshotView(QSize(1280, 2000)));  // a second call resizes
    QCOMPARE(view->geometry(), QRect(0, 0, 1280, 2000));
    QVERIFY(!host->beginSnapshotView(QSize(1, 500)));

    host->endSnapshotView();
    QVERIFY(!host->isSnapshotViewActive());
    QTRY_COMPARE(view->geometry(), QRect(0, 0, 1280, 700));
    QVERIFY(!host->findChild<QLabel*>(QStringLiteral("webCaptureSnapshotStill")));
    host->endSnapshotView();  // harmless when none is active
    QCOMPARE(view->geometry(), QRect(0, 0, 1280, 700));
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureBrowserViews)
#include "test_web_capture_browser_views.moc"
