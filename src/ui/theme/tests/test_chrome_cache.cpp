#include "platform/testing/test_registry.h"

#include "fixtures/render_probe.h"
#include "ui/theme/theme_chrome_cache.h"
#include "ui/theme/themed_control_bodies.h"
#include "ui/theme/themed_control_styles.h"

#include <QtTest>
#include <functional>

namespace {

using Body = std::function<void(QPainter&, const ThemeContext&)>;

struct NamedBody {
  QString name;
  Body paint;
};

// Every cached body in the states a window shows side by side at one size: a key that left out
// a state or a colour would hand the later ones the earlier one's picture.
QList<NamedBody> bodies() {
  QList<NamedBody> all;
  const QRectF button(4, 4, 120, 40);
  for (bool prominent : {false, true}) {
    for (const QColor& color : {QColor(0x1f, 0x6f, 0xd1), QColor(0xc0, 0x39, 0x2b)}) {
      all.append({QStringLiteral("glassy prominent=%1 %2").arg(prominent).arg(color.name()),
                  [=](QPainter& p, const ThemeContext& ctx) {
                    GlassyButtonArgs args{color, prominent, false, QStringLiteral("Record"), QFont(), QString()};
                    GlassyButtonStyle::paint(p, button, ctx, args, ControlState{});
                  }});
    }
  }
  ControlState hovered;
  hovered.hovered = true;
  all.append({QStringLiteral("glassy hovered"), [=](QPainter& p, const ThemeContext& ctx) {
                GlassyButtonArgs args{ctx.k.accent, false, false, QStringLiteral("Record"), QFont(), QString()};
                GlassyButtonStyle::paint(p, button, ctx, args, hovered);
              }});
  for (auto layout : {SelectableOptionButtonLayout::roundedRect, SelectableOptionButtonLayout::circle}) {
    for (int look = 0; look < 3; ++look) {
      all.append({QStringLiteral("option layout=%1 look=%2").arg(int(layout)).arg(look),
                  [=](QPainter& p, const ThemeContext& ctx) {
                    SelectableOptionButtonArgs args;
                    args.layout = layout;
                    args.isSelected = look > 0;
                    args.showsAccentFill = look == 2;
                    args.accentColor = ctx.k.accent;
                    args.label = QStringLiteral("MP4");
                    SelectableOptionButtonStyle::paint(p, QRectF(4, 4, 100, 44), ctx, args, ControlState{});
                  }});
    }
  }
  for (bool on : {false, true}) {
    for (bool enabled : {true, false}) {
      all.append({QStringLiteral("switch on=%1 enabled=%2").arg(on).arg(enabled),
                  [=](QPainter& p, const ThemeContext& ctx) {
                    const SwitchBody body = ThemedToggleStyleBody::switchBody(ctx);
                    const QSizeF track = switchGeometry(body).track;
                    paintSwitch(p, QRectF(QPointF(10, 10), track), ctx, body, on, on, on, enabled);
                  }});
    }
  }
  for (bool prominent : {false, true}) {
    all.append({QStringLiteral("icon tile prominent=%1").arg(prominent), [=](QPainter& p, const ThemeContext& ctx) {
                  IconButtonArgs args;
                  args.isProminent = prominent;
                  args.accent = ctx.k.accent;
                  QuilloraSelectorIconButtonStyle::paintTile(p, QRectF(4, 4, 40, 40), ctx, args, ControlState{});
                }});
  }
  return all;
}

QImage painted(const Body& body, const ThemeContext& ctx, QPointF at, qreal dpr) {
  QImage image(QSize(140, 60) * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(ctx.d.colors.cardBackground);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(at);
  body(p, ctx);
  return image;
}

int largestChannelDifference(const QImage& a, const QImage& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      most = std::max({most, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                       std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
    }
  }
  return most;
}

}  // namespace

class ChromeCacheTest : public QObject {
  Q_OBJECT

 private slots:
  void cachedChromeLooksAsPaintedDirectly_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("scheme");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"}) {
      for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QTest::addRow("%s-%s", theme, scheme == ColorScheme::dark ? "dark" : "light")
            << QString::fromLatin1(theme) << int(scheme);
      }
    }
  }

  // At whole pixels, between pixels and on a screen of two device pixels per point, each state
  // after the others at the same size: only the rounding of blending a layer may differ. (Not at
  // exactly half a pixel: there direct painting itself may land a blurred shadow on either side.)
  void cachedChromeLooksAsPaintedDirectly() {
    QFETCH(QString, theme);
    QFETCH(int, scheme);
    const ThemeContext ctx = ThemeContext::make(*QuilloraUIThemes::fromRawValue(theme), ColorScheme(scheme));
    struct Placement {
      QPointF at;
      qreal dpr;
    };
    for (const Placement& place : {Placement{{0, 0}, 1}, Placement{{0.25, 0.75}, 1}, Placement{{0, 0}, 2}}) {
      for (const NamedBody& body : bodies()) {
        // Twice: the first paint fills the cache, the second is a copy of it.
        for (int round = 0; round < 2; ++round) {
          QImage want;
          {
            const ThemeChromeCache::Bypass direct;
            want = painted(body.paint, ctx, place.at, place.dpr);
          }
          const QImage got = painted(body.paint, ctx, place.at, place.dpr);
          const int difference = largestChannelDifference(want, got);
          if (difference > 3) {
            const QString name = QStringLiteral("chrome-cache-%1-%2").arg(theme, body.name).replace(QLatin1Char(' '), QLatin1Char('_'));
            paintedImage(name + QStringLiteral("-direct"), want.size(), Qt::transparent, [&](QPainter& p) { p.drawImage(0, 0, want); });
            paintedImage(name + QStringLiteral("-cached"), got.size(), Qt::transparent, [&](QPainter& p) { p.drawImage(0, 0, got); });
          }
          QVERIFY2(difference <= 3, qPrintable(QStringLiteral("%1 at (%2, %3) × %4, round %5: a channel differs by %6")
                                                   .arg(body.name)
                                                   .arg(place.at.x())
                                                   .arg(place.at.y())
                                                   .arg(place.dpr)
                                                   .arg(round)
                                                   .arg(difference)));
        }
      }
    }
  }
};

QUILLORA_TEST_MAIN(ChromeCacheTest)
#include "test_chrome_cache.moc"
