#include "archiver/interface/archiver_view_state.h"

QString describeArchiverViewState(const ArchiverDropViewState& state) {
  if (const auto* composing = state.composingValue())
    return QStringLiteral("composing(%1, %2)")
        .arg(composing->mode == ArchiverComposeMode::create ? QStringLiteral("create") : QStringLiteral("extract"),
             composing->step == ArchiverComposeStep::options ? QStringLiteral("options") : QStringLiteral("review"));
  if (const ArchiverProgress* progress = state.progress())
    return QStringLiteral("operating(%1 %2)").arg(progress->fraction, 0, 'f', 2).arg(progress->statusMessage);
  if (state.isSuccess()) return QStringLiteral("success(%1)").arg(state.successMessage());
  if (state.isDragOver()) return QStringLiteral("dragOver");
  return QStringLiteral("idle");
}
