#include "platform/testing/test_registry.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/informational_card_items.h"
#include "ui/controls/views/informational_cards.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/tests/fixtures/theme_test_rig.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/theme_system_colors.h"

#include <QDir>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QtTest>

Q_DECLARE_METATYPE(SectionView::RichItem)

namespace {

using Rich = SectionView::RichItem;

RecordingMethodCardContent methodWithNote(std::optional<QString> note) {
  RecordingMethodCardContent c{QStringLiteral("Window"), QStringLiteral("One file"), QStringLiteral("macwindow"),
                               SystemColors::purple(), QStringLiteral("Optimal"), QStringLiteral("Medium"),
                               {}, {}, {}, std::move(note)};
  return c;
}

FormatCardContent formatWithFooter(std::optional<QString> footer) {
  return {QStringLiteral("PNG"), QStringLiteral("Lossless"), QStringLiteral("doc"), SystemColors::blue(),
          QStringLiteral("~2.5 MB"), QStringLiteral("Perfect"), {}, {}, {}, std::move(footer)};
}

AdvancedQualityCardContent qualityPreset(const QString& name) {
  AdvancedQualityCardContent c;
  c.preset = name;
  c.borderColor = SystemColors::purple();
  c.qualityScore = 100;
  c.cpuUsage = QStringLiteral("High");
  return c;
}

QColor solid(const QBrush& brush) { return brush.color(); }

// One card of each kind, with every optional line, the way the guides fill them.
QWidget* everyCard() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  AdvancedQualityCardContent ultra = qualityPreset(QStringLiteral("Ultra"));
  ultra.subtitle = QStringLiteral("Best quality");
  ultra.resolution = QStringLiteral("3840x2160");
  ultra.bestFor = {QStringLiteral("Final cuts")};
  column->addWidget(new AdvancedQualityCard(ultra));
  RecordingMethodCardContent method = methodWithNote(QStringLiteral("Needs AppCore"));
  method.bestFor = {QStringLiteral("Tutorials|display|One window")};
  column->addWidget(new RecordingMethodCard(method));
  FormatCardContent format = formatWithFooter(QStringLiteral("Always PNG."));
  format.bestFor = {QStringLiteral("Screenshots")};
  column->addWidget(new FormatCard(format));
  return page;
}

// The page as a window shows it: placed before the window first showed, or (`late`) built after
// that and measured (so polished) before it was placed there, as a guide opened later is.
QImage shownPage(ThemeTestRig& rig, QWidget* page, const QString& name, bool late) {
  if (!late) rig.add(page);
  rig.show(QSize(520, 1500));
  QCoreApplication::processEvents();
  if (late) {
    page->ensurePolished();
    (void)page->sizeHint();
    rig.add(page);
  }
  QTest::qWait(50);
  const QImage image = rig.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QDir().mkpath(QStringLiteral("theme-renders"));
  image.save(QStringLiteral("theme-renders/cards-%1.png").arg(name));
  return image;
}

// How many pixels of the two pictures differ by more than a rounding's worth.
int differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (colourDistance(a.pixelColor(x, y), b.pixelColor(x, y)) > 6) ++count;
  return count;
}

}  // namespace

// The items and cards the informational guides are made of: how section entries are read, the
// colours the quality card picks, the 4K test, what the figures draw, and the optional lines.
class InformationalCardsTest : public QObject {
  Q_OBJECT

