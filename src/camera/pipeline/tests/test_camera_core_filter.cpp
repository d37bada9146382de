#include "platform/testing/test_registry.h"
#include "camera/pipeline/camera_core_filter.h"
#include "camera/pipeline/camera_core_filter_pipeline.h"

#include <QtTest>
#include <array>
#include <cstring>

namespace {

// A colour chart: six patches side by side (red, green, blue, skin, mid grey, yellow), tall
// enough that a look splits its rows over several workers.
constexpr int kChartPatch = 20;
constexpr int kChartHeight = 300;
const std::array<std::array<uint8_t, 3>, 6> kChartColours{{
    {200, 40, 40}, {40, 180, 60}, {40, 60, 200}, {220, 170, 140}, {128, 128, 128}, {230, 210, 40}}};  // RGB

PixelBuffer colourChart() {
  PixelBuffer chart = PixelBuffer::make(kChartPatch * int(kChartColours.size()), kChartHeight, PixelBuffer::Format::bgra);
  for (int y = 0; y < chart.height(); ++y) {
    uint8_t* row = chart.data() + size_t(y) * chart.bytesPerRow();
    for (int x = 0; x < chart.width(); ++x) {
      const auto& rgb = kChartColours[size_t(x / kChartPatch)];
      row[4 * x] = rgb[2];
      row[4 * x + 1] = rgb[1];
      row[4 * x + 2] = rgb[0];
      row[4 * x + 3] = 255;
    }
  }
  return chart;
}

PixelBuffer uniformGrey(int width, int height, uint8_t level) {
  PixelBuffer frame = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  for (int y = 0; y < height; ++y) std::memset(frame.data() + size_t(y) * frame.bytesPerRow(), level, size_t(width) * 4);
  return frame;
}

CameraCoreImage imageOf(const PixelBuffer& buffer) {
  return {buffer.data(), buffer.width(), buffer.height(), buffer.bytesPerRow()};
}

PixelBuffer copyOf(const PixelBuffer& buffer) {
  PixelBuffer copy = PixelBuffer::make(buffer.width(), buffer.height(), buffer.format());
  for (int y = 0; y < buffer.height(); ++y)
    std::memcpy(copy.data() + size_t(y) * copy.bytesPerRow(), buffer.data() + size_t(y) * buffer.bytesPerRow(),
                size_t(buffer.width()) * 4);
  return copy;
}

bool samePixels(const PixelBuffer& a, const PixelBuffer& b) {
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.data() + size_t(y) * a.bytesPerRow(), b.data() + size_t(y) * b.bytesPerRow(), size_t(a.width()) * 4))
      return false;
  return true;
}

// B, G, R, A of one pixel.
std::array<int, 4> bgraAt(const PixelBuffer& buffer, int x, int y) {
  const uint8_t* p = buffer.data() + size_t(y) * buffer.bytesPerRow() + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

// A step that yields nothing for any picture.
class BrokenImageStage final : public CameraCoreImageStage {
 public:
  bool prepare(const CameraCoreImage&) override { return false; }
  void renderRows(const CameraCoreImage&, int, int) const override { QFAIL("a broken step must not render"); }
};

// The whole picture through one step on this thread, as the reference for the banded workers.
void renderWhole(CameraCoreImageStage& stage, const PixelBuffer& buffer) {
  QVERIFY(stage.prepare(imageOf(buffer)));
  stage.renderRows(imageOf(buffer), 0, buffer.height());
}

}  // namespace

class CameraCoreFilterTest : public QObject {
  Q_OBJECT

 private slots:
  void identifiersNamesAndRegistry() {
    const auto& ids = allCameraCoreFilterIDs();
    QCOMPARE(ids.size(), size_t(9));
    QCOMPARE(ids.front(), CameraCoreFilterID::none);
    QCOMPARE(ids.back(), CameraCoreFilterID::noir);
    QCOMPARE(displayName(CameraCoreFilterID::grayscale), QStringLiteral("Black & White"));
    QCOMPARE(displayName(CameraCoreFilterID::highContrast), QStringLiteral("High Contrast"));
    // Stored values read back exactly; anything else is no look.
    QCOMPARE(caseNamed<CameraCoreFilterID>(QStringLiteral("highContrast")), CameraCoreFilterID::highContrast);
    for (const char* bad : {"HighContrast", "High Contrast", ""})
      QCOMPARE(caseNamed<CameraCoreFilterID>(QString::fromLatin1(bad)), std::nullopt);
    QVERIFY(!CameraCoreFilterRegistry::filter(CameraCoreFilterID::none));
    QCOMPARE(CameraCoreFilterRegistry::allFilters().size(), size_t(8));
    for (CameraCoreFilterID id : ids) {
      if (id == CameraCoreFilterID::none) continue;
      const CameraCoreFilter* look = CameraCoreFilterRegistry::filter(id);
      QVERIFY(look);
      QCOMPARE(look->id(), id);
      QCOMPARE(CameraCoreFilterRegistry::filter(id), look);  // the one shared instance
    }
  }

  void grayscaleAndNoirLeaveNoColour() {
    for (CameraCoreFilterID id : {CameraCoreFilterID::grayscale, CameraCoreFilterID::noir}) {
      const PixelBuffer chart = colourChart();
      CameraCoreFilterRegistry::filter(id)->apply(imageOf(chart));
      for (int patch = 0; patch < int(kChartColours.size()); ++patch) {
        for (int y : {0, kChartHeight / 2, kChartHeight - 1}) {
          const auto p = bgraAt(chart, patch * kChartPatch + 3, y);
          QVERIFY2(p[0] == p[1] && p[1] == p[2], qPrintable(displayName(id)));
          QCOMPARE(p[3], 255);  // alpha untouched
        }
      }
    }
    // Luma order survives: yellow is lighter than blue.
    const PixelBuffer chart = colourChart();
    CameraCoreFilterRegistry::filter(CameraCoreFilterID::grayscale)->apply(imageOf(chart));
    QVERIFY(bgraAt(chart, 5 * kChartPatch, 0)[0] > bgraAt(chart, 2 * kChartPatch, 0)[0] + 80);
  }

