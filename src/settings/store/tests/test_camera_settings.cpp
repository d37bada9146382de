#include "platform/testing/test_registry.h"
#include "settings/store/camera_core_settings.h"
#include "store_test_rig.h"

#include "settings/store/recording_presets_store.h"

#include <QtTest>
#include <cmath>
#include <limits>

namespace {

using Slot = CameraCoreOverlayDocumentSlot;

Slot slotWith(double rotation, double size = 0.5, const QString& name = "doc") {
  Slot slot;
  slot.displayName = name;
  slot.sizePercent = size;
  slot.rotationDegrees = rotation;
  slot.normalizedX = 0.4;
  slot.normalizedY = 0.6;
  slot.flipHorizontal = true;
  return slot;
}

}  // namespace

class CameraSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void loupeValuesAreClamped_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<double>("written");
    QTest::addColumn<double>("kept");
    const int zoom = int(SettingId::cameraCoreVideoLoupeZoom), size = int(SettingId::cameraCoreVideoLoupeSizePercent),
              centerX = int(SettingId::cameraCoreVideoLoupeCenterX);
    QTest::newRow("zoom above max") << zoom << 5.0 << 4.0;
    QTest::newRow("zoom below min") << zoom << 1.0 << 1.5;
    QTest::newRow("zoom inside, near max") << zoom << 3.9999999999 << 3.9999999999;
    QTest::newRow("zoom within tolerance above max") << zoom << 4.0000000001 << 4.0000000001;
    QTest::newRow("zoom not a number") << zoom << std::numeric_limits<double>::quiet_NaN() << 1.5;
    QTest::newRow("size above max") << size << 0.9 << 0.45;
    QTest::newRow("centre negative") << centerX << -0.2 << 0.0;
  }

  void loupeValuesAreClamped() {
    QFETCH(int, setting);
    QFETCH(double, written);
    QFETCH(double, kept);
    SettingsFixture rig;
    auto settings = createQuiet(rig);
    const auto id = SettingId(setting);
    settings->setValue(id, written);
    QCOMPARE(settings->value(id).toDouble(), kept);
    QCOMPARE(rig.stored(AppSettings::keyOf(id)).toDouble(), kept);
    QCOMPARE(rig.writtenKeys, QStringList{AppSettings::keyOf(id)});  // one write, the clamped value
    QVERIFY(rig.posted.isEmpty());
  }

  void loupeValuesAreClampedAtLoadWithoutWriting() {
    SettingsFixture rig;
    rig.defaults->set("CameraCoreVideoLoupeZoom", 9.0);
    rig.defaults->set("CameraCoreVideoLoupeCenterY", "middle");  // not a number: the default
    auto settings = createQuiet(rig);
    QCOMPARE(settings->cameraCoreVideoLoupeZoom(), 4.0);
    QCOMPARE(settings->cameraCoreVideoLoupeCenterY(), 0.5);
    QCOMPARE(rig.stored("CameraCoreVideoLoupeZoom").toDouble(), 9.0);
  }

  void overlayDocumentSlotsAreNormalisedOnWrite() {
    SettingsFixture rig;
    auto settings = createQuiet(rig);
    const auto defaults = CameraCoreOverlayDocuments::defaultSlots();

    QVERIFY(CameraCoreSettings::setOverlayDocumentSlots(*settings, {slotWith(720)}));
    auto stored = CameraCoreSettings::overlayDocumentSlots(*settings);
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored[0].rotationDegrees, 0.0);
    QCOMPARE(stored[0].displayName, QStringLiteral("doc"));
    QCOMPARE(stored[1], defaults[1]);
    QCOMPARE(stored[2], defaults[2]);
    QCOMPARE(rig.stored("CameraCoreOverlayDocuments").toByteArray(), settings->cameraCoreOverlayDocuments());

    // Written raw (as an import would), the list is still normalised, with one key write.
    const QList<Slot> five = {slotWith(-90), slotWith(10, 2.0), slotWith(359.9999999995, 0.01), slotWith(1),
                              slotWith(2)};
    rig.clearPosted();
    settings->setCameraCoreOverlayDocuments(*CameraCoreOverlayDocuments::encode(five));
    stored = CameraCoreSettings::overlayDocumentSlots(*settings);
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored[0].rotationDegrees, 270.0);
    QCOMPARE(stored[1].sizePercent, 0.9);
    QCOMPARE(stored[2].rotationDegrees, 0.0);
    QCOMPARE(stored[2].sizePercent, 0.15);
    QCOMPARE(rig.writtenKeys, QStringList{"CameraCoreOverlayDocuments"});

    // A list that cannot be encoded leaves everything as it was.
    rig.clearPosted();
    Slot broken = slotWith(0);
    broken.normalizedX = std::numeric_limits<double>::infinity();
    QVERIFY(!CameraCoreSettings::setOverlayDocumentSlots(*settings, {broken}));
    QVERIFY(rig.writtenKeys.isEmpty());
    QCOMPARE(CameraCoreSettings::overlayDocumentSlots(*settings)[0].rotationDegrees, 270.0);
  }

  void overlayDocumentsLoadFromOlderKeys() {
    SettingsFixture rig;
    rig.defaults->set("CameraCoreOverlayDisplayName", "Notes");
    rig.defaults->set("CameraCoreOverlaySizePercent", 2.0);
    rig.defaults->set("CameraCoreOverlayRotationDegrees", -90.0);
    rig.defaults->set("CameraCoreOverlayFlipHorizontal", true);  // ignored until the flag is set
    auto settings = createQuiet(rig);
    const auto loaded = CameraCoreSettings::overlayDocumentSlots(*settings);
    QCOMPARE(loaded.size(), 3);
    QCOMPARE(loaded[0].displayName, QStringLiteral("Notes"));
    QVERIFY(!loaded[0].bookmarkData);
    QCOMPARE(loaded[0].sizePercent, 0.9);
    QCOMPARE(loaded[0].normalizedX, 0.7);
    QCOMPARE(loaded[0].normalizedY, 0.02);
    QCOMPARE(loaded[0].rotationDegrees, 270.0);
    QCOMPARE(loaded[0].flipHorizontal, false);
    QCOMPARE(loaded[1], CameraCoreOverlayDocuments::defaultSlots()[1]);
    QCOMPARE(rig.stored("CameraCoreOverlayFlipHorizontalDefaultOffApplied"), QVariant(true));
    QCOMPARE(CameraCoreOverlayDocuments::decode(rig.stored("CameraCoreOverlayDocuments").toByteArray()), loaded);

    // Next launch: the stored list wins over the older keys.
    rig.defaults->set("CameraCoreOverlayDisplayName", "Other");
    auto again = createQuiet(rig);
    QCOMPARE(CameraCoreSettings::overlayDocumentSlots(*again), loaded);
  }

  void damagedDocumentListLoadsDefaults() {
    SettingsFixture rig;
    rig.defaults->set("CameraCoreOverlayDocuments", QByteArray("[{\"displayName\": 3}]"));
    auto settings = createQuiet(rig);
    QCOMPARE(CameraCoreSettings::overlayDocumentSlots(*settings), CameraCoreOverlayDocuments::defaultSlots());
  }

  void slotJsonKeepsEveryField() {
    Slot slot = slotWith(45);
    slot.bookmarkData = QByteArray("\x00\x01bookmark", 10);
    const auto decoded = CameraCoreOverlayDocuments::decode(*CameraCoreOverlayDocuments::encode({slot, slotWith(1)}));
    QVERIFY(decoded);
    QCOMPARE(*decoded, (QList<Slot>{slot, slotWith(1)}));
    QVERIFY(!CameraCoreOverlayDocuments::encode({slotWith(1)})->contains("bookmarkData"));
  }

  void enumerationsLoadTheirFallback_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("storedValue");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("filter sepia") << "CameraCoreFilterID" << QVariant("sepia") << "sepia";
    QTest::newRow("filter Sepia") << "CameraCoreFilterID" << QVariant("Sepia") << "none";
    QTest::newRow("filter not text") << "CameraCoreFilterID" << QVariant(3) << "none";
    QTest::newRow("capture multi") << "CameraCoreCaptureMode" << QVariant("multi") << "multi";
    QTest::newRow("capture Multi") << "CameraCoreCaptureMode" << QVariant("Multi") << "single";
    QTest::newRow("size preset Medium") << "CameraSizePreset" << QVariant("Medium") << "medium";
    QTest::newRow("size preset Extra Large") << "CameraSizePreset" << QVariant("Extra Large") << "extra large";
    QTest::newRow("size preset medium") << "CameraSizePreset" << QVariant("medium") << "medium";
  }

  void enumerationsLoadTheirFallback() {
    QFETCH(QString, key);
    QFETCH(QVariant, storedValue);
    QFETCH(QString, loaded);
    SettingsFixture rig;
    rig.defaults->set(key, storedValue);
    auto settings = createQuiet(rig);
    QCOMPARE(settings->value(*AppSettings::settingNamed(key)).toString(), loaded);
    // Written back only where the older spelling is put right.
    if (key == QLatin1String("CameraSizePreset")) QCOMPARE(rig.stored(key).toString(), loaded);

    // A write of unknown text stores the fallback instead.
    settings->setValue(*AppSettings::settingNamed(key), QStringLiteral("bogus"));
    if (key != QLatin1String("CameraSizePreset"))
      QCOMPARE(rig.stored(key).toString(), key == QLatin1String("CameraCoreFilterID") ? "none" : "single");
  }

  // One spelling, the size table's: what is stored is what the overlay sizes itself by.
  void sizePresetIsStoredInTheSizeTablesSpelling() {
    SettingsFixture rig;
    auto settings = createQuiet(rig);
    QCOMPARE(settings->cameraSizePreset(), QStringLiteral("medium"));
    settings->setCameraSizePreset("Large");
    QCOMPARE(settings->cameraSizePreset(), QStringLiteral("large"));
    QCOMPARE(rig.stored("CameraSizePreset").toString(), QStringLiteral("large"));
    QCOMPARE(cameraSize(settings->cameraSizePreset()), QSizeF(480, 270));
    QCOMPARE(rig.posted, QStringList{"CameraSettingsChanged"});
  }

  void settingsThatCannotBeTurnedOff() {
    SettingsFixture rig;
    rig.defaults->set("CameraMirrorEnabled", false);
    rig.defaults->set("CameraCoreOverlayEnabled", false);
    auto settings = createQuiet(rig);
    QVERIFY(settings->cameraMirrorEnabled());
    QCOMPARE(rig.stored("CameraMirrorEnabled"), QVariant(true));
    QCOMPARE(rig.stored("CameraCoreOverlayEnabled"), QVariant(true));
    QCOMPARE(rig.stored("CameraCoreAudioEnabled"), QVariant(true));

    settings->setCameraMirrorEnabled(false);
    settings->setCameraCoreMirrorEnabled(false);
    QVERIFY(!settings->cameraMirrorEnabled());  // until the main queue runs
    QVERIFY(rig.writtenKeys.isEmpty());
    QVERIFY(rig.posted.isEmpty());
    rig.scheduler.runPending();
    QVERIFY(settings->cameraMirrorEnabled());
    QVERIFY(settings->cameraCoreMirrorEnabled());
    QCOMPARE(rig.writtenKeys, (QStringList{"CameraMirrorEnabled", "CameraCoreMirrorEnabled"}));
    QCOMPARE(rig.posted, QStringList{"CameraSettingsChanged"});

    // The overlay switch keeps a false write until the next launch.
    settings->setCameraCoreOverlayEnabled(false);
    rig.scheduler.runPending();
    QCOMPARE(rig.stored("CameraCoreOverlayEnabled"), QVariant(false));
    QVERIFY(createQuiet(rig)->cameraCoreOverlayEnabled());

    // A released store is not written to.
    settings->setCameraCoreAudioEnabled(false);
    settings.reset();
    rig.clearPosted();
    rig.scheduler.runPending();
    QVERIFY(rig.writtenKeys.isEmpty());
  }

  // Software encoding on every machine: H.264 for a user who never chose; a stored choice stays.
  void codecDefaultIsH264AndAStoredChoiceStays() {
    SettingsFixture rig;
    QCOMPARE(createQuiet(rig)->cameraCoreCodec(), QStringLiteral("h264"));
    rig.defaults->set("CameraCoreCodec", "h265");
    QCOMPARE(createQuiet(rig)->cameraCoreCodec(), QStringLiteral("h265"));
  }

  void overlayWritesPostCameraSettingsChanged() {
    SettingsFixture rig;
    auto settings = createQuiet(rig);
    settings->setCameraOpacity(1.7);  // not clamped by the store
    settings->setCameraPiPNormalizedX(0.3);
    settings->setCameraCoreRecoveryGracePeriod(9);
    QCOMPARE(rig.stored("CameraOpacity").toDouble(), 1.7);
    QCOMPARE(rig.stored("CameraCoreRecoveryGracePeriod"), QVariant(qint64(9)));
    QCOMPARE(rig.posted, QStringList{"CameraSettingsChanged"});
  }
};

QUILLORA_TEST_MAIN(CameraSettingsTest)
#include "test_camera_settings.moc"
