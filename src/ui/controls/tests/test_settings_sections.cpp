#include "platform/testing/test_registry.h"

#include "platform/testing/test_scheduler.h"
#include "settings/store/system_colors.h"
#include "settings/store/app_behavior_sections.h"
#include "ui/controls/views/collapsible_professional_section.h"
#include "ui/controls/views/compact_info_panel.h"
#include "ui/controls/views/quit_protection_overlay_settings_section.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/settings_window_menu_rows.h"
#include "ui/theme/tests/fixtures/theme_test_rig.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_buttons.h"

#include <QLabel>
#include <QtTest>

namespace {

CollapsibleProfessionalSection* addNotificationsSection(ThemeTestRig& rig, const QString& id, int* builds = nullptr) {
  return rig.add(new CollapsibleProfessionalSection(
      id, appBehaviorSectionExpandedKey(id), QStringLiteral("Tools"), QStringLiteral("wrench"), Qt::blue,
      [builds] {
        if (builds) ++*builds;
        return new QLabel(QStringLiteral("content"));
      },
      *rig.defaults, rig.center));
}

}  // namespace

class SettingsSectionsTest : public QObject {
  Q_OBJECT

 private slots:
  // A tap expands (content built, chevron down) and stores true under the section's key; a settings
  // change with false stored collapses it without animation; sections of one id follow together.
  void collapsibleSectionRemembersAndFollows() {
    ThemeTestRig rig(QStringLiteral("modern"));
    int builds = 0;
    const QString id = QStringLiteral("quilloraTools");
    auto* first = addNotificationsSection(rig, id, &builds);
    auto* twin = addNotificationsSection(rig, id);
    rig.show(QSize(400, 400));
    QVERIFY(!first->isExpanded());
    QVERIFY(!first->content());
    QCOMPARE(builds, 0);
    QCOMPARE(first->chevron()->symbolName(), QStringLiteral("chevron.right"));

    QTest::mouseClick(first->headerButton(), Qt::LeftButton);
    QVERIFY(first->isExpanded());
    QCOMPARE(builds, 1);
    QVERIFY(first->content());
    QCOMPARE(first->chevron()->symbolName(), QStringLiteral("chevron.down"));
    QCOMPARE(rig.defaults->object(QStringLiteral("NotificationsTab.section.quilloraTools.expanded")), QVariant(true));
    QVERIFY(!twin->isExpanded());  // follows at the next settings change
    rig.center.post(QStringLiteral("AppSettingsChanged"));
    QVERIFY(twin->isExpanded());

    rig.defaults->set(appBehaviorSectionExpandedKey(id), false);
    rig.center.post(QStringLiteral("AppSettingsChanged"));
    QVERIFY(!first->isExpanded());
    QVERIFY(!twin->isExpanded());
    QVERIFY(!first->content());  // unanimated: gone at once
    // A new section starts from what is stored.
    rig.defaults->set(appBehaviorSectionExpandedKey(id), true);
    auto* late = addNotificationsSection(rig, id);
    QVERIFY(late->isExpanded());
  }

