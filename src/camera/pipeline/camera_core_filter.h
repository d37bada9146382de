#pragma once

#include "camera/pipeline/camera_core_image_stage.h"
#include "settings/store/setting_enums.h"

#include <QString>
#include <memory>
#include <vector>

// The look's name as the camera window shows it ("Black & White" for grayscale).
QString displayName(CameraCoreFilterID id);
// The nine looks in their order, `none` first.
const std::vector<CameraCoreFilterID>& allCameraCoreFilterIDs();

// One camera look: a fixed chain of one to three steps with constant parameters. Applying it runs
// the steps in order over the picture in place; a step that is absent or yields nothing for the
// picture is skipped and the others still apply. The rows are split over a few workers (never
// the interface thread: the camera engine applies looks on its own queue, one frame at a time).
class CameraCoreFilter {
 public:
  virtual ~CameraCoreFilter() = default;
  virtual CameraCoreFilterID id() const = 0;
  void apply(const CameraCoreImage& image) const;

 protected:
  virtual std::vector<CameraCoreImageStage*> stages() const = 0;
};

class CameraCoreGrayscaleFilter final : public CameraCoreFilter {
 public:
  CameraCoreGrayscaleFilter();
  CameraCoreFilterID id() const override { return CameraCoreFilterID::grayscale; }
  std::unique_ptr<CameraCoreImageStage> monochromeFilter;

 protected:
  std::vector<CameraCoreImageStage*> stages() const override { return {monochromeFilter.get()}; }
};

class CameraCoreSepiaFilter final : public CameraCoreFilter {
 public:
  CameraCoreSepiaFilter();
  CameraCoreFilterID id() const override { return CameraCoreFilterID::sepia; }
  std::unique_ptr<CameraCoreImageStage> sepiaFilter;

 protected:
  std::vector<CameraCoreImageStage*> stages() const override { return {sepiaFilter.get()}; }
};

class CameraCoreVintageFilter final : public CameraCoreFilter {
 public:
  CameraCoreVintageFilter();
  CameraCoreFilterID id() const override { return CameraCoreFilterID::vintage; }
  std::unique_ptr<CameraCoreImageStage> sepiaFilter;
  std::unique_ptr<CameraCoreImageStage> colorControlsFilter;
  std::unique_ptr<CameraCoreImageStage> vignetteFilter;

 protected:
  std::vector<CameraCoreImageStage*> stages() const override {
    return {sepiaFilter.get(), colorControlsFilter.get(), vignetteFilter.get()};
  }
};

class CameraCoreHighContrastFilter final : public CameraCoreFilter {
 public:
  CameraCoreHighContrastFilter();
  CameraCoreFilterID id() const override { return CameraCoreFilterID::highContrast; }
  std::unique_ptr<CameraCoreImageStage> colorControlsFilter;

 protected:
  std::vector<CameraCoreImageStage*> stages() const override { return {colorControlsFilter.get()}; }
};

class CameraCoreCoolFilter final : public CameraCoreFilter {
 public:
  CameraCoreCoolFilter();
  CameraCoreFilterID id() const override { return CameraCoreFilterID::cool; }
  std::unique_ptr<CameraCoreImageStage> temperatureFilter;

 protected:
  std::vector<CameraCoreImageStage*> stages() const override { return {temperatureFilter.get()}; }
};

class CameraCoreWarmFilter final : public CameraCoreFilter {
 public:
  CameraCoreWarmFilter();
  CameraCoreFilterID id() const override { return CameraCoreFilterID::warm; }
  std::unique_ptr<CameraCoreImageStage> temperatureFilter;

 protected:
  std::vector<CameraCoreImageStage*> stages() const override { return {temperatureFilter.get()}; }
};

class CameraCoreVividFilter final : public CameraCoreFilter {
 public:
  CameraCoreVividFilter();
  CameraCoreFilterID id() const override { return CameraCoreFilterID::vivid; }
  std::unique_ptr<CameraCoreImageStage> vibranceFilter;
  std::unique_ptr<CameraCoreImageStage> colorControlsFilter;

 protected:
  std::vector<CameraCoreImageStage*> stages() const override { return {vibranceFilter.get(), colorControlsFilter.get()}; }
};

class CameraCoreNoirFilter final : public CameraCoreFilter {
 public:
  CameraCoreNoirFilter();
  CameraCoreFilterID id() const override { return CameraCoreFilterID::noir; }
  std::unique_ptr<CameraCoreImageStage> photoEffectFilter;

 protected:
  std::vector<CameraCoreImageStage*> stages() const override { return {photoEffectFilter.get()}; }
};

// One shared instance of each look, made together on first use (safe under concurrent first
// use) and kept for the life of the process.
namespace CameraCoreFilterRegistry {
const std::vector<const CameraCoreFilter*>& allFilters();
// None for `none`.
const CameraCoreFilter* filter(CameraCoreFilterID id);
}  // namespace CameraCoreFilterRegistry
