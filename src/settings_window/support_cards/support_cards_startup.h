#pragma once

// Fills the support card slots (each card shown alone in its card window) and installs the
// Support tab's page in the settings window, handing every other tab to the page factory
// installed before.
namespace SupportCardsStartup {
void install();
}  // namespace SupportCardsStartup
