// The media manifest, the media-load wait with its nudge, and the network monitor with its
// quiet gate, against real pages.

#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"
#include "fixtures/web_capture_page_rig.h"

#include "platform/testing/log_capture.h"
#include "web/capture/fullpage/web_capture_capture_preparation.h"

#include <QRegularExpression>

QUILLORA_WEB_TEST_PROCESS()

namespace {

const QByteArray kMediaPixelGif = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

// id → entry, and the element id → media id the page gave it.
QHash<QString, WebCaptureMediaEntry> entriesByElement(WebCapturePageRig& rig, const QList<WebCaptureMediaEntry>& entries) {
  QHash<QString, WebCaptureMediaEntry> byElement;
  for (const WebCaptureMediaEntry& entry : entries) {
    const QString element =
        rig.value(QStringLiteral("document.querySelector('[data-quillora-media-id=\"%1\"]').id").arg(entry.id)).toString();
    byElement.insert(element, entry);
  }
  return byElement;
}

bool restoredWithoutMarks(WebCapturePageRig& rig) {
  return rig.value(QStringLiteral("document.querySelectorAll('[data-quillora-media-id],[data-quillora-video-nudged]').length"
                                  " === 0 && window.__quilloraBgProbes === undefined && window.__quilloraNet === undefined"))
      .toBool();
}

}  // namespace

class TestWebCaptureMediaSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void manifestListsMediaWithStableIDs() {
    WebCapturePageRig rig;
    rig.fixture.server.route(QStringLiteral("/pixel.gif"), {200, "image/gif", kMediaPixelGif, {}, 0});
    QVERIFY(rig.load(QStringLiteral("/media"), WebCaptureFixture::page(QStringLiteral("Media"), QStringLiteral(
        "<img id=\"loaded\" src=\"/pixel.gif\" width=\"20\" height=\"20\">"
        "<img id=\"nosrc\" width=\"20\" height=\"20\">"
        "<img id=\"zero\" src=\"/pixel.gif\" style=\"width: 0; height: 0\">"
        "<video id=\"poster\" poster=\"/pixel.gif\" width=\"40\" height=\"30\"></video>"
        "<video id=\"bare\" width=\"40\" height=\"30\"></video>"
        "<canvas id=\"canvas\" width=\"30\" height=\"30\"></canvas>"
        "<div id=\"narrow\" style=\"width: 39px; height: 200px; background-image: url(/pixel.gif)\"></div>"
        "<div id=\"square\" style=\"width: 40px; height: 40px; background-image: url('/pixel.gif')\"></div>"
        "<div id=\"inline\" style=\"width: 90px; height: 90px; background-image: url(data:image/gif;base64,R0lGODlhAQABAAAAACw=)\"></div>"
        "<div style=\"height: 3000px\"></div>"))));

    const auto first = runWebCaptureStep(rig.service().scanMediaManifest(rig.view()));
    QVERIFY(first.step().ok());
    const auto byElement = entriesByElement(rig, first.step().value());
    QCOMPARE(QSet<QString>(byElement.keyBegin(), byElement.keyEnd()),
             (QSet<QString>{QStringLiteral("loaded"), QStringLiteral("poster"), QStringLiteral("canvas"),
                            QStringLiteral("square")}));
    QCOMPARE(byElement[QStringLiteral("loaded")].kind, WebCaptureMediaEntry::Kind::image);
    QVERIFY(byElement[QStringLiteral("loaded")].isLoaded);
    QCOMPARE(byElement[QStringLiteral("poster")].kind, WebCaptureMediaEntry::Kind::video);
    QVERIFY(byElement[QStringLiteral("poster")].isLoaded);  // a poster paints at once
    QVERIFY(byElement[QStringLiteral("canvas")].isLoaded);
    QCOMPARE(byElement[QStringLiteral("square")].kind, WebCaptureMediaEntry::Kind::backgroundImage);
    const QRegularExpression idForm(QStringLiteral("^m[0-9]+-[0-9]{1,6}$"));
    for (const auto& entry : first.step().value()) QVERIFY2(idForm.match(entry.id).hasMatch(), qPrintable(entry.id));

