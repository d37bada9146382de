#pragma once

// Installs the services the toolkit and launcher settings call upward (the hot keys, the tools
// launcher and the 7-Zip locator) and points the locator at the custom-path setting. Once, at
// start-up, on the interface thread.
void installToolkitSettingServices();
