#pragma once

class AppSettings;
class QObject;

// The settings cards' confirmation-aware setter of "Ask before popping a card back in".
// True is stored at once. False does nothing while the setting is already off; while it is on it
// asks "Turn off ask before popping a card back in?" over the active window, and only "Turn Off"
// stores false ("Cancel", Escape and closing keep it on). `window` is the window the caller is
// in (the prompt's owner when the presenter places prompts); it may be null.
void setAskBeforePoppingParkedCardIn(AppSettings& settings, bool value, QObject* window = nullptr);