  void collapsibleHeaderSymbolByTheme_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("kind");
    QTest::newRow("essential") << "essential" << int(CollapsibleSectionHeaderSymbol::Kind::plain);
    QTest::newRow("performance") << "performance" << int(CollapsibleSectionHeaderSymbol::Kind::coloured);
    QTest::newRow("folio") << "folio" << int(CollapsibleSectionHeaderSymbol::Kind::folioSquare);
    QTest::newRow("terrace") << "terrace" << int(CollapsibleSectionHeaderSymbol::Kind::terraceSquare);
    QTest::newRow("modern") << "modern" << int(CollapsibleSectionHeaderSymbol::Kind::gradientCircle);
  }
  void collapsibleHeaderSymbolByTheme() {
    QFETCH(QString, theme);
    QFETCH(int, kind);
    ThemeTestRig rig(theme);
    auto* section = addNotificationsSection(rig, QStringLiteral("archiver7Zip"));
    rig.show();
    auto* symbol = section->findChild<CollapsibleSectionHeaderSymbol*>();
    QVERIFY(symbol);
    QCOMPARE(int(symbol->kind()), kind);
    QCOMPARE(symbol->sizeHint(), kind == int(CollapsibleSectionHeaderSymbol::Kind::plain) ? QSize(28, 28) : QSize(32, 32));
  }

  // Classic panels are tinted with their accent (hairline at 0.28 in light); others take the
  // primary colour for the hairline. The panel takes the whole offered width.
  void compactInfoPanelTint() {
    for (const char* theme : {"classic", "modern"}) {
      ThemeTestRig rig(QString::fromLatin1(theme));
      auto* panel = rig.add(new CompactInfoPanel(QStringLiteral("Output"), QString(), SystemColors::red(),
                                                 new QLabel(QStringLiteral("x"))));
      rig.show(QSize(500, 200));
      QCoreApplication::processEvents();
      QCOMPARE(panel->width(), 500 - 40);
      const bool classic = QLatin1String(theme) == QLatin1String("classic");
      QCOMPARE(panel->isClassic(), classic);
      const ColorScheme scheme = ThemeEnvironment::colorScheme(panel);
      const QImage image = panel->grab().toImage();
      const QRectF line = panel->hairlineRect();
      const QPoint probe(int(line.center().x()), int(line.top()));
      const QPoint above(probe.x(), probe.y() - 3);
      QColor tint = classic ? SystemColors::red() : ThemeSystemColors::primary(scheme);
      tint.setAlphaF(classic ? (scheme == ColorScheme::dark ? 0.22f : 0.28f) : (scheme == ColorScheme::dark ? 0.11f : 0.14f));
      QCOMPARE_COLOUR(image.pixelColor(probe), over(tint, image.pixelColor(above)), 3);
    }
  }

  // Hover opens, leaving closes 0.3 s later unless the pointer reached the popover; a click pins,
  // a second click unpins; a click elsewhere clears every flag.
  void helpButtonHoverAndPin() {
    ThemeTestRig rig(QStringLiteral("modern"));
    TestScheduler scheduler;
    auto* help = rig.add(new SettingsWindowMenuSectionHelpButton(QStringLiteral("Boolean controls"), QStringLiteral("How Off/On settings draw."),
                                                                 QColor(0x99, 0x66, 0x33), scheduler));
    rig.show();
    QCOMPARE(help->accessibleName(), QStringLiteral("About Boolean controls"));
    QCOMPARE(help->iconColor(), SystemColors::orange());  // a brown accent
    help->setButtonHovered(true);
    QVERIFY(help->isPopoverPresented());
    QVERIFY(help->popover()->isVisible());
    help->setButtonHovered(false);
    scheduler.advance(200);
    help->setPopoverHovered(true);
    scheduler.advance(200);
    QVERIFY(help->isPopoverPresented());
    help->setPopoverHovered(false);
    scheduler.advance(299);
    QVERIFY(help->isPopoverPresented());
    scheduler.advance(1);
    QVERIFY(!help->isPopoverPresented());
    QVERIFY(!help->popover()->isVisible());

    help->click();  // from the keyboard: pinned, shown
    QVERIFY(help->isPinnedByClick());
    QVERIFY(help->isPopoverPresented());
    scheduler.advance(1000);
    QVERIFY(help->isPopoverPresented());
    help->click();  // unpinned, the pointer is not over it: closed at once
    QVERIFY(!help->isPinnedByClick());
    QVERIFY(!help->isPopoverPresented());

    help->click();
    help->popoverDismissed();  // a click elsewhere
    QVERIFY(!help->isPinnedByClick());
    QVERIFY(!help->isPopoverPresented());
    help->setButtonHovered(true);
    help->setButtonHovered(false);
    scheduler.advance(300);
    QVERIFY(!help->isPopoverPresented());
  }

  // Off and On write through the binding, also when already selected; disabled, the row is drawn at
  // 0.55 and ignores clicks; an empty blurb shows none.
  void offOnRowButtons() {
    ThemeTestRig rig(QStringLiteral("modern"));
    bool value = false;
    int writes = 0;
    auto* row = rig.add(new SettingsWindowMenuOffOnRow(QStringLiteral("Show tips"), QString(),
                                                       BoolBinding{[&] { return value; }, [&](bool v) {
                                                                     value = v;
                                                                     ++writes;
                                                                   }},
                                                       Qt::blue));
    rig.show();
    QVERIFY(row->blurbText()->isHidden());
    QVERIFY(row->offButton()->isSelected());
    QCOMPARE(row->onButton()->accessibleName(), QStringLiteral("Show tips, On"));
    QTest::mouseClick(row->onButton(), Qt::LeftButton);
    QVERIFY(value);
    QVERIFY(row->onButton()->isSelected());
    QTest::mouseClick(row->onButton(), Qt::LeftButton);
    QCOMPARE(writes, 2);
    row->setRowEnabled(false);
    QCOMPARE(row->drawnOpacity(), 0.55);
    QTest::mouseClick(row->offButton(), Qt::LeftButton);
    QVERIFY(value);
    QCOMPARE(writes, 2);
  }

  // The duration shows only while the overlay is on; "5s" for the default, at most "10s".
  void quitProtectionOverlaySection() {
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* section = rig.add(new QuitProtectionOverlaySettingsSection(*rig.settings, Qt::blue));
    rig.show(QSize(500, 400));
    QVERIFY(section->durationControl()->isVisible());
    QCOMPARE(section->durationValueText()->text(), QStringLiteral("5s"));
    QTest::mouseClick(section->overlayRow()->offButton(), Qt::LeftButton);
    QVERIFY(!rig.settings->enableQuitProtectionOverlay());
    QVERIFY(!section->durationControl()->isVisible());
    rig.settings->setQuitProtectionOverlayDuration(10);
    rig.settings->setEnableQuitProtectionOverlay(true);
    QVERIFY(section->durationControl()->isVisible());
    QCOMPARE(section->durationValueText()->text(), QStringLiteral("10s"));
    rig.settings->setQuitProtectionOverlayDuration(7.9);
    QCOMPARE(section->durationValueText()->text(), QStringLiteral("7s"));
  }
};

QUILLORA_TEST_MAIN(SettingsSectionsTest)
#include "test_settings_sections.moc"
