#include "camera/pipeline/camera_core_image_stage.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

uint8_t toByte(double value01) { return uint8_t(std::lround(std::clamp(value01, 0.0, 1.0) * 255.0)); }

using StageMatrix = CameraCoreColorMatrixStage::Matrix;

StageMatrix mixWithIdentity(const StageMatrix& effect, double amount) {
  StageMatrix mixed{};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      mixed[row][column] = amount * effect[row][column] + (1.0 - amount) * (row == column ? 1.0 : 0.0);
  return mixed;
}

StageMatrix lumaRows(std::array<double, 3> scale) {
  using namespace CameraCoreImageStages;
  StageMatrix matrix{};
  for (int row = 0; row < 3; ++row) matrix[row] = {kLumaRed * scale[row], kLumaGreen * scale[row], kLumaBlue * scale[row]};
  return matrix;
}

}  // namespace

// ---- colour matrix ------------------------------------------------------------------------------

CameraCoreColorMatrixStage::Matrix CameraCoreColorMatrixStage::identityMatrix() {
  return Matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

CameraCoreColorMatrixStage::ToneCurve CameraCoreColorMatrixStage::identityCurve() {
  ToneCurve curve{};
  for (auto& channel : curve)
    for (int value = 0; value < 256; ++value) channel[value] = uint8_t(value);
  return curve;
}

CameraCoreColorMatrixStage::CameraCoreColorMatrixStage(const Matrix& matrix, const ToneCurve& curve)
    : m_identityMatrix(matrix == identityMatrix()), m_curve(curve) {
  for (int out = 0; out < 3; ++out)
    for (int in = 0; in < 3; ++in)
      for (int value = 0; value < 256; ++value)
        m_contribution[out][in][value] = int32_t(std::lround(matrix[out][in] * value * (1 << kFractionBits)));
}

void CameraCoreColorMatrixStage::renderRows(const CameraCoreImage& image, int firstRow, int endRow) const {
  constexpr int32_t kMax = 255 << kFractionBits;
  constexpr int32_t kHalf = 1 << (kFractionBits - 1);
  const auto& red = m_curve[0];
  const auto& green = m_curve[1];
  const auto& blue = m_curve[2];
  for (int y = firstRow; y < endRow; ++y) {
    uint8_t* pixel = image.data + size_t(y) * size_t(image.bytesPerRow);
    for (int x = 0; x < image.width; ++x, pixel += 4) {
      const uint8_t b = pixel[0], g = pixel[1], r = pixel[2];
      if (m_identityMatrix) {
        pixel[0] = blue[b];
        pixel[1] = green[g];
        pixel[2] = red[r];
        continue;
      }
      int32_t channel[3];
      for (int out = 0; out < 3; ++out) {
        const int32_t sum = m_contribution[out][0][r] + m_contribution[out][1][g] + m_contribution[out][2][b] + kHalf;
        channel[out] = std::clamp(sum, 0, kMax) >> kFractionBits;
      }
      pixel[0] = blue[channel[2]];
      pixel[1] = green[channel[1]];
      pixel[2] = red[channel[0]];
    }
  }
}

// ---- vignette -----------------------------------------------------------------------------------

CameraCoreVignetteStage::CameraCoreVignetteStage(double intensity, double radius)
    : m_intensity(intensity), m_radius(radius) {}

bool CameraCoreVignetteStage::prepare(const CameraCoreImage& image) {
  if (image.isEmpty() || m_radius <= 0) return false;
  if (image.width == m_preparedWidth && image.height == m_preparedHeight) return true;
  const double halfWidth = image.width / 2.0;
  const double halfHeight = image.height / 2.0;
  const double halfDiagonal = std::hypot(halfWidth, halfHeight);
  m_columnSquares.resize(size_t(image.width));
  m_rowSquares.resize(size_t(image.height));
  for (int x = 0; x < image.width; ++x) {
    const double offset = (x + 0.5 - halfWidth) / halfDiagonal;
    m_columnSquares[size_t(x)] = float(offset * offset);
  }
  for (int y = 0; y < image.height; ++y) {
    const double offset = (y + 0.5 - halfHeight) / halfDiagonal;
    m_rowSquares[size_t(y)] = float(offset * offset);
  }
  m_preparedWidth = image.width;
  m_preparedHeight = image.height;
  return true;
}

void CameraCoreVignetteStage::renderRows(const CameraCoreImage& image, int firstRow, int endRow) const {
  const float scale = float(m_intensity / std::pow(m_radius, 4.0));
  for (int y = firstRow; y < endRow; ++y) {
    uint8_t* pixel = image.data + size_t(y) * size_t(image.bytesPerRow);
    const float rowSquare = m_rowSquares[size_t(y)];
    for (int x = 0; x < image.width; ++x, pixel += 4) {
      const float distanceSquare = rowSquare + m_columnSquares[size_t(x)];
      const float factor = std::max(0.0f, 1.0f - scale * distanceSquare * distanceSquare);
      const int32_t weight = int32_t(factor * 256.0f + 0.5f);
      pixel[0] = uint8_t((pixel[0] * weight) >> 8);
      pixel[1] = uint8_t((pixel[1] * weight) >> 8);
      pixel[2] = uint8_t((pixel[2] * weight) >> 8);
    }
  }
}

// ---- vibrance -----------------------------------------------------------------------------------

CameraCoreVibranceStage::CameraCoreVibranceStage(double amount) {
  for (int spread = 0; spread < 256; ++spread)
    m_gainBySpread[size_t(spread)] = int32_t(std::lround((1.0 + amount * (1.0 - spread / 255.0)) * 256.0));
}

void CameraCoreVibranceStage::renderRows(const CameraCoreImage& image, int firstRow, int endRow) const {
  using namespace CameraCoreImageStages;
  constexpr int32_t lumaRed = int32_t(kLumaRed * 256 + 0.5), lumaBlue = int32_t(kLumaBlue * 256 + 0.5);
  constexpr int32_t lumaGreen = 256 - lumaRed - lumaBlue;
  for (int y = firstRow; y < endRow; ++y) {
    uint8_t* pixel = image.data + size_t(y) * size_t(image.bytesPerRow);
    for (int x = 0; x < image.width; ++x, pixel += 4) {
      const int32_t b = pixel[0], g = pixel[1], r = pixel[2];
      const int32_t spread = std::max({r, g, b}) - std::min({r, g, b});
      const int32_t gain = m_gainBySpread[size_t(spread)];
      const int32_t luma = (lumaRed * r + lumaGreen * g + lumaBlue * b + 128) >> 8;
      pixel[0] = uint8_t(std::clamp(luma + (((b - luma) * gain) >> 8), 0, 255));
      pixel[1] = uint8_t(std::clamp(luma + (((g - luma) * gain) >> 8), 0, 255));
      pixel[2] = uint8_t(std::clamp(luma + (((r - luma) * gain) >> 8), 0, 255));
    }
  }
}

// ---- the formulas -------------------------------------------------------------------------------

namespace CameraCoreImageStages {

std::unique_ptr<CameraCoreImageStage> makeMonochrome(std::array<double, 3> tint, double intensity) {
  return std::make_unique<CameraCoreColorMatrixStage>(mixWithIdentity(lumaRows(tint), intensity),
                                        CameraCoreColorMatrixStage::identityCurve());
}

std::unique_ptr<CameraCoreImageStage> makeSepiaTone(double intensity) {
  const StageMatrix sepia{{{0.393, 0.769, 0.189}, {0.349, 0.686, 0.168}, {0.272, 0.534, 0.131}}};
  return std::make_unique<CameraCoreColorMatrixStage>(mixWithIdentity(sepia, intensity), CameraCoreColorMatrixStage::identityCurve());
}

std::unique_ptr<CameraCoreImageStage> makeColorControls(double saturation, double brightness, double contrast) {
  // Saturation s keeps s of the colour and puts 1 − s of the luma in its place.
  const StageMatrix matrix = mixWithIdentity(lumaRows({1, 1, 1}), 1.0 - saturation);
  CameraCoreColorMatrixStage::ToneCurve curve{};
  for (int value = 0; value < 256; ++value) {
    const uint8_t out = toByte((value / 255.0 + brightness - 0.5) * contrast + 0.5);
    for (auto& channel : curve) channel[size_t(value)] = out;
  }
  return std::make_unique<CameraCoreColorMatrixStage>(matrix, curve);
}

std::array<double, 3> blackBodyColour(double kelvin) {
  // A fit to the black-body colours of 1000 K to 40000 K in sRGB (values 0…255 before scaling).
  const double t = std::clamp(kelvin, 1000.0, 40000.0) / 100.0;
  double red, green, blue;
  if (t <= 66) {
    red = 255;
    green = 99.4708025861 * std::log(t) - 161.1195681661;
  } else {
    red = 329.698727446 * std::pow(t - 60, -0.1332047592);
    green = 288.1221695283 * std::pow(t - 60, -0.0755148492);
  }
  if (t >= 66) blue = 255;
  else if (t <= 19) blue = 0;
  else blue = 138.5177312231 * std::log(t - 10) - 305.0447927307;
  return {std::clamp(red, 0.0, 255.0) / 255.0, std::clamp(green, 0.0, 255.0) / 255.0, std::clamp(blue, 0.0, 255.0) / 255.0};
}

std::unique_ptr<CameraCoreImageStage> makeTemperatureAndTint(double neutralKelvin, double targetKelvin) {
  const auto neutral = blackBodyColour(neutralKelvin);
  const auto target = blackBodyColour(targetKelvin);
  std::array<double, 3> gain{};
  for (int channel = 0; channel < 3; ++channel)
    gain[size_t(channel)] = target[size_t(channel)] > 0 ? neutral[size_t(channel)] / target[size_t(channel)] : 1.0;
  const double greenLevel = gain[1] > 0 ? gain[1] : 1.0;
  CameraCoreColorMatrixStage::ToneCurve curve{};
  for (int channel = 0; channel < 3; ++channel)
    for (int value = 0; value < 256; ++value)
      curve[size_t(channel)][size_t(value)] = toByte(value / 255.0 * gain[size_t(channel)] / greenLevel);
  return std::make_unique<CameraCoreColorMatrixStage>(CameraCoreColorMatrixStage::identityMatrix(), curve);
}

std::unique_ptr<CameraCoreImageStage> makePhotoEffectNoir() {
  CameraCoreColorMatrixStage::ToneCurve curve{};
  for (int value = 0; value < 256; ++value) {
    const double x = value / 255.0;
    const uint8_t out = toByte(x * x * (3.0 - 2.0 * x));  // smoothstep: darker shadows, brighter lights
    for (auto& channel : curve) channel[size_t(value)] = out;
  }
  return std::make_unique<CameraCoreColorMatrixStage>(lumaRows({1, 1, 1}), curve);
}

}  // namespace CameraCoreImageStages
