#include "platform/testing/test_registry.h"

#include "fixtures/render_probe.h"
#include "fixtures/theme_test_rig.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/themed_control_styles.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"
#include "ui/theme/views/quillora_share_toolbar_button.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QImage paintTile(const QString& name, const ThemeContext& ctx, const IconButtonArgs& args) {
  return paintedImage(name, {60, 50}, Qt::white, [&](QPainter& p) {
    QuilloraSelectorIconButtonStyle::paintTile(p, QRectF(0, 0, 60, 50), ctx, args, {});
  });
}

}  // namespace

class IconAndShareButtonsTest : public QObject {
  Q_OBJECT

 private slots:
  void classicStrokesWhateverTheTheme() {
    const ThemeContext classic = ThemeContext::make(QuilloraUITheme::classic, ColorScheme::light);
    IconButtonArgs args{false, QColor(0, 122, 255), 6, 40, 30, 16};
    QCOMPARE(QuilloraSelectorIconButtonStyle::tileStrokeWidth(classic, args), 1.25);
    args.isProminent = true;
    QCOMPARE(QuilloraSelectorIconButtonStyle::tileStrokeWidth(classic, args), 1.5);
    QVERIFY(classic.d.borders.controlStrokeWidth != 1.5);
    const ThemeContext flat = ThemeContext::make(QuilloraUITheme::performance, ColorScheme::light);
    QCOMPARE(QuilloraSelectorIconButtonStyle::tileStrokeWidth(flat, args), flat.d.borders.controlStrokeWidth);
    // Drawn: the plain tile's border across its leading edge at x = 10.
    args.isProminent = false;
    const QImage plain = paintTile("icon-classic-plain", classic, args);
    const double width = strokeWidthAlongRow(plain, 25, 6, 13, classic.d.colors.border);
    QVERIFY2(std::abs(width - 1.25) < 0.4, qPrintable(QString::number(width)));
  }

  void essentialTakesItsOwnAccent() {
    const ThemeContext ctx = ThemeContext::make(QuilloraUITheme::essential, ColorScheme::light);
    IconButtonArgs args{true, QColor(0, 160, 0), 6, 40, 30, 16};
    const QImage image = paintTile("icon-essential-prominent", ctx, args);
    QCOMPARE_COLOUR(image.pixelColor(30, 25), over(ctx.d.colors.accent, Qt::white), 3);
    QCOMPARE(QuilloraSelectorIconButtonStyle::iconColor(ctx, args, {}), QColor(Qt::white));
    // Modern, prominent: the accent passed in, as a gradient from the top-leading corner.
    const ThemeContext modern = ThemeContext::make(QuilloraUITheme::modern, ColorScheme::light);
    const QImage m = paintTile("icon-modern-prominent", modern, args);
    QCOMPARE_COLOUR(m.pixelColor(13, 13), args.accent, 8);
  }

  void highContrastIgnoresProminence() {
    const ThemeContext ctx = ThemeContext::make(QuilloraUITheme::highContrast, ColorScheme::dark);
    IconButtonArgs args{false, QColor(0, 160, 0), 6, 40, 30, 16};
    const QImage plain = paintTile("icon-hc-plain", ctx, args);
    args.isProminent = true;
    QCOMPARE(paintTile("icon-hc-prominent", ctx, args), plain);
  }

  void disabledAtRestIsDimmed() {
    ThemeTestRig rig(QStringLiteral("performance"));
    auto* icon = rig.add(new SelectorIconButton(QStringLiteral("no.such.symbol")));
    icon->setTileSize(40, 30);
    icon->setEnabled(false);
    rig.show();
    QCOMPARE(icon->size(), QSize(44, 34));
    const ThemeContext ctx = ThemeEnvironment::context(icon);
    const QImage image = renderedWidget("icon-disabled", icon);
    QCOMPARE_COLOUR(image.pixelColor(22, 17), over(atPercent(ctx.d.colors.cardBackground, 90), ctx.d.colors.windowBackground), 2);
    QCOMPARE(QuilloraSelectorIconButtonStyle::opacity(ControlState{true, false, true, 1}), 0.9);
    QCOMPARE(QuilloraSelectorIconButtonStyle::opacity(ControlState{false, false, true, 0}), 1.0);
  }

