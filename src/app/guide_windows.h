#pragma once

#include "guide/model/guide_window_controller.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

// The guide windows this build can show, one window per identifier, brought forward when asked
// again. Only the custom launcher games guide has its content here so far; other identifiers
// are logged until their guides exist.
class GuideWindows final : public GuideWindowHost {
 public:
  static GuideWindows& shared();
  void show(GuideWindowID id, const QVariant& payload, const std::optional<FeatureGuideFocus>& focus) override;
  bool isVisible(GuideWindowID id) const override;
  void close(GuideWindowID id) override;

 private:
  QHash<GuideWindowID, QPointer<QWidget>> m_windows;
};
