#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

// What each informational card shows, handed in whole by the guide that builds it. Plain values;
// the cards themselves are in views/informational_cards.h.

struct AdvancedQualityCardContent {
  QString preset;  // "Ultra" also asks for the 4K notice
  QString subtitle;
  QString icon;
  QColor borderColor;
  QString resolution;
  QString bitrate;
  QString framerate;
  QString fileSize;
  QString compressionRatio;
  QString cpuUsage;  // "High" and "Medium" pick its colour
  QString storageImpact;
  int qualityScore = 0;
  QStringList bestFor;
  QStringList technicalSpecs;
  QStringList performanceImpact;
};

struct RecordingMethodCardContent {
  QString method;
  QString subtitle;
  QString icon;
  QColor borderColor;
  QString performance;
  QString complexity;
  QStringList bestFor;
  QStringList useCases;
  QStringList considerations;
  std::optional<QString> availabilityNote;
};

struct EngineComparisonCardContent {
  QString engine;
  QString subtitle;
  QString icon;
  QColor borderColor;
  QString performance;
  QString complexity;
  QStringList features;
  QStringList benefits;
  QStringList downsides;
};

struct FormatCardContent {
  QString format;
  QString subtitle;
  QString icon;
  QColor borderColor;
  QString fileSize;
  QString quality;
  QStringList bestFor;
  QStringList useCases;
  QStringList downsides;  // shown under "Considerations"
  std::optional<QString> footerNote;
};
