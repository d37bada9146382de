// Reading the media manifest's replies and choosing a viewport's entries, without a page.

#include "platform/testing/test_registry.h"

#include "web/capture/fullpage/web_capture_media_manifest.h"
#include "web/capture/web_capture_snapshot_service.h"

#include <QTest>
#include <QVariantList>
#include <QVariantMap>

namespace {

QVariantMap manifestItem(const QVariant& id, const QVariant& kind, const QVariant& y, const QVariant& height,
                         const QVariant& isLoaded) {
  return {{QStringLiteral("id"), id},         {QStringLiteral("kind"), kind},
          {QStringLiteral("x"), 5},           {QStringLiteral("y"), y},
          {QStringLiteral("width"), 10},      {QStringLiteral("height"), height},
          {QStringLiteral("isLoaded"), isLoaded}};
}

WebCaptureMediaEntry manifestEntry(const QString& id, double top, double bottom) {
  return {id, WebCaptureMediaEntry::Kind::image, QRectF(0, top, 10, bottom - top), true};
}

}  // namespace

class TestWebCaptureMediaManifest : public QObject {
  Q_OBJECT
 private slots:
  void repliesAreReadLeniently() {
    QVariantMap textX = manifestItem(QStringLiteral("m2-1"), QStringLiteral("canvas"), 0, 1, 0);
    textX.insert(QStringLiteral("x"), QStringLiteral("12"));
    const QVariantList reply{
        manifestItem(QStringLiteral("m0-1"), QStringLiteral("img"), 100, 50, true),
        manifestItem(QString(), QStringLiteral("bg-image"), 2.5, 40, 1),
        manifestItem(QStringLiteral("m1-1"), QStringLiteral("picture"), 0, 1, true),  // unknown kind
        manifestItem(7, QStringLiteral("img"), 0, 1, true),                           // id not a text
        QStringLiteral("not an object"),
        textX,
        manifestItem(QStringLiteral("m3-1"), QStringLiteral("video"), QVariant(), 30, QStringLiteral("yes")),
    };
    const auto parsed = WebCaptureMediaManifest::parseManifest(reply);
    QVERIFY(parsed.ok());
    const QList<WebCaptureMediaEntry> entries = parsed.value();
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0], (WebCaptureMediaEntry{QStringLiteral("m0-1"), WebCaptureMediaEntry::Kind::image,
                                               QRectF(5, 100, 10, 50), true}));
    QCOMPARE(entries[1].id, QString());
    QCOMPARE(entries[1].kind, WebCaptureMediaEntry::Kind::backgroundImage);
    QVERIFY(entries[1].isLoaded);
    QCOMPARE(entries[2].rect.x(), 0.0);  // a numeric text is no number
    QCOMPARE(entries[3].rect.y(), 0.0);
    QVERIFY(!entries[3].isLoaded);  // only true or a non-zero number count as loaded
    QCOMPARE(WebCaptureSnapshotService::unloadedMediaCount(entries), 2);

    for (const QVariant& bad : {QVariant(), QVariant(QVariantMap()), QVariant(3)}) {
      const auto failed = WebCaptureMediaManifest::parseManifest(bad);
      QVERIFY(failed.isError());
      QCOMPARE(failed.error().description(),
               QStringLiteral("Could not read page dimensions: media manifest scan returned unexpected payload"));
    }
    QCOMPARE(WebCaptureMediaManifest::parsePendingIDs(QVariantList{QStringLiteral("b"), QStringLiteral("a")}),
             (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    QVERIFY(WebCaptureMediaManifest::parsePendingIDs(QVariant()).isEmpty());
    QVERIFY(WebCaptureMediaManifest::parsePendingIDs(QStringLiteral("a")).isEmpty());
    QCOMPARE(WebCaptureMediaManifest::idListText({QStringLiteral("m2-9"), QStringLiteral("m10-1")}),
             QStringLiteral("[\"m10-1\", \"m2-9\"]"));
  }

  // The band (800, 1600) is open at both ends.
  void entriesOfAViewportBand() {
    const QList<WebCaptureMediaEntry> entries{manifestEntry(QStringLiteral("below"), 1600, 1700),
                                              manifestEntry(QStringLiteral("straddles"), 700, 801),
                                              manifestEntry(QStringLiteral("above"), 700, 800),
                                              manifestEntry(QStringLiteral("inside"), 900, 1000),
                                              manifestEntry(QStringLiteral("around"), 0, 5000)};
    QStringList kept;
    for (const auto& entry : WebCaptureSnapshotService::mediaEntries(entries, 800, 1600)) kept << entry.id;
    QCOMPARE(kept, (QStringList{QStringLiteral("straddles"), QStringLiteral("inside"), QStringLiteral("around")}));
  }

  void scriptsCarryTheirIDsAsJSON() {
    const QString pending = WebCaptureMediaManifest::pendingIDsScript({QStringLiteral("m0-1"), QStringLiteral("a\"b")});
    QVERIFY(pending.startsWith(QStringLiteral("(function(){ var ids = [\"m0-1\",\"a\\\"b\"]; ")));
    QVERIFY(pending.endsWith(QStringLiteral(" return ids.filter(function(id){ return !quilloraIsMediaLoaded(id); }); })()")));
    QVERIFY(WebCaptureMediaManifest::manifestScript().contains(QStringLiteral("\n  var minBgSize = 40")));
    QVERIFY(WebCaptureMediaManifest::nudgeScript({QStringLiteral("m1-2")})
                .startsWith(QStringLiteral("(function() {\n  var ids = [\"m1-2\"]")));
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureMediaManifest)
#include "test_web_capture_media_manifest.moc"
