#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A BGRA picture the looks work on in place (rows of `bytesPerRow` bytes, 4 bytes a pixel).
struct CameraCoreImage {
  uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;

  bool isEmpty() const { return !data || width <= 0 || height <= 0; }
};

// One step of a look. Its parameters are fixed when it is made; a frame then costs only the
// per-pixel work. Work per pixel only (no neighbours), so rows may be split over workers.
class CameraCoreImageStage {
 public:
  virtual ~CameraCoreImageStage() = default;
  // Readies the stage for one picture (on the calling thread, before any row is rendered);
  // false: the stage yields nothing for it and the picture must stay as it was.
  virtual bool prepare(const CameraCoreImage& image) { return !image.isEmpty(); }
  // Renders rows [firstRow, endRow) in place; several workers call it at once on disjoint rows.
  virtual void renderRows(const CameraCoreImage& image, int firstRow, int endRow) const = 0;
};

// A 3×3 colour matrix (rows: red, green, blue output; columns: red, green, blue input) followed
// by one 256-entry tone table per channel. Both fold into integer tables, so a pixel costs nine
// look-ups and three more.
class CameraCoreColorMatrixStage : public CameraCoreImageStage {
 public:
  using Matrix = std::array<std::array<double, 3>, 3>;
  using ToneCurve = std::array<std::array<uint8_t, 256>, 3>;  // red, green, blue
  static Matrix identityMatrix();
  static ToneCurve identityCurve();

  CameraCoreColorMatrixStage(const Matrix& matrix, const ToneCurve& curve);
  void renderRows(const CameraCoreImage& image, int firstRow, int endRow) const override;

 private:
  static constexpr int kFractionBits = 12;
  bool m_identityMatrix;
  // m_contribution[out][in][value]: the share of input channel `in` at `value` in output `out`.
  std::array<std::array<std::array<int32_t, 256>, 3>, 3> m_contribution{};
  ToneCurve m_curve{};
};

// Brightens nothing and darkens towards the corners: the factor falls with the fourth power of
// the distance from the centre (measured in half-diagonals and divided by the radius), scaled by
// the intensity, never below 0.
class CameraCoreVignetteStage : public CameraCoreImageStage {
 public:
  CameraCoreVignetteStage(double intensity, double radius);
  bool prepare(const CameraCoreImage& image) override;
  void renderRows(const CameraCoreImage& image, int firstRow, int endRow) const override;

 private:
  double m_intensity;
  double m_radius;
  // Squared normalised offsets of each column and row from the centre, for the last picture size.
  std::vector<float> m_columnSquares;
  std::vector<float> m_rowSquares;
  int m_preparedWidth = 0;
  int m_preparedHeight = 0;
};

// Saturation raised about the luma, most where the colour is dull: the gain is
// 1 + amount × (1 − saturation), saturation being (max − min) of the pixel.
class CameraCoreVibranceStage : public CameraCoreImageStage {
 public:
  explicit CameraCoreVibranceStage(double amount);
  void renderRows(const CameraCoreImage& image, int firstRow, int endRow) const override;

 private:
  std::array<int32_t, 256> m_gainBySpread{};  // in 1/256, by max − min
};

// The written formulas of the looks' steps, each a colour-matrix stage or one of the above.
namespace CameraCoreImageStages {
// Rec. 709 luma weights (red, green, blue).
inline constexpr double kLumaRed = 0.2126;
inline constexpr double kLumaGreen = 0.7152;
inline constexpr double kLumaBlue = 0.0722;

// The luma tinted by `tint` (red, green, blue 0…1), mixed with the input by the intensity.
std::unique_ptr<CameraCoreImageStage> makeMonochrome(std::array<double, 3> tint, double intensity);
// The usual sepia matrix mixed with the input by the intensity.
std::unique_ptr<CameraCoreImageStage> makeSepiaTone(double intensity);
// Saturation about the luma, then brightness added, then contrast about the middle grey.
std::unique_ptr<CameraCoreImageStage> makeColorControls(double saturation, double brightness, double contrast);
// White balance: gains that turn what is white at `neutralKelvin` into white at `targetKelvin`,
// from the two black-body colours, normalised so the green channel keeps its level.
std::unique_ptr<CameraCoreImageStage> makeTemperatureAndTint(double neutralKelvin, double targetKelvin);
// The luma through an S-shaped contrast curve: a hard black and white.
std::unique_ptr<CameraCoreImageStage> makePhotoEffectNoir();
// The black-body colour of a temperature (red, green, blue 0…1).
std::array<double, 3> blackBodyColour(double kelvin);
}  // namespace CameraCoreImageStages
