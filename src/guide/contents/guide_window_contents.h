#pragma once

#include "guide_windows/model/guide_window_id.h"

#include <QList>

// The contents of the guide windows, one registration per identifier whose view is built.
namespace GuideWindowContents {

// Registers every built content with the guide window controller; called once at start-up.
void registerAll();
// The identifiers registerAll() gives a content, in declaration order.
QList<GuideWindowID> registeredIDs();

}  // namespace GuideWindowContents