    // A second scan further down: the same ids, boxes in document points; a new element gets a
    // fresh id whose counter starts again at 0.
    QVERIFY(runWebCaptureStep(rig.service().scrollTo(500, 1, rig.view(), {})).step().ok());
    rig.value(QStringLiteral("var late = document.createElement('img'); late.id = 'late'; late.src = '/pixel.gif';"
                             " late.width = 10; late.height = 10; document.body.appendChild(late)"));
    const auto second = runWebCaptureStep(rig.service().scanMediaManifest(rig.view()));
    QVERIFY(second.step().ok());
    const auto again = entriesByElement(rig, second.step().value());
    for (const QString& element : byElement.keys()) {
      QCOMPARE(again[element].id, byElement[element].id);
      QCOMPARE(again[element].rect, byElement[element].rect);
    }
    QVERIFY(again[QStringLiteral("late")].id.startsWith(QStringLiteral("m0-")));
    QVERIFY(again[QStringLiteral("late")].rect.top() > 3000);
    // The background probe started by the first scan has loaded by now.
    const auto pending = runWebCaptureStep(rig.service().pendingMediaIDs(
        {byElement[QStringLiteral("square")].id, byElement[QStringLiteral("loaded")].id}, rig.view()));
    QVERIFY(pending.step().ok());
    QTRY_VERIFY_WITH_TIMEOUT(runWebCaptureStep(rig.service().pendingMediaIDs({byElement[QStringLiteral("square")].id},
                                                                             rig.view()))
                                 .step()
                                 .value()
                                 .isEmpty(),
                             5000);

