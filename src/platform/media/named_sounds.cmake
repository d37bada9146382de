# The named completion sounds (scripts/generate-named-sounds), compiled into the media library.
set(named_sound_dir "${PROJECT_SOURCE_DIR}/data/sounds/named")
set(named_sound_files)
foreach(name IN ITEMS Ping Glass Hero Submarine Funk Blow Bottle Frog Pop Purr Sosumi Tink)
  list(APPEND named_sound_files "${named_sound_dir}/${name}.wav")
endforeach()
qt_add_resources(quillora_platform_media named_sounds PREFIX "/named-sounds" BASE "${named_sound_dir}"
  FILES ${named_sound_files})