  // Disabled, in every theme: the symbol in the theme's disabled text colour, and a prominent
  // button without the accent tile that marks it as the thing to press.
  void aDisabledIconLooksDisabled_data() {
    QTest::addColumn<QString>("theme");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
      QTest::newRow(theme) << QString::fromLatin1(theme);
  }
  void aDisabledIconLooksDisabled() {
    QFETCH(QString, theme);
    ThemeTestRig rig(theme);
    auto* icon = rig.add(new SelectorIconButton(QStringLiteral("chevron.right")));
    icon->setTileSize(36, 32);
    icon->setProminent(true);
    icon->setAccent(QColor(0, 150, 136));
    rig.show();
    const ThemeContext ctx = ThemeEnvironment::context(icon);
    const QImage enabled = renderedWidget(QStringLiteral("icon-%1-enabled").arg(theme), icon);
    icon->setEnabled(false);
    const QImage disabled = renderedWidget(QStringLiteral("icon-%1-disabled").arg(theme), icon);
    const QPoint inTile(6, disabled.height() / 2);
    const QColor tile = disabled.pixelColor(inTile);
    if (ctx.profile() != QuilloraUIThemeChromeProfile::highContrast)  // its tile ignores prominence
      QVERIFY2(ThemePaint::contrastRatio(tile, enabled.pixelColor(inTile)) > 1.1,
               qPrintable(QStringLiteral("disabled %1, enabled %2").arg(tile.name(), enabled.pixelColor(inTile).name())));
    QColor ink = tile;
    for (int y = 8; y < disabled.height() - 8; ++y)
      for (int x = 12; x < disabled.width() - 12; ++x)
        if (ThemePaint::contrastRatio(disabled.pixelColor(x, y), tile) > ThemePaint::contrastRatio(ink, tile))
          ink = disabled.pixelColor(x, y);
    const QColor expected = ThemePaint::composited(ctx.k.textDisabled, tile);
    QVERIFY2(ThemePaint::contrastRatio(ink, expected) < 1.2,
             qPrintable(QStringLiteral("symbol %1, the theme's disabled text %2").arg(ink.name(), expected.name())));
  }

  void shareNeedsAnExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Clip.mov"));
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* none = rig.add(new QuilloraShareToolbarButton);
    auto* clip = rig.add(new QuilloraShareToolbarButton(QUrl::fromLocalFile(path), QStringLiteral("Clip.mov")));
    rig.show();
    QCOMPARE(clip->text(), QString::fromUtf8("Share\u2026"));
    QCOMPARE(none->accessibleName(), QStringLiteral("Share capture"));
    QCOMPARE(clip->accessibleName(), QStringLiteral("Share Clip.mov"));
    QVERIFY(!none->isEnabled());
    QVERIFY(!clip->isEnabled());  // not written yet

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("movie");
    file.close();
    clip->update();
    QTRY_VERIFY(clip->isEnabled());
    QCOMPARE(clip->shareableFileURLs(), QList<QUrl>{QUrl::fromLocalFile(path)});

    QFile::remove(path);
    clip->update();
    QTRY_VERIFY(!clip->isEnabled());
  }

  void pickerOffersTheFileEachPress() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Screenshot 2026-12-16 at 11.00.00.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    ThemeTestRig rig(QStringLiteral("terrace"));
    auto* share = rig.add(new QuilloraShareToolbarButton(QUrl::fromLocalFile(path)));
    rig.show();
    QVERIFY(share->isEnabled());

    for (int press = 0; press < 2; ++press) {
      QTest::mouseClick(share, Qt::LeftButton);
      QVERIFY(share->presentSharePicker());
      QMenu* picker = share->sharePicker();
      QVERIFY(picker && picker->isVisible());
      QStringList titles;
      for (QAction* action : picker->actions()) titles << action->text();
      QCOMPARE(titles.mid(0, 3), QStringList({"Copy", "Copy Path", "Open With Default Application"}));
      QCOMPARE(titles.contains(QString::fromUtf8("Send by Email\u2026")),
               !QuilloraSharePickerPresenter::emailTool().isEmpty());
      picker->actions().first()->trigger();
      picker->close();
      QTRY_VERIFY(!share->presentSharePicker());
    }
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied && copied->hasFormat(QStringLiteral("text/uri-list")));
    QCOMPARE(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});

    // Gone between drawing and pressing: nothing shown, the request still cleared.
    QFile::remove(path);
    share->click();
    QVERIFY(!share->sharePicker());
    QTRY_VERIFY(!share->presentSharePicker());
  }
};

QUILLORA_TEST_MAIN(IconAndShareButtonsTest)
#include "test_icon_and_share_buttons.moc"
