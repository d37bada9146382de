#include "platform/testing/test_registry.h"
#include "settings_window/cardwindows/settings_card_window_frames.h"

#include "platform/foundation/user_defaults.h"

#include <QTest>
#include <memory>

namespace {
const QList<QRectF> kCardFrameScreens{QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)};
const QString kRecentKey = QStringLiteral("QuilloraSettingsCardWindowFrame.recentCaptures");
const QString kRecentLegacyKey = QStringLiteral("QuilloraSettingsCardWindowFrame.recentWebCaptures");
}  // namespace

class SettingsCardWindowFramesTest : public QObject {
  Q_OBJECT
 private slots:
  void keysEmbedTheRawValue() {
    QCOMPARE(SettingsCardWindowFrames::frameKey(SettingsPopoutCardID::fileFormat),
             QStringLiteral("QuilloraSettingsCardWindowFrame.fileFormat"));
    QCOMPARE(SettingsCardWindowFrames::legacyFrameKey(SettingsPopoutCardID::webCaptureSettings),
             std::optional<QString>("QuilloraSettingsCardWindowFrame.webCaptureSaveLocation"));
    QCOMPARE(SettingsCardWindowFrames::legacyFrameKey(SettingsPopoutCardID::engineAndQuality), std::nullopt);
  }

  void savedFrameComesBackOnlyWhenUsable() {
    auto defaults = UserDefaults::makeScratch();
    const auto card = SettingsPopoutCardID::engineAndQuality;
    SettingsCardWindowFrames::save(*defaults, card, QRectF(2000, 100, 700, 600));
    QCOMPARE(SettingsCardWindowFrames::restore(*defaults, card, kCardFrameScreens), QRectF(2000, 100, 700, 600));
    // Below the card's minimum of 560 × 400.
    SettingsCardWindowFrames::save(*defaults, card, QRectF(100, 100, 559, 520));
    QCOMPARE(SettingsCardWindowFrames::restore(*defaults, card, kCardFrameScreens), std::nullopt);
    defaults->set(SettingsCardWindowFrames::frameKey(card), QStringLiteral("garbage"));
    QCOMPARE(SettingsCardWindowFrames::restore(*defaults, card, kCardFrameScreens), std::nullopt);
  }

  void legacyFrameMovesToTheNewKeyOnce() {
    auto defaults = UserDefaults::makeScratch();
    const QString legacy = QStringLiteral("{{300, 200}, {640, 580}}");
    defaults->set(kRecentLegacyKey, legacy);
    QCOMPARE(SettingsCardWindowFrames::restore(*defaults, SettingsPopoutCardID::recentCaptures, kCardFrameScreens),
             QRectF(300, 200, 640, 580));
    QCOMPARE(defaults->stringValue(kRecentKey), std::optional<QString>(legacy));
    QCOMPARE(defaults->stringValue(kRecentLegacyKey), std::nullopt);
  }

  void unusableLegacyFrameStaysWhereItIs() {
    auto defaults = UserDefaults::makeScratch();
    const QString offScreen = QStringLiteral("{{5000, 200}, {640, 580}}");
    defaults->set(kRecentLegacyKey, offScreen);
    QCOMPARE(SettingsCardWindowFrames::restore(*defaults, SettingsPopoutCardID::recentCaptures, kCardFrameScreens),
             std::nullopt);
    QCOMPARE(defaults->stringValue(kRecentLegacyKey), std::optional<QString>(offScreen));
    QCOMPARE(defaults->stringValue(kRecentKey), std::nullopt);
  }
};

QUILLORA_TEST_MAIN(SettingsCardWindowFramesTest)
#include "test_settings_card_window_frames.moc"