  void temperatureLooksShiftRedAgainstBlue() {
    const auto ratio = [](const PixelBuffer& buffer) {
      const auto p = bgraAt(buffer, 4 * kChartPatch, 10);  // the grey patch
      return double(p[2]) / double(p[0]);
    };
    const PixelBuffer warm = colourChart();
    CameraCoreFilterRegistry::filter(CameraCoreFilterID::warm)->apply(imageOf(warm));
    const PixelBuffer cool = colourChart();
    CameraCoreFilterRegistry::filter(CameraCoreFilterID::cool)->apply(imageOf(cool));
    QVERIFY2(ratio(warm) > 1.05, qPrintable(QString::number(ratio(warm))));
    QVERIFY2(ratio(cool) < 0.95, qPrintable(QString::number(ratio(cool))));
    // The green level is what both keep.
    QVERIFY(qAbs(bgraAt(warm, 4 * kChartPatch, 10)[1] - 128) <= 1);
    QVERIFY(qAbs(bgraAt(cool, 4 * kChartPatch, 10)[1] - 128) <= 1);
  }

  void vintageDarkensCornersMoreThanCentre() {
    const PixelBuffer frame = uniformGrey(320, 240, 160);
    CameraCoreFilterRegistry::filter(CameraCoreFilterID::vintage)->apply(imageOf(frame));
    const int centre = bgraAt(frame, 160, 120)[1];
    const int corner = bgraAt(frame, 0, 0)[1];
    QVERIFY2(corner < centre - 20, qPrintable(QStringLiteral("%1 vs %2").arg(corner).arg(centre)));
    QVERIFY(bgraAt(frame, 319, 239)[1] == corner);  // symmetric
  }

  void vividAndHighContrastSpreadColours() {
    const auto spread = [](const PixelBuffer& buffer) {
      const auto p = bgraAt(buffer, 3 * kChartPatch, 0);  // the skin patch
      return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
    };
    const int before = spread(colourChart());
    for (CameraCoreFilterID id : {CameraCoreFilterID::vivid, CameraCoreFilterID::highContrast}) {
      const PixelBuffer chart = colourChart();
      CameraCoreFilterRegistry::filter(id)->apply(imageOf(chart));
      QVERIFY2(spread(chart) > before, qPrintable(displayName(id)));
    }
  }

  void aBrokenStepLeavesTheOthersApplied() {
    // The reference: sepia then vignette, each over the whole picture on this thread.
    CameraCoreVintageFilter reference;
    const PixelBuffer expected = colourChart();
    renderWhole(*reference.sepiaFilter, expected);
    renderWhole(*reference.vignetteFilter, expected);

    CameraCoreVintageFilter broken;
    broken.colorControlsFilter = std::make_unique<BrokenImageStage>();
    PixelBuffer chart = colourChart();
    broken.apply(imageOf(chart));
    QVERIFY(samePixels(chart, expected));

    broken.colorControlsFilter.reset();  // a step that could not be made at all
    chart = colourChart();
    broken.apply(imageOf(chart));
    QVERIFY(samePixels(chart, expected));

    // Nothing left that works: the picture stays as it was.
    broken.sepiaFilter.reset();
    broken.vignetteFilter = std::make_unique<BrokenImageStage>();
    chart = colourChart();
    broken.apply(imageOf(chart));
    QVERIFY(samePixels(chart, colourChart()));
  }

  void pipelineAppliesTheActiveLook() {
    CameraCoreFilterPipeline pipeline;
    const PixelBuffer frame = colourChart();
    const PixelBuffer original = copyOf(frame);
    QCOMPARE(pipeline.processPrimaryFrame(frame, false).data(), frame.data());  // `none`, unmirrored: the very buffer

    pipeline.activeFilter = CameraCoreFilterID::grayscale;
    const PixelBuffer grey = pipeline.processPrimaryFrame(frame, false);
    QVERIFY(grey.data() != frame.data());
    QVERIFY(samePixels(frame, original));  // the camera's buffer is never written
    const auto p = bgraAt(grey, 0, 0);
    QVERIFY(p[0] == p[1] && p[1] == p[2]);

    // Mirrored and filtered: the first column holds the last patch (yellow) in grey.
    const PixelBuffer both = pipeline.processPrimaryFrame(frame, true);
    QCOMPARE(bgraAt(both, 0, 0), bgraAt(grey, frame.width() - 1, 0));
    // Camera 2 never gets the look.
    QCOMPARE(pipeline.processSecondaryFrame(frame, false).data(), frame.data());

    // The loupe as the engine hands it over: every value within its range.
    pipeline.setVideoLoupe(true, 10, 0.9, QPointF(-0.2, 1.3));
    const auto loupe = pipeline.videoLoupeState();
    QCOMPARE(loupe.zoom, 4.0);
    QCOMPARE(loupe.sizePercent, 0.45);
    QCOMPARE(loupe.centerNormalized, QPointF(0, 1));
  }
};

QUILLORA_TEST_MAIN(CameraCoreFilterTest)
#include "test_camera_core_filter.moc"
