# The floors of the building, top to bottom, and the areas on each floor, also top to bottom. An
# area is a folder directly under src/. It may include and link the areas listed after it (below
# it on its own floor, and every area of a lower floor), never one listed before it. Where a lower
# area must reach a higher one, it owns an interface (a ServiceSlot, platform/foundation) that the
# higher area implements and src/app installs at start-up.
#
# scripts/check-layers checks every #include against this order; quillora_check_floors() (called
# at the end of src/CMakeLists.txt) checks every link. A new folder under src/ goes on a floor here.
quillora_floor(app
  app                 # the composition root: start-up wiring, the tray menu, quit protection, shortcuts
  launcher)           # quillora-action: the App Shortcuts handed to the running copy, toolkit-free
quillora_floor(windows
  guide               # the features guide, the guide panels and what every guide window shows
  settings_window     # the settings window: tabs, cards, card windows, the Support tab
  web                 # web capture and web recording windows and their engines
  markup
  tools               # Quillora Tools: launcher, magnifier, speech, conversion, Media Studio, floating toolkit
  archiver
  support             # the support site: backend, account, updates, preferences, its pages and windows
  recording_windows   # the AppCore audio-only window and the audio input chooser
  camera_windows      # the CameraCore window, the camera cards and bubble
  capture_targets     # the window and display pickers and what they list
  history_windows     # the recent captures list, players and sheets
  guide_windows)      # the guide-window host every window area opens its sheets in
quillora_floor(engines
  camera              # cameras, the CameraCore engine and the camera stream of screen recordings
  diagnostics         # capture runs and the diagnostics window
  capture             # screenshots
  hotkeys
  history             # the capture history and the web-capture library
  recording)          # the recording manager, engines, overlays and presets
quillora_floor(foundations
  ui                  # theme, window chrome, shared controls, the tool-window kit
  notifications
  hardware            # the machine we run on, its memory and how we adapt to them
  colour_vision
  settings)           # the settings store and the interfaces it calls
quillora_floor(platform
  platform)