 private slots:
  void sectionEntriesAreRead_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<Rich>("expected");
    QTest::newRow("text, symbol, description") << "a|b|c" << Rich{"a", QString("b"), QString("c")};
    QTest::newRow("empty description") << "a|b|" << Rich{"a|b|", std::nullopt, std::nullopt};
    QTest::newRow("empty symbol") << "a||c" << Rich{"a||c", std::nullopt, std::nullopt};
    QTest::newRow("further bars stay in the description") << "a|b|c|d" << Rich{"a", QString("b"), QString("c|d")};
    QTest::newRow("empty text") << "|b|c" << Rich{"", QString("b"), QString("c")};
    QTest::newRow("no bar") << "plain line" << Rich{"plain line", std::nullopt, std::nullopt};
    QTest::newRow("one bar") << "a|b" << Rich{"a|b", std::nullopt, std::nullopt};
    QTest::newRow("nothing trimmed") << " a | b | c " << Rich{" a ", QString(" b "), QString(" c ")};
  }
  void sectionEntriesAreRead() {
    QFETCH(QString, entry);
    QFETCH(Rich, expected);
    const QList<Rich> parsed = SectionView::richItems({entry});
    QCOMPARE(parsed.size(), 1);
    QCOMPARE(parsed.first(), expected);

    // Drawn: the section view's rows follow the parse; the professional view shows the entry whole.
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* rich = rig.add(new SectionView(QStringLiteral("Best For"), {entry}, Qt::blue));
    auto* plain = rig.add(new ProfessionalSectionView(QStringLiteral("Best For"), {entry}, Qt::blue));
    QCOMPARE(rich->rows().first().text, expected.text);
    QCOMPARE(rich->rows().first().icon, expected.icon);
    QCOMPARE(plain->rows().first().text, entry);
    QVERIFY(!plain->rows().first().icon);
  }

  void sectionTitlesAndLines() {
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* rich = rig.add(new SectionView(QStringLiteral("Use Cases"), {}, Qt::blue));
    auto* plain = rig.add(new ProfessionalSectionView(QStringLiteral("Best For"), {}, Qt::blue));
    QCOMPARE(rich->titleRun().text, QStringLiteral("USE CASES"));
    QCOMPARE(plain->titleRun().text, QStringLiteral("Best For"));
    // An empty list is the title alone.
    QCOMPARE(rich->heightForWidth(300), qCeil(QFontMetricsF(rich->titleRun().font).height()));

    // A long line is cut after its second line; a short one takes one.
    const QString longLine = QString("word ").repeated(80).trimmed();
    const QStringList lines = rich->wrappedLines(longLine, 200);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    QCOMPARE(rich->wrappedLines(QStringLiteral("Short"), 200), QStringList{QStringLiteral("Short")});
  }

  void qualityScoreAndCpuColours_data() {
    QTest::addColumn<int>("score");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("100") << 100 << SystemColors::green();
    QTest::newRow("90") << 90 << SystemColors::green();
    QTest::newRow("89") << 89 << SystemColors::orange();
    QTest::newRow("80") << 80 << SystemColors::orange();
    QTest::newRow("79") << 79 << SystemColors::red();
    QTest::newRow("101") << 101 << SystemColors::red();
    QTest::newRow("-5") << -5 << SystemColors::red();
  }
  void qualityScoreAndCpuColours() {
    QFETCH(int, score);
    QFETCH(QColor, expected);
    QCOMPARE(AdvancedQualityCard::qualityScoreColor(score), colorblindAdjustedColor(expected));
  }

  void cpuColoursAreExact() {
    QCOMPARE(AdvancedQualityCard::cpuUsageColor("High"), colorblindAdjustedColor(SystemColors::red()));
    QCOMPARE(AdvancedQualityCard::cpuUsageColor("Medium"), colorblindAdjustedColor(SystemColors::orange()));
    QCOMPARE(AdvancedQualityCard::cpuUsageColor("Low"), colorblindAdjustedColor(SystemColors::green()));
    QCOMPARE(AdvancedQualityCard::cpuUsageColor("high"), colorblindAdjustedColor(SystemColors::green()));
    // Under a colour-vision mode the colours are the mapped ones.
    ThemeTestRig rig(QStringLiteral("modern"));
    rig.settings->setBlueYellowColorblindModeEnabled(true);
    QCOMPARE(AdvancedQualityCard::qualityScoreColor(85),
             colorblindAdjustedColor(SystemColors::orange(), currentColorVisionSettings()));
  }

  void fourKTest_data() {
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("fourK");
    QTest::newRow("2560x1440 at 1") << QSizeF(2560, 1440) << 1.0 << false;
    QTest::newRow("1920x1080 at 2") << QSizeF(1920, 1080) << 2.0 << true;
    QTest::newRow("3840x2160 at 1") << QSizeF(3840, 2160) << 1.0 << true;
    QTest::newRow("1728x1117 at 2") << QSizeF(1728, 1117) << 2.0 << false;
    QTest::newRow("1920x1080 at 1.5 doubles") << QSizeF(1920, 1080) << 1.5 << true;
  }
  void fourKTest() {
    QFETCH(QSizeF, size);
    QFETCH(double, ratio);
    QFETCH(bool, fourK);
    QCOMPARE(AdvancedQualityCard::isFourKDisplayConnected({{size, ratio}}), fourK);
    // Any 4K screen among several is enough; none at all is not 4K.
    QCOMPARE(AdvancedQualityCard::isFourKDisplayConnected({{QSizeF(800, 600), 1}, {size, ratio}}), fourK);
    QVERIFY(!AdvancedQualityCard::isFourKDisplayConnected({}));
  }

  // The notice follows the screens the card sees; only "Ultra" ever has one.
  void fourKNoticeOnlyForUltra() {
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* ultra = rig.add(new AdvancedQualityCard(qualityPreset(QStringLiteral("Ultra"))));
    auto* high = rig.add(new AdvancedQualityCard(qualityPreset(QStringLiteral("High"))));
    rig.show(QSize(500, 1400));
    QCOMPARE(ultra->isFourKNoticeShown(), !AdvancedQualityCard::isFourKDisplayConnected());
    QVERIFY(!high->isFourKNoticeShown());
    QCOMPARE(AdvancedQualityCard::fourKNoticeText(),
             QStringLiteral("Ultra quality (4K) is available when a 4K monitor is connected."));
  }

  void scoreValueLine() {
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* score = rig.add(new QualityPerformanceMetric(QStringLiteral("QUALITY SCORE"), QStringLiteral("92"), Qt::green, true));
    auto* plain = rig.add(new QualityPerformanceMetric(QStringLiteral("CPU USAGE"), QStringLiteral("High"), Qt::red, false));
    const QList<InformationalTextRun> runs = score->valueRuns();
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs[0].text, QStringLiteral("92"));
    QCOMPARE(runs[0].font.pixelSize(), 14);
    QCOMPARE(runs[1].text, QStringLiteral("/100"));
    QCOMPARE(runs[1].font.pixelSize(), 10);
    // The secondary grey over the tile it sits on, made to read there.
    const QColor suffix = solid(runs[1].brush);
    QCOMPARE(suffix.alpha(), 255);
    QVERIFY(ThemePaint::contrastRatio(suffix, rig.window->palette().window().color()) >= 4.5);
    QCOMPARE(plain->valueRuns().size(), 1);
    QCOMPARE(plain->valueRuns().first().font.pixelSize(), 12);
  }

  // The essential icon mode turns every value secondary except the icon item's, which keeps its
  // tint's hue; outside it the plain themes draw the tint, darkened until it reads on the card.
  void essentialModeValues() {
    const QColor tint = SystemColors::teal();
    for (const QString& theme : {QStringLiteral("essential"), QStringLiteral("classic")}) {
      ThemeTestRig rig(theme);
      const bool essential = theme == QLatin1String("essential");
      QList<InformationalFigureItem*> items{
          rig.add(new StatItem("Performance", "Good", tint)), rig.add(new TechnicalSpecItem("BITRATE", "~8 Mbps", tint)),
          rig.add(new QualityPerformanceMetric("STORAGE", "High", tint, false))};
      auto* enhanced = rig.add(new EnhancedStatItemWithIcon("File Size", "~2.5 MB", "doc", tint));
      const QColor secondary = ThemeSystemColors::secondary(ThemeEnvironment::colorScheme(enhanced));
      const auto tintReadable = [&tint](const QColor& value) {
        return qAbs(value.hsvHue() - tint.hsvHue()) <= 6 && ThemePaint::contrastRatio(value, Qt::white) >= 4.5;
      };
      for (InformationalFigureItem* item : items) {
        const QColor value = solid(item->valueRuns().first().brush);
        QVERIFY2(essential ? value == secondary : tintReadable(value), qPrintable(value.name()));
      }
      QVERIFY2(tintReadable(solid(enhanced->valueRuns().first().brush)), qPrintable(solid(enhanced->valueRuns().first().brush).name()));
      QCOMPARE(enhanced->labelRun().text, QStringLiteral("FILE SIZE"));
      auto* section = rig.add(new SectionView("Features", {"x|display|y", "plain"}, tint));
      QCOMPARE(section->markerColor(section->rows().first()), essential ? secondary : tint);
      QCOMPARE(section->textColor(), ThemeSystemColors::primary(ThemeEnvironment::colorScheme(section)));
    }
  }

  // A value too wide for its column is lowered to its minimum scale, then cut.
  void longValuesShrinkThenCut() {
    QFont font;
    font.setPixelSize(16);
    const InformationalTextRun run{QStringLiteral("A very long value that cannot fit"), font, QBrush()};
    const InformationalTextRun fitted = InformationalFigureItem::fitted(run, 80, 0.9);
    QCOMPARE(fitted.font.pixelSize(), 14);
    QVERIFY(fitted.text.endsWith(QChar(0x2026)));
    QVERIFY(QFontMetricsF(fitted.font).horizontalAdvance(fitted.text) <= 80);
    // Unlimited values are left alone; short ones keep their size.
    QCOMPARE(InformationalFigureItem::fitted(run, 80, std::nullopt).text, run.text);
    QCOMPARE(InformationalFigureItem::fitted({QStringLiteral("Ok"), font, QBrush()}, 80, 0.9).font.pixelSize(), 16);
  }

  // A card on show through a theme switch looks as one built under the new theme does: nothing of
  // it keeps the old theme's colours or measures.
  void cardsFollowAThemeSwitch_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    const QStringList themes{"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"};
    for (qsizetype i = 0; i < themes.size(); ++i) {
      const QString from = themes.at((i + 1) % themes.size());
      QTest::newRow(qPrintable(from + QStringLiteral("-to-") + themes.at(i))) << from << themes.at(i);
    }
  }
  void cardsFollowAThemeSwitch() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    ThemeTestRig natural(to);
    const QImage expected = shownPage(natural, everyCard(), to, false);
    ThemeTestRig late(to);
    const int lateDiffering = differingPixels(shownPage(late, everyCard(), to + QStringLiteral("-late"), true), expected);
    QVERIFY2(lateDiffering == 0,
             qPrintable(QStringLiteral("built late: %1 pixels differ from the cards the window showed from the start").arg(lateDiffering)));
    ThemeTestRig switched(from);
    shownPage(switched, everyCard(), from, true);
    switched.setTheme(to);
    QTest::qWait(50);
    const QImage after = switched.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    after.save(QStringLiteral("theme-renders/cards-%1-to-%2.png").arg(from, to));
    const int differing = differingPixels(after, expected);
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("switched from %1: %2 pixels differ from the cards built under %3")
                                            .arg(from)
                                            .arg(differing)
                                            .arg(to)));
  }

  void optionalLinesAndHover() {
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* none = rig.add(new RecordingMethodCard(methodWithNote(std::nullopt)));
    auto* empty = rig.add(new RecordingMethodCard(methodWithNote(QString())));
    auto* noted = rig.add(new RecordingMethodCard(methodWithNote(QStringLiteral("Needs AppCore"))));
    QVERIFY(!none->header()->showsNote());
    QVERIFY(!empty->header()->showsNote());
    QVERIFY(noted->header()->showsNote());
    QVERIFY(noted->header()->sizeHint().height() > none->header()->sizeHint().height());

    QVERIFY(!rig.add(new FormatCard(formatWithFooter(std::nullopt)))->footer());
    QVERIFY(!rig.add(new FormatCard(formatWithFooter(QString())))->footer());
    auto* footed = rig.add(new FormatCard(formatWithFooter(QStringLiteral("Always PNG."))));
    QVERIFY(footed->footer());
    QCOMPARE(footed->footer()->text(), QStringLiteral("Always PNG."));

    rig.show(QSize(500, 1600));
    QVERIFY(!none->isHovered());
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(none, &enter);
    QVERIFY(none->isHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(none, &leave);
    QVERIFY(!none->isHovered());
  }
};

QUILLORA_TEST_MAIN(InformationalCardsTest)
#include "test_informational_cards.moc"
