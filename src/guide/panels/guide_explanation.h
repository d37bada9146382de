#pragma once

#include <QString>

// One entry of a guide panel's explanation list; `id` only tells entries of one list apart.
struct GuideExplanation {
  QString id;
  QString title;
  QString detail;
  QString systemImage;
};
