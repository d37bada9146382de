#include "platform/testing/test_registry.h"
#include "settings_window/tabs/pages/views/tab_pages_cards.h"

#include "settings_window/cards/interface_theme_summary.h"
#include "ui/controls/views/settings_text.h"
#include "fixtures/tab_pages_rig.h"
#include "ui/theme/views/themed_buttons.h"

#include <QTest>
#include <cmath>
#include <limits>

// The Interface Theme card: choosing a theme, its note, the settings window summary (line 9 with
// any stored duration) and the picker's arrangements by width.
class InterfaceThemeCardTest : public QObject {
  Q_OBJECT

 private slots:
  void choosingAThemeStoresItOnce() {
    TabPagesRig rig;
    int themeChanges = 0;
    rig.center.addObserver(QStringLiteral("QuilloraUIThemeChanged"), [&](const Notification&) { ++themeChanges; });
    SettingsPopoutInterfaceThemeCard card(*rig.settings);
    QVERIFY(!card.findChild<QWidget*>(QStringLiteral("interfaceThemeNote"))->isVisibleTo(&card));
    card.picker()->button(QStringLiteral("terrace"))->click();
    QCOMPARE(rig.defaults->object(QStringLiteral("QuilloraUITheme")), QVariant(QStringLiteral("terrace")));
    QCOMPARE(themeChanges, 1);
    QTRY_VERIFY(card.picker()->button(QStringLiteral("terrace"))->isSelected());
    auto* note = card.findChild<SettingsText*>(QStringLiteral("interfaceThemeNote"));
    QVERIFY(note->isVisibleTo(&card));
    QVERIFY(note->text().startsWith(QStringLiteral("Terrace uses warm stone surfaces")));
    QCOMPARE(card.picker()->button(QStringLiteral("terrace"))->accessibleName(),
             QStringLiteral("Terrace interface theme"));
    rig.posted.clear();
    card.picker()->button(QStringLiteral("terrace"))->click();  // the selected theme
    QCOMPARE(themeChanges, 1);
    QVERIFY(rig.posted.isEmpty());
  }

  void overlaySummaryWithAnyDuration_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("line");
    QTest::newRow("3.0") << true << 3.0 << "Quit protection overlay: On (3s)";
    QTest::newRow("2.9") << true << 2.9 << "Quit protection overlay: On (2s)";
    QTest::newRow("off") << false << 3.0 << "Quit protection overlay: Off";
    QTest::newRow("nan") << true << std::numeric_limits<double>::quiet_NaN() << "Quit protection overlay: On";
    QTest::newRow("infinity") << true << std::numeric_limits<double>::infinity() << "Quit protection overlay: On";
    QTest::newRow("huge") << true << 1e300 << "Quit protection overlay: On";
  }
  void overlaySummaryWithAnyDuration() {
    QFETCH(bool, enabled);
    QFETCH(double, seconds);
    QFETCH(QString, line);
    TabPagesRig rig;
    rig.settings->setEnableQuitProtectionOverlay(enabled);
    rig.settings->setQuitProtectionOverlayDuration(seconds);
    SettingsPopoutInterfaceThemeCard card(*rig.settings);
    const QStringList lines = card.summaryTexts();
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.at(8), line);
    QCOMPARE(lines.at(0), QStringLiteral("Boolean controls: Switch"));
  }

  void narrowerHostsTakeCompactThenTwoRows() {
    TabPagesRig rig;
    SettingsPopoutInterfaceThemeCard card(*rig.settings);
    card.resize(1400, 600);
    card.show();
    using A = InterfaceThemePickerRow::Arrangement;
    QTRY_COMPARE(card.picker()->arrangement(), A::regular);
    // Narrow enough for the compact row only.
    int compactWidth = 1400;
    while (compactWidth > 200 && card.picker()->arrangement() == A::regular) {
      compactWidth -= 40;
      card.resize(compactWidth, 600);
      QCoreApplication::processEvents();
    }
    QCOMPARE(card.picker()->arrangement(), A::compact);
    card.resize(260, 600);
    QTRY_COMPARE(card.picker()->arrangement(), A::twoRows);
    // Terrace, the fourth theme, opens the second row.
    const auto rowOf = [&card](const char* theme) {
      return card.picker()->button(QString::fromLatin1(theme))->mapTo(&card, QPoint()).y();
    };
    QTRY_VERIFY(rowOf("terrace") > rowOf("folio"));
    QCOMPARE(rowOf("folio"), rowOf("modern"));
  }
};

QUILLORA_TEST_MAIN(InterfaceThemeCardTest)
#include "test_interface_theme_card.moc"
