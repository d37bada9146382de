#include "platform/testing/test_registry.h"

#include "fixtures/render_probe.h"
#include "fixtures/theme_test_rig.h"
#include "ui/theme/group_box_card_style.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/settings_card_host.h"

#include <QLabel>
#include <QtTest>

namespace {

// The card windows as the header sees them: which cards may pop out, and what was asked.
class CardWindowsDouble final : public SettingsCardWindows {
 public:
  QSet<QString> eligible;
  QStringList shown, parked;
  void closeUndockedCardWindow(const QString&) override {}
  void closePoppedOutCardWindow(const QString&) override {}
  void showCard(const QString& cardID) override { shown << cardID; }
  void parkCard(const QString& cardID) override { parked << cardID; }
  bool isPopOutEligible(const QString& cardID, const AppSettings&) const override { return eligible.contains(cardID); }
};

ModernGroupBox* addCard(ThemeTestRig& rig) {
  auto* content = new QLabel(QStringLiteral("Content"));
  auto* box = rig.add(new ModernGroupBox(QStringLiteral("Capture"), QStringLiteral("camera.fill"), QColor(0, 122, 255),
                                         content));
  return box;
}

}  // namespace

class ModernGroupBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { SettingsCardWindows::install(&m_windows); }
  void cleanup() {
    SettingsCardWindows::install(nullptr);
    m_windows = {};
  }

  void layoutByChromeProfile_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QMargins>("header");
    QTest::addColumn<bool>("divider");
    QTest::addColumn<int>("dividerInset");
    QTest::newRow("modern") << "modern" << QMargins(20, 20, 20, 16) << false << 0;
    QTest::newRow("classic") << "classic" << QMargins(20, 20, 20, 16) << false << 0;
    QTest::newRow("flat") << "performance" << QMargins(20, 20, 20, 16) << false << 0;
    QTest::newRow("essential") << "essential" << QMargins(20, 20, 20, 16) << false << 0;
    QTest::newRow("high contrast") << "highContrast" << QMargins(20, 20, 20, 16) << false << 0;
    QTest::newRow("folio") << "folio" << QMargins(24, 24, 24, 14) << true << 24;
    QTest::newRow("terrace") << "terrace" << QMargins(20, 12, 20, 12) << true << 16;
  }
  void layoutByChromeProfile() {
    QFETCH(QString, theme);
    QFETCH(QMargins, header);
    QFETCH(bool, divider);
    QFETCH(int, dividerInset);
    ThemeTestRig rig(theme);
    ModernGroupBox* box = addCard(rig);
    rig.show(QSize(480, 320));
    const ThemeContext ctx = ThemeEnvironment::context(box);
    const QImage image = renderedWidget("group-box-" + theme, box);
    const QRectF card = box->cardRect();
    const QRect row = box->headerRow()->geometry().translated(box->headerRow()->parentWidget()->pos());
    QCOMPARE(row.left() - card.left(), double(header.left()));
    QCOMPARE(card.right() - row.right() - 1, double(header.right()));
    QCOMPARE(row.top() - card.top(), double(header.top()));
    QCOMPARE(box->divider()->isVisible(), divider);
    if (divider) {
      const QRect rule = box->divider()->geometry();
      QCOMPARE(rule.height(), 1);
      QCOMPARE(rule.top() - row.bottom() - 1, header.bottom());
      QCOMPARE(rule.left() - card.left(), double(dividerInset));
      QCOMPARE_COLOUR(image.pixelColor(rule.center()), GroupBoxCardStyle::dividerColor(ctx), 2);
    } else {
      const QRect content = box->content()->geometry();
      QCOMPARE(content.top() - row.bottom() - 1, header.bottom() + 16);
    }
    // The radius is the light scheme's; in this light session the definition's own.
    QCOMPARE(box->cornerRadius(), QuilloraUIThemes::definition(ctx.theme, ColorScheme::light).spacing.cardRadius);
    if (theme == "terrace") {
      QVERIFY(box->headerRow()->parentWidget()->height() >= 40);
      // The header band: window colour down to 40 points, the card's own below.
      QCOMPARE_COLOUR(image.pixelColor(int(card.center().x()), int(card.top()) + 39), ctx.d.colors.windowBackground, 2);
      QCOMPARE_COLOUR(image.pixelColor(int(card.right()) - 6, int(card.top()) + 41), ctx.d.colors.cardBackground, 2);
    }
  }

  void darkSchemeKeepsTheLightRadius() {
    for (QuilloraUITheme theme : QuilloraUIThemes::allCases())
      QCOMPARE(GroupBoxCardStyle::cornerRadius(theme),
               QuilloraUIThemes::definition(theme, ColorScheme::light).spacing.cardRadius);
  }

  void shadowsOnlyWhereTheThemeHasThem() {
    for (const char* theme : {"performance", "essential", "modern"}) {
      ThemeTestRig rig(QString::fromLatin1(theme));
      ModernGroupBox* box = addCard(rig);
      rig.show(QSize(480, 320));
      const ThemeContext ctx = ThemeEnvironment::context(box);
      const QImage image = renderedWidget(QStringLiteral("group-box-shadow-") + theme, box);
      const QRectF card = box->cardRect();
      if (ctx.d.shadows.layers.isEmpty()) {
        QCOMPARE(card, QRectF(box->rect()));
      } else {
        QVERIFY(card.bottom() < box->height() - 4);
        const QColor below = image.pixelColor(int(card.center().x()), int(card.bottom()) + 3);
        QVERIFY2(below.lightness() < ctx.d.colors.windowBackground.lightness() - 3, qPrintable(below.name()));
      }
    }
  }

  void switchingThemeRelaysOutTheCard() {
    ThemeTestRig rig(QStringLiteral("modern"));
    ModernGroupBox* box = addCard(rig);
    rig.show(QSize(480, 320));
    QVERIFY(!box->divider()->isVisible());
    rig.setTheme(QStringLiteral("folio"));
    QVERIFY(box->divider()->isVisible());
    QCOMPARE(box->headerRow()->geometry().left(), 24);
  }

  void popOutFromTheFullSettingsWindow() {
    ThemeTestRig rig(QStringLiteral("modern"));
    m_windows.eligible = {QStringLiteral("capture")};
    ModernGroupBox* box = addCard(rig);
    box->setPopoutCardID(QStringLiteral("capture"));
    box->setInfoPopoverText(QStringLiteral("Explains capture."));
    rig.show(QSize(480, 320));
    GroupBoxIconBadge* badge = box->headerRow()->leadingControl();
    QCOMPARE(badge->objectName(), QStringLiteral("SettingsCardHeaderPopoutButton"));
    QCOMPARE(badge->accessibleName(), QStringLiteral("Open Capture in separate window"));
    QCOMPARE(badge->toolTip(), QStringLiteral("Open in separate window"));
    QCOMPARE(badge->accessibleDescription(), QStringLiteral("Opens this settings section in its own window."));
    QVERIFY(!box->headerRow()->parkButton()->isVisible());
    QTest::mouseClick(badge, Qt::LeftButton);
    QCOMPARE(m_windows.shown, QStringList{QStringLiteral("capture")});
    QVERIFY(!box->headerRow()->showInfoPopover());
  }

  void informationPopoverWhenNotEligible() {
    ThemeTestRig rig(QStringLiteral("terrace"));
    ModernGroupBox* box = addCard(rig);
    box->setPopoutCardID(QStringLiteral("capture"));  // not eligible
    const QString text = QStringLiteral("Screenshots and recordings are saved to the output folder. ").repeated(6);
    box->setInfoPopoverText(text);
    rig.show(QSize(480, 320));
    ModernGroupBoxHeaderRow* row = box->headerRow();
    GroupBoxIconBadge* badge = row->leadingControl();
    QVERIFY(badge->objectName().isEmpty());
    QCOMPARE(badge->toolTip(), QStringLiteral("About this section"));
    QCOMPARE(badge->accessibleName(), QStringLiteral("About this section"));
    QTest::mouseClick(badge, Qt::LeftButton);
    QVERIFY(row->showInfoPopover());
    QVERIFY(m_windows.shown.isEmpty());
    ModernGroupBoxInfoPopover* popover = row->infoPopover();
    QVERIFY(popover && popover->isVisible());
    QVERIFY(popover->width() <= 300);
    // Wrapped onto several lines, all of it shown.
    QVERIFY(popover->height() > 4 * QFontMetrics(themedFont(QFont(), 11, QFont::Normal)).height());
    renderedWidget("group-box-popover-terrace", popover->content());
    popover->close();
    QVERIFY(!row->showInfoPopover());
  }

  void plainBadgeWithoutTextOrAction() {
    ThemeTestRig rig(QStringLiteral("classic"));
    ModernGroupBox* box = addCard(rig);
    box->setSubtitle(QString(""));
    rig.show(QSize(480, 320));
    QVERIFY(box->headerRow()->leadingControl()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!box->headerRow()->subtitleLabel()->isVisible());
  }

  void parkFromTheDockedSlice_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ownCard");
    QTest::addColumn<bool>("parks");
    QTest::newRow("docked, own card") << int(SettingsCardPopoutHostMode::sliceDocked) << true << true;
    QTest::newRow("docked, the slice's card") << int(SettingsCardPopoutHostMode::sliceDocked) << false << true;
    QTest::newRow("undocked") << int(SettingsCardPopoutHostMode::sliceUndocked) << true << false;
    QTest::newRow("parked panel") << int(SettingsCardPopoutHostMode::undockedCompanion) << true << false;
  }
  void parkFromTheDockedSlice() {
    QFETCH(int, mode);
    QFETCH(bool, ownCard);
    QFETCH(bool, parks);
    ThemeTestRig rig(QStringLiteral("essential"));
    m_windows.eligible = {QStringLiteral("capture")};  // never asked for parking
    SettingsCardHost::setHostMode(rig.window.get(), SettingsCardPopoutHostMode(mode));
    SettingsCardHost::setHostedCardID(rig.window.get(), QStringLiteral("capture"));
    ModernGroupBox* box = addCard(rig);
    if (ownCard) box->setPopoutCardID(QStringLiteral("recording"));
    rig.show(QSize(480, 320));
    ModernGroupBoxHeaderRow* row = box->headerRow();
    QVERIFY(row->leadingControl()->objectName().isEmpty());
    QCOMPARE(row->parkButton()->isVisible(), parks);
    if (!parks) return;
    GroupBoxParkButton* park = row->parkButton();
    QCOMPARE(park->objectName(), QStringLiteral("SettingsCardHeaderSliceUndockButton"));
    QCOMPARE(park->accessibleName(), QStringLiteral("Park Capture on the display"));
    QCOMPARE(park->toolTip(), QStringLiteral("Park this card on the display"));
    QTest::mouseClick(park, Qt::LeftButton, {}, QPoint(16, 16));
    QCOMPARE(m_windows.parked, QStringList{ownCard ? QStringLiteral("recording") : QStringLiteral("capture")});
  }

 private:
  CardWindowsDouble m_windows;
};

QUILLORA_TEST_MAIN(ModernGroupBoxTest)
#include "test_modern_group_box.moc"