    QVERIFY(runWebCaptureStep(WebCaptureCapturePreparation::evaluateVoid(WebCaptureCapturePreparation::restoreScript(),
                                                                         rig.view()))
                .step()
                .ok());
    QVERIFY(restoredWithoutMarks(rig));
  }

  // Media that never arrive: the wait gives up after about 3 s with their ids, having played a
  // muted video once; an unmuted one is named but left alone.
  void mediaWaitNudgesOnceAndGivesUp() {
    WebCapturePageRig rig;
    rig.fixture.server.route(QStringLiteral("/held.gif"), {200, "image/gif", kMediaPixelGif, {}, 20000});
    rig.fixture.server.route(QStringLiteral("/held.webm"), {200, "video/webm", QByteArray(), {}, 20000});
    QVERIFY(rig.load(QStringLiteral("/held"), WebCaptureFixture::page(QStringLiteral("Held"), QStringLiteral(
        "<canvas id=\"canvas\" width=\"30\" height=\"30\"></canvas><div style=\"height: 2000px\"></div>"))));
    rig.value(QStringLiteral(
        "window.plays = 0; var play = HTMLMediaElement.prototype.play;"
        "HTMLMediaElement.prototype.play = function () { window.plays++; return play.apply(this, arguments); };"
        "var img = new Image(20, 20); img.id = 'img'; img.src = '/held.gif'; document.body.prepend(img);"
        "['muted', 'loud'].forEach(function (id) { var v = document.createElement('video'); v.id = id;"
        " v.muted = id === 'muted'; v.width = 40; v.height = 30; v.src = '/held.webm'; document.body.prepend(v); })"));
    const auto scanned = runWebCaptureStep(rig.service().scanMediaManifest(rig.view()));
    QVERIFY(scanned.step().ok());
    const auto byElement = entriesByElement(rig, scanned.step().value());
    QCOMPARE(byElement.size(), 4);

    LogCapture log;
    const auto waited = runWebCaptureStep(
        rig.service().waitForPendingMedia(scanned.step().value(), rig.view(), true, QStringLiteral("t"), {}));
    QVERIFY(waited.step().ok());
    QVERIFY2(waited.elapsedMs >= 2900 && waited.elapsedMs < 6000, qPrintable(QString::number(waited.elapsedMs)));
    const QSet<QString> held{byElement[QStringLiteral("img")].id, byElement[QStringLiteral("muted")].id,
                             byElement[QStringLiteral("loud")].id};
    QCOMPARE(waited.step().value(), held);
    QCOMPARE(log.count(QStringLiteral("Quillora WebCapture: manifest[t] nudged videos=")), 1);
    QVERIFY(log.hasLine(QStringLiteral("Quillora WebCapture: manifest[t] nudged videos=") +
                        WebCaptureMediaManifest::idListText({byElement[QStringLiteral("muted")].id,
                                                             byElement[QStringLiteral("loud")].id})));
    QVERIFY(log.hasLine(QStringLiteral("Quillora WebCapture: manifest[t] budget exhausted pendingIDs=") +
                        WebCaptureMediaManifest::idListText(held)));
    QVERIFY(rig.value(QStringLiteral("document.getElementById('muted').hasAttribute('data-quillora-video-nudged')")).toBool());
    QVERIFY(!rig.value(QStringLiteral("document.getElementById('loud').hasAttribute('data-quillora-video-nudged')")).toBool());

    // A second wait names the videos again, but the page plays nothing twice.
    QVERIFY(runWebCaptureStep(rig.service().waitForPendingMedia(scanned.step().value(), rig.view(), false,
                                                                QStringLiteral("u"), {}))
                .step()
                .ok());
    QCOMPARE(rig.value(QStringLiteral("window.plays")).toInt(), 1);

    // Canvases only, or nothing: answered at once, without the page.
    QList<WebCaptureMediaEntry> canvases{byElement[QStringLiteral("canvas")]};
    auto none = startWebCaptureStep(rig.service().waitForPendingMedia(canvases, rig.view(), true, QStringLiteral("c"), {}));
    QVERIFY(none.finished() && none.step().ok() && none.step().value().isEmpty());
    auto empty = startWebCaptureStep(rig.service().pendingMediaIDs({}, rig.view()));
    QVERIFY(empty.finished() && empty.step().value().isEmpty());
  }

  void networkGateWaitsForQuiet() {
    WebCapturePageRig rig;
    rig.fixture.server.route(QStringLiteral("/slow"), {200, "text/plain", QByteArray("ok"), {}, 700});
    rig.fixture.server.route(QStringLiteral("/never"), {200, "text/plain", QByteArray("late"), {}, 20000});
    QVERIFY(rig.load(QStringLiteral("/net"), WebCaptureFixture::page(QStringLiteral("Net"), QStringLiteral("<p>net</p>"))));
    const auto gate = [&rig] {
      return runWebCaptureStep(rig.service().waitForNetworkQuiet(rig.view(), true, {}));
    };
    const auto install = [&rig] {
      return runWebCaptureStep(
          WebCaptureCapturePreparation::evaluateVoid(WebCaptureSnapshotService::networkMonitorScript(), rig.view()));
    };

    LogCapture log;
    QVERIFY(gate().step().ok());
    QVERIFY(log.hasLine(QStringLiteral("Quillora WebCapture: net-quiet monitor missing; skipping gate")));

    rig.value(QStringLiteral("window.pageFetch = window.fetch; window.pageSend = XMLHttpRequest.prototype.send"));
    QVERIFY(install().step().ok());
    rig.value(QStringLiteral("var x = new XMLHttpRequest(); x.open('GET', '/slow'); x.send()"));
    QCOMPARE(rig.value(QStringLiteral("window.__quilloraNet.inFlight")).toInt(), 1);
    log.clear();
    const auto quiet = gate();
    QVERIFY(quiet.step().ok());
    QVERIFY2(quiet.elapsedMs >= 1000 && quiet.elapsedMs < 2500, qPrintable(QString::number(quiet.elapsedMs)));
    QStringList reached;
    for (const QString& line : log.lines())
      if (line.startsWith(QStringLiteral("Quillora WebCapture: net-quiet reached idleMs="))) reached << line;
    QCOMPARE(reached.size(), 1);
    QVERIFY(reached.first().section(QLatin1Char('='), 1).toInt() >= 500);

    // A request that never ends: the gate gives up after its 2 s. A second installation keeps
    // the first monitor and its count.
    rig.value(QStringLiteral("window.neverDone = false; fetch('/never').then(function () { window.neverDone = true; })"));
    const double lastActivity = rig.value(QStringLiteral("window.__quilloraNet.lastActivity")).toDouble();
    QVERIFY(install().step().ok());
    QCOMPARE(rig.value(QStringLiteral("window.__quilloraNet.inFlight")).toInt(), 1);
    QCOMPARE(rig.value(QStringLiteral("window.__quilloraNet.lastActivity")).toDouble(), lastActivity);
    log.clear();
    const auto busy = gate();
    QVERIFY(busy.step().ok());
    QVERIFY2(busy.elapsedMs >= 1900 && busy.elapsedMs < 3500, qPrintable(QString::number(busy.elapsedMs)));
    QVERIFY(log.contains(QStringLiteral("Quillora WebCapture: net-quiet budget exhausted inFlight=1 idleMs=")));

    // A refused fetch settles once and its rejection reaches the page unchanged.
    rig.value(QStringLiteral("window.refusal = null; fetch('http://127.0.0.1:1/').catch(function (e) {"
                             " window.refusal = e instanceof TypeError; })"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.value(QStringLiteral("window.refusal")), QVariant(true), 10000);
    QCOMPARE(rig.value(QStringLiteral("window.__quilloraNet.inFlight")).toInt(), 1);

    QVERIFY(runWebCaptureStep(WebCaptureCapturePreparation::evaluateVoid(WebCaptureCapturePreparation::restoreScript(),
                                                                         rig.view()))
                .step()
                .ok());
    QVERIFY(rig.value(QStringLiteral("window.fetch === window.pageFetch && "
                                     "XMLHttpRequest.prototype.send === window.pageSend && !('__quilloraNet' in window)"))
                .toBool());
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureMediaSession)
#include "test_web_capture_media_session.moc"
