#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "settings/store/system_colors.h"
#include "fixtures/pixel_contrast.h"
#include "fixtures/theme_test_rig.h"
#include "ui/theme/informational_card_container_body.h"
#include "ui/theme/qv_semantic_color_palette.h"
#include "ui/theme/themed_surfaces.h"
#include "ui/theme/views/informational_views.h"
#include "ui/theme/views/modern_group_box.h"
#include "platform/testing/test_build_paths.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QtTest>

namespace {

QImage renderWindow(QWidget* window) {
  QCoreApplication::processEvents();
  return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QPointF inWindow(QWidget* widget, QPointF point) { return point + widget->mapTo(widget->window(), QPoint(0, 0)); }

// The desktop palette for a scheme: the platform's own when light, a dark one otherwise.
class DesktopScheme {
 public:
  explicit DesktopScheme(ColorScheme scheme) : m_saved(QApplication::palette()) {
    if (scheme == ColorScheme::light) return;
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
    QApplication::setPalette(dark);
  }
  ~DesktopScheme() { QApplication::setPalette(m_saved); }

 private:
  QPalette m_saved;
};

// Same size, and all but a few pixels within a small difference: font hinting may move an edge.
bool matchesGolden(const QImage& actual, const QString& name, QString* why) {
  QDir().mkpath(QStringLiteral("theme-renders"));
  actual.save(QStringLiteral("theme-renders/") + name);
  const QString path = testBuildPath(THEME_GOLDEN_DIR "/renders") + QLatin1Char('/') + name;
  if (qEnvironmentVariableIsSet("QUILLORA_UPDATE_GOLDENS")) actual.save(path);
  QImage golden(path);
  if (golden.isNull()) {
    *why = QStringLiteral("no golden ") + path;
    return false;
  }
  golden = golden.convertToFormat(QImage::Format_RGB32);
  if (golden.size() != actual.size()) {
    *why = QStringLiteral("size differs");
    return false;
  }
  int differing = 0;
  for (int y = 0; y < golden.height(); ++y)
    for (int x = 0; x < golden.width(); ++x)
      if (colourDistance(golden.pixelColor(x, y), actual.pixelColor(x, y)) > 8) ++differing;
  const int allowed = golden.width() * golden.height() / 200;
  *why = QStringLiteral("%1 pixels differ (%2 allowed)").arg(differing).arg(allowed);
  return differing <= allowed;
}

}  // namespace

class InformationalViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void goldenNoticeRowsAndCards_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("scheme");
    for (const char* theme : {"modern", "classic", "folio", "highContrast"})
      for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
        QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(theme, QuilloraUIThemes::rawValue(scheme))))
            << QString::fromLatin1(theme) << int(scheme);
  }
  void goldenNoticeRowsAndCards() {
    QFETCH(QString, theme);
    QFETCH(int, scheme);
    DesktopScheme desktop{ColorScheme(scheme)};
    ThemeTestRig rig(theme);
    QCOMPARE(rig.root()->colorScheme(), theme == "highContrast" ? ColorScheme::dark : ColorScheme(scheme));
    auto* row = rig.add(new InformationalNoticeRow(
        QStringLiteral("Hot keys work in every application, also while another window has the focus."),
        SystemColors::blue()));
    auto* card = rig.add(new InformationalCardContainer);
    card->setBorderColor(SystemColors::orange());
    card->setCornerRadius(20);
    auto* text = new QLabel(QStringLiteral("Recording method"));
    text->setContentsMargins(16, 16, 16, 16);
    card->contentLayout()->addWidget(text);
    rig.show(QSize(420, 300));
    const QImage image = renderWindow(rig.window.get());
    const QRect rowRect(row->mapTo(rig.window.get(), QPoint(0, 0)), row->size());
    const QRect cardRect(card->mapTo(rig.window.get(), QPoint(0, 0)), card->size());
    const QString base = theme + QLatin1Char('-') + QuilloraUIThemes::rawValue(ColorScheme(scheme));
    QString why;
    QVERIFY2(matchesGolden(image.copy(rowRect), base + QStringLiteral("-notice.png"), &why), qPrintable(why));
    QVERIFY2(matchesGolden(image.copy(cardRect), base + QStringLiteral("-card.png"), &why), qPrintable(why));
  }

  // A notice's words read on its own fill, whatever its accent, in every theme and scheme: 4.5:1,
  // 7:1 under High Contrast.
  void noticeTextReadsOnItsFill_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("scheme");
    for (const char* theme : {"modern", "classic", "folio", "terrace", "performance", "essential", "highContrast"})
      for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
        QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(theme, QuilloraUIThemes::rawValue(scheme))))
            << QString::fromLatin1(theme) << int(scheme);
  }
  void noticeTextReadsOnItsFill() {
    QFETCH(QString, theme);
    QFETCH(int, scheme);
    DesktopScheme desktop{ColorScheme(scheme)};
    ThemeTestRig rig(theme);
    // A page built after its window first showed, and measured (so polished) before it was
    // placed there, as a settings tab opened later is.
    rig.show(QSize(460, 420));
    QCoreApplication::processEvents();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    QList<InformationalNoticeRow*> rows;
    for (const QColor& accent : {SystemColors::red(), QColor(0xFF, 0x3B, 0x30), SystemColors::blue(), SystemColors::orange(),
                                 SystemColors::green()}) {
      rows << new InformationalNoticeRow(QStringLiteral("Click on a hotkey button to customize it."), accent);
      column->addWidget(rows.last());
    }
    page->ensurePolished();
    (void)page->sizeHint();
    rig.add(page);
    const QImage image = renderWindow(rig.window.get());
    const double floor = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    for (InformationalNoticeRow* row : rows) {
      auto* text = row->findChild<QLabel*>();
      const QRect area(text->mapTo(rig.window.get(), QPoint(0, 0)), text->size());
      const double contrast = PixelContrast::strongestContrast(image, area);
      QVERIFY2(contrast >= floor, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                                 .arg(text->palette().color(QPalette::WindowText).name(),
                                                      PixelContrast::dominantColour(image, area).name())
                                                 .arg(contrast, 0, 'f', 2)));
    }
  }

  void squareBadgeCornersScaleWithTheirSize() {
    const auto hc = InformationalCardThemeContext::make(QuilloraUITheme::highContrast, ColorScheme::dark);
    QCOMPARE(hc.iconBadgeCornerRadius(32), 4.0);
    QCOMPARE(hc.iconBadgeCornerRadius(16), 2.0);
    QCOMPARE(hc.iconBadgeCornerRadius(8), 2.0);
    const auto terrace = InformationalCardThemeContext::make(QuilloraUITheme::terrace, ColorScheme::light);
    QCOMPARE(terrace.iconBadgeCornerRadius(32), 6.0);
    QCOMPARE(terrace.iconBadgeCornerRadius(16), 4.0);
    QCOMPARE(InformationalCardThemeContext::make(QuilloraUITheme::folio, ColorScheme::light).iconBadgeCornerRadius(56), 2.0);
    QVERIFY(!InformationalCardThemeContext::make(QuilloraUITheme::essential, ColorScheme::light).iconBadgeCornerRadius(32));
    QVERIFY(!InformationalCardThemeContext::make(QuilloraUITheme::modern, ColorScheme::light).iconBadgeCornerRadius(32));
  }

  // The inner outline of a high-contrast card: radius r − 4, inset 4; square once r ≤ 4.
  void highContrastCardInnerOutline() {
    const QColor subtle = QVSemanticColorPalette::highContrast().borderSubtle;
    for (double radius : {20.0, 3.0}) {
      ThemeTestRig rig(QStringLiteral("highContrast"));
      auto* card = rig.add(new InformationalCardContainer);
      card->setCornerRadius(radius);
      card->setMinimumSize(200, 120);
      rig.show(QSize(300, 220));
      const QImage image = renderWindow(rig.window.get());
      const QRectF c = card->cardRect();
      QCOMPARE_COLOUR(pixelAt(image, inWindow(card, QPointF(c.center().x(), c.top() + 4.5))), subtle, 3);
      const QColor corner = pixelAt(image, inWindow(card, c.topLeft() + QPointF(4.5, 4.5)));
      if (radius == 3.0) QCOMPARE_COLOUR(corner, subtle, 3);
      else QVERIFY(colourDistance(corner, subtle) > 5);
    }
  }

  void modernCardsCastTwoShadowsFlatOnesNone() {
    const auto modern = InformationalCardThemeContext::make(QuilloraUITheme::modern, ColorScheme::light);
    QCOMPARE(InformationalCardContainerModifier::shadowLayers(modern),
             (QList<QuilloraUIThemeShadowLayer>{{0.12, 8, 0, 4, true}, {0.06, 2, 0, 1, false}}));
    for (const char* theme : {"modern", "performance", "essential"}) {
      ThemeTestRig rig(QString::fromLatin1(theme));
      auto* card = rig.add(new InformationalCardContainer);
      card->setBorderColor(SystemColors::blue());
      card->setMinimumSize(200, 100);
      rig.show(QSize(320, 220));
      const QImage image = renderWindow(rig.window.get());
      const QRectF c = card->cardRect();
      const QColor below = pixelAt(image, inWindow(card, QPointF(c.center().x(), c.bottom() + 3)));
      const QColor window = ThemeEnvironment::context(card).d.colors.windowBackground;
      QCOMPARE(colourDistance(below, window) > 2, QByteArray(theme) == "modern");
    }
  }

  void folioBarStaysInsideTheCard() {
    ThemeTestRig rig(QStringLiteral("folio"));
    auto* card = rig.add(new InformationalCardContainer);
    card->setBorderColor(SystemColors::red());
    card->setCornerRadius(4);
    card->setMinimumSize(200, 100);
    rig.show(QSize(320, 220));
    const QImage image = renderWindow(rig.window.get());
    const QRectF c = card->cardRect();
    QCOMPARE_COLOUR(pixelAt(image, inWindow(card, QPointF(c.left() + 2.5, c.center().y()))), SystemColors::red(), 3);
    QVERIFY(colourDistance(pixelAt(image, inWindow(card, QPointF(c.left() + 4.5, c.center().y()))), SystemColors::red()) > 40);
    QVERIFY(colourDistance(pixelAt(image, inWindow(card, QPointF(c.left() + 2.5, c.top() + 0.5))), SystemColors::red()) > 40);
  }

  void hoverGrowsOnlyWhereThemesAnimate() {
    for (QuilloraUITheme theme : QuilloraUIThemes::allCases()) {
      ThemeTestRig rig(QuilloraUIThemes::rawValue(theme));
      auto* card = rig.add(new InformationalCardContainer);
      card->setMinimumSize(200, 100);
      rig.show(QSize(320, 220));
      QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
      QCoreApplication::sendEvent(card, &enter);
      const bool grows = theme == QuilloraUITheme::modern || theme == QuilloraUITheme::classic;
      if (grows) {
        QTRY_COMPARE(card->hoverScale(), 1.01);
      } else {
        QTest::qWait(50);
        QCOMPARE(card->hoverScale(), 1.0);
      }
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(card, &leave);
      QTRY_COMPARE(card->hoverScale(), 1.0);
    }
  }

  void rootsFollowTheDesktopScheme() {
    ThemeTestRig rig(QStringLiteral("folio"));
    QCOMPARE(rig.root()->colorScheme(), ColorScheme::light);
    QCOMPARE(rig.window->palette().color(QPalette::Window), folioPaperColor(ColorScheme::light));
    {
      DesktopScheme dark(ColorScheme::dark);
      QTRY_COMPARE(rig.root()->colorScheme(), ColorScheme::dark);
      QCOMPARE(rig.window->palette().color(QPalette::Window), folioPaperColor(ColorScheme::dark));
    }
    QTRY_COMPARE(rig.root()->colorScheme(), ColorScheme::light);
  }

  void folioPaperHasTwentyFourRules() {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
      QImage image(200, 800, QImage::Format_RGB32);
      QPainter p(&image);
      FolioThemedWindowBackdrop::paint(p, image.rect(), scheme);
      p.end();
      int rules = 0;
      for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(100, y).rgb() != folioPaperColor(scheme).rgb()) {
          QCOMPARE((y - 48) % 29, 0);
          ++rules;
        }
      QCOMPARE(rules, 24);
      const double alpha = scheme == ColorScheme::dark ? 0.22 : 0.35;
      QCOMPARE_COLOUR(image.pixelColor(100, 48), over(atPercent(folioRuleColor(scheme), alpha * 100), folioPaperColor(scheme)), 1);
      // A negative brightness delta darkens paper and rules alike.
      QImage darker(200, 800, QImage::Format_RGB32);
      QPainter q(&darker);
      FolioThemedWindowBackdrop::paint(q, darker.rect(), scheme, -0.05);
      q.end();
      QVERIFY(darker.pixelColor(100, 10).lightness() < image.pixelColor(100, 10).lightness());
      QVERIFY(darker.pixelColor(100, 48).lightness() < image.pixelColor(100, 48).lightness());
    }
    QImage hc(50, 50, QImage::Format_RGB32);
    QPainter p(&hc);
    HighContrastThemedWindowBackdrop::paint(p, hc.rect(), ColorScheme::light);
    p.end();
    QCOMPARE(hc.pixelColor(25, 25), QColor("#0B0D0F"));
  }

  void groupBoxPlacesTheThemesSurfaces() {
    for (const char* theme : {"folio", "highContrast"}) {
      ThemeTestRig rig(QString::fromLatin1(theme));
      auto* box = rig.add(new ModernGroupBox(QStringLiteral("Capture"), QStringLiteral("camera.fill"), Qt::blue, nullptr));
      box->setMinimumSize(200, 140);
      rig.show(QSize(300, 240));
      const ThemeContext ctx = ThemeEnvironment::context(box);
      QCOMPARE(box->cornerRadius(), ctx.d.spacing.cardRadius);
      const QImage image = renderWindow(rig.window.get());
      const QRectF card = box->cardRect();
      QCOMPARE_COLOUR(pixelAt(image, inWindow(box, QPointF(card.center().x(), card.bottom() - 10))),
                      ctx.d.colors.cardBackground, 2);
      if (QByteArray(theme) == "highContrast")
        QCOMPARE_COLOUR(pixelAt(image, inWindow(box, QPointF(card.center().x(), card.top() + 4.5))),
                        QVSemanticColorPalette::highContrast().borderSubtle, 3);
    }
  }

  void unknownStoredThemeIsModernInEveryRoot() {
    ThemeTestRig rig(QStringLiteral("neon"));
    QWidget second;
    ThemedRoot::install(&second, *rig.settings);
    QCOMPARE(rig.root()->theme(), QuilloraUITheme::modern);
    QCOMPARE(ThemedRoot::of(&second)->theme(), QuilloraUITheme::modern);
    QWidget unrooted;
    QCOMPARE(ThemeEnvironment::theme(&unrooted), QuilloraUITheme::modern);
  }

  // A symbol the icon theme lacks: the badge is still drawn, the symbol left out, logged once.
  void missingSymbolDrawsBadgeAlone() {
    LogCapture log;
    ThemeTestRig rig(QStringLiteral("highContrast"));
    const QString name = QStringLiteral("Application shell II");
    auto* first = rig.add(new InformationalNoticeIcon(name, SystemColors::orange()));
    auto* second = rig.add(new InformationalNoticeIcon(name, SystemColors::orange()));
    rig.show(QSize(200, 200));
    const QImage image = renderWindow(rig.window.get());
    renderWindow(rig.window.get());
    QCOMPARE(first->size(), QSize(32, 32));
    QCOMPARE_COLOUR(pixelAt(image, inWindow(first, QPointF(16, 16))), SystemColors::orange(), 3);
    QCOMPARE_COLOUR(pixelAt(image, inWindow(second, QPointF(16, 16))), SystemColors::orange(), 3);
    QCOMPARE(log.count(name), 1);
  }
};

QUILLORA_TEST_MAIN(InformationalViewsTest)
#include "test_informational_views.moc"
