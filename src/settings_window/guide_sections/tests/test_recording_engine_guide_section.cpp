// The engine guide above the Recording tab's cards: the three engines in their order and words,
// the card of the selected engine marked, and the expanded state kept in the settings.
#include "platform/testing/test_registry.h"
#include "settings_window/guide_sections/recording_engine_guide_section.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QImage>
#include <memory>

namespace {

struct GuideRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<RecordingEngineGuideSection> section;
  explicit GuideRig(const QVariantMap& stored = {}) {
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) defaults->set(it.key(), it.value());
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    section = std::make_unique<RecordingEngineGuideSection>(*settings);
    section->resize(900, 400);
    section->show();
    QCoreApplication::processEvents();
  }
  QStringList activeCards() const {
    QStringList ids;
    for (auto* card : section->cards())
      if (card->isActive() && !card->badge()->isHidden()) ids << card->info().id;
    return ids;
  }
};

}  // namespace

class RecordingEngineGuideSectionTest : public QObject {
  Q_OBJECT
 private slots:
  void theThreeEnginesInTheirOrderAndWords() {
    GuideRig rig;
    QStringList names;
    for (auto* card : rig.section->cards()) names << card->info().name;
    QCOMPARE(names, (QStringList{"MobilityCore", "CameraCore", "AppCore"}));
    const auto cards = rig.section->cards();
    QCOMPARE(cards.at(0)->bulletTexts().value(1), QStringLiteral("Multiple windows (up to 10 files) and regions (up to 5 files)"));
    QCOMPARE(cards.at(1)->bulletTexts(), (QStringList{"Dedicated camera engine, isolated from screen recording",
                                                      "USB camera support", "Runs standalone"}));
    QCOMPARE(cards.at(2)->info().tagline, QStringLiteral("Screen + app audio capture"));
    // No third-party routing product is named.
    for (const QString& bullet : cards.at(2)->bulletTexts()) QVERIFY(!bullet.contains(QStringLiteral("BlackHole")));
  }

  void theSelectedEngineAloneIsActive_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("active");
    QTest::newRow("MobilityCore") << "sc" << QStringList{"sc"};
    QTest::newRow("AppCore") << "appcore" << QStringList{"appcore"};
    QTest::newRow("CameraCore") << "cameracore" << QStringList{"cameracore"};
    QTest::newRow("unknown value") << "quantum" << QStringList{};
  }
  void theSelectedEngineAloneIsActive() {
    QFETCH(QString, engine);
    QFETCH(QStringList, active);
    GuideRig rig({{"RecordingEngine", engine}});
    QCOMPARE(rig.activeCards(), active);
  }

  void anEngineChangeMovesTheBadge() {
    GuideRig rig({{"RecordingEngine", "sc"}});
    rig.settings->setRecordingEngine(QStringLiteral("appcore"));
    QTRY_COMPARE(rig.activeCards(), QStringList{"appcore"});
  }

  void theHeaderTogglesAndTheStateIsKept() {
    GuideRig rig;
    // A fresh installation starts expanded.
    QVERIFY(rig.section->isExpanded());
    QVERIFY(rig.section->engineRow()->isVisible());
    QCOMPARE(rig.section->headerButton()->toolTip(), QStringLiteral("Hide engine guide"));
    QTest::mouseClick(rig.section->headerButton(), Qt::LeftButton);
    QVERIFY(!rig.settings->recordingEngineGuideExpanded());
    QVERIFY(!rig.section->engineRow()->isVisible());
    QCOMPARE(rig.section->headerButton()->toolTip(), QStringLiteral("Show engine guide"));
    QCOMPARE(rig.section->headerButton()->accessibleDescription(), QStringLiteral("Collapsed"));
    QCOMPARE(rig.defaults->boolValue(QStringLiteral("RecordingEngineGuideExpanded")), std::optional<bool>(false));

    // The next launch (a new section over the same domain) stays collapsed.
    AppSettings relaunched(*rig.defaults, rig.center, rig.scheduler);
    RecordingEngineGuideSection again(relaunched);
    QVERIFY(!again.isExpanded());
    QVERIFY(again.engineRow()->isHidden());
  }

  // The selected engine's "Active" badge, read from pixels on its own tint in every theme: 4.5:1,
  // 7:1 under High Contrast.
  void theActiveBadgeReadsInEveryTheme_data() {
    QTest::addColumn<int>("theme");
    const QList<QPair<const char*, QuilloraUITheme>> themes{
        {"modern", QuilloraUITheme::modern},           {"classic", QuilloraUITheme::classic},
        {"folio", QuilloraUITheme::folio},             {"performance", QuilloraUITheme::performance},
        {"essential", QuilloraUITheme::essential},     {"terrace", QuilloraUITheme::terrace},
        {"highContrast", QuilloraUITheme::highContrast}};
    QTest::addColumn<QString>("engine");
    for (const auto& [name, theme] : themes)
      for (const char* engine : {"sc", "cameracore", "appcore"})
        QTest::addRow("%s, %s", name, engine) << int(theme) << QString::fromLatin1(engine);
  }
  void theActiveBadgeReadsInEveryTheme() {
    QFETCH(int, theme);
    QFETCH(QString, engine);
    GuideRig rig({{"RecordingEngine", engine}});
    ThemedRoot* root = ThemedRoot::install(rig.section.get(), *rig.settings);
    root->applyUITheme(QuilloraUITheme(theme));
    QCoreApplication::processEvents();
    QLabel* badge = nullptr;
    for (auto* card : rig.section->cards())
      if (card->info().id == engine) badge = card->badge();
    QVERIFY(badge && badge->isVisible());
    const QImage image = rig.section->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double dpr = image.devicePixelRatio();
    const QRect box(badge->mapTo(rig.section.get(), QPoint(0, 0)), badge->size());
    const QRect pixels = QRectF(box.x() * dpr, box.y() * dpr, box.width() * dpr, box.height() * dpr).toAlignedRect();
    const QColor ground = PixelContrast::dominantColour(image, pixels.adjusted(3, 3, -3, -3));
    const double contrast = PixelContrast::strongestContrast(image, pixels.adjusted(3, 3, -3, -3), ground);
    const double needed = QuilloraUITheme(theme) == QuilloraUITheme::highContrast ? 7.0 : 4.5;
    QVERIFY2(contrast >= needed, qPrintable(QStringLiteral("%1:1 on %2, needs %3:1").arg(contrast).arg(ground.name()).arg(needed)));
  }
};

QUILLORA_TEST_MAIN(RecordingEngineGuideSectionTest)
#include "test_recording_engine_guide_section.moc"
