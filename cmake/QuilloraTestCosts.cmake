# Roughly how long the longest tests take, in seconds (measured with eight running at once on a busy
# eight-core machine), so that CTest starts them first even in a build without timings of its own:
# a long test started last would keep the whole run waiting. After a run CTest's own record
# (Testing/Temporary/CTestCostData.txt) takes over. Tests not listed count as 20 s if they need a
# test session and as nothing otherwise; a name that no longer exists is ignored.
set(quillora_test_costs
  quillora_platform_media_test_movie_writer_timing 120
  quillora_app_test_recording_endings_session 150
  quillora_app_test_recording_faults_session 140
  quillora_app_test_recording_kept_ends_session 180
  quillora_app_test_still_faults_session 120
  quillora_app_test_still_busy_quit_session 280
  quillora_app_test_guide_windows_contrast_session 240
  quillora_recording_appcore_engine_test_app_core_record_session 89
  quillora_web_capture_test_web_capture_probe_session 85
  quillora_camera_controller_test_camera_record_session 83
  quillora_support_windows_test_support_windows_session 77
  quillora_tools_conversion_test_recent_capture_convert_sheets_session 71
  quillora_web_capture_test_web_capture_capture_session 71
  quillora_app_test_camera_pip_recording_session 69
  quillora_app_test_wayland_recordings_wayland_session 60
  quillora_app_test_wayland_recording_faults_wayland_session 35
  quillora_app_test_wayland_doors_wayland_session 30
  quillora_app_test_wayland_recordings_gnome_session 60
  quillora_app_test_wayland_screenshots_wayland_session 240
  quillora_app_test_wayland_screenshots_gnome_session 240
  quillora_app_test_wayland_screenshots_kde_session 150
  quillora_app_test_wayland_still_quits_kde_session 100
  quillora_app_test_wayland_still_quits_gnome_session 100
  quillora_app_test_wayland_recordings_kde_session 35
  quillora_web_capture_test_web_capture_snapshot_session 67
  quillora_web_capture_test_web_capture_browser_session 64
  quillora_recording_engine_sck_test_active_display_session 95
  quillora_recording_engine_sck_test_mobility_core_sck_engine_session 100
  quillora_recording_engine_sck_test_exclusion_masking_session 54
  quillora_capture_screenshot_test_screenshot_service_session 53
  quillora_web_browser_launch_test_standalone_web_capture_session 51
  quillora_screencapture_tool_test_screencapture_tool_session 49
  quillora_recording_engine_primitives_test_writer_demo_session 48
  quillora_recording_appcore_test_app_core_audio_session 47
  quillora_support_web_test_support_site_pages_session 45
  quillora_platform_capture_test_jpeg_encoder 45
  quillora_app_test_menu_bar_process_session 44
  quillora_app_test_history_outside_programs_session 45
  quillora_testing_test_session_session 44
  quillora_app_test_quit_protection_session 43
  quillora_app_test_quillora_process_session 43
  quillora_tools_magnifier_test_toolkit_magnifier_overlay_session 42
  quillora_web_browser_launch_test_standalone_web_recording_session 42
  quillora_app_test_region_recording_doors_session 41
  quillora_web_recording_test_web_recording_window_session 39
  quillora_app_test_camera_window_doors_session 38
  quillora_web_capture_test_web_capture_media_session 36
  quillora_web_recording_test_web_recording_tab_recording_session 36
  quillora_guide_catalog_test_guide_dump 36
  quillora_recording_overlays_test_region_selection_session 35
  quillora_app_test_camera_door_walk_session 95
  quillora_archiver_engine_test_archiver_extraction_safety 135
  quillora_archiver_engine_test_archiver_creation_space 50
  quillora_markup_test_markup_image_export 240
  quillora_markup_test_redaction_embedded_pictures_session 40
  quillora_app_test_archiver_leftovers_session 60
  quillora_app_test_settings_window_focus_session 170
  quillora_app_test_settings_window_fit_session 145
  quillora_app_test_recording_timing_session 480
  quillora_app_test_camera_door_walk_seeds_1_session 150
  quillora_app_test_camera_door_walk_seeds_2_session 150
  quillora_app_test_camera_door_walk_seeds_3_session 150
  quillora_app_test_camera_door_walk_seeds_4_session 150
  quillora_app_test_camera_door_walk_seeds_5_session 150
  quillora_app_test_camera_bubble_recording_session 300
  quillora_app_test_camera_door_walk_seeds_6_session 150
  quillora_app_test_camera_door_walk_seeds_7_session 150
  quillora_app_test_camera_door_walk_seeds_8_session 150
  quillora_app_test_camera_door_walk_seeds_9_session 150
  quillora_app_test_camera_door_walk_seeds_10_session 150
)
while(quillora_test_costs)
  list(POP_FRONT quillora_test_costs name seconds)
  set(QUILLORA_TEST_COST_${name} ${seconds})
endwhile()

# Tests that record in real time (screen, camera and sound encoders against the clock) keep about
# two cores busy: CTest counts each as two of its -j slots, so that running beside the others does
# not starve their encoders.
set(quillora_real_time_tests
  quillora_recording_engine_sck_test_mobility_core_sck_engine_session
  quillora_recording_engine_sck_test_exclusion_masking_session
  quillora_recording_engine_sck_test_active_display_session
  quillora_recording_appcore_engine_test_app_core_record_session
  quillora_recording_appcore_test_app_core_audio_session
  quillora_recording_engine_primitives_test_writer_demo_session
  quillora_camera_controller_test_camera_record_session
  quillora_app_test_camera_pip_recording_session
  quillora_app_test_camera_bubble_recording_session
  quillora_app_test_camera_window_doors_session
  quillora_app_test_recording_doors_session
  quillora_app_test_recording_kept_ends_session
  quillora_app_test_region_recording_doors_session
  quillora_app_test_wayland_recordings_wayland_session
  quillora_app_test_wayland_recording_faults_wayland_session
  quillora_app_test_wayland_doors_wayland_session
  quillora_app_test_wayland_recordings_gnome_session
)
foreach(name IN LISTS quillora_real_time_tests)
  set(QUILLORA_TEST_PROCESSORS_${name} 2)
endforeach()

# Tests that wait out the desktop's own bounds on purpose (a minute or more each, for an answer the
# user gives late), several in a row: the default five minutes are too close on a busy machine.
set(quillora_bound_waiting_tests
  quillora_app_test_wayland_screenshots_wayland_session
  quillora_app_test_wayland_screenshots_gnome_session
  quillora_app_test_wayland_screenshots_kde_session
  quillora_app_test_still_busy_quit_session
)
foreach(name IN LISTS quillora_bound_waiting_tests)
  set(QUILLORA_TEST_TIMEOUT_${name} 900)
endforeach()

# Tests that crowd the last processor they are given with busy loops take turns on it: two at once
# would leave either's recorder or application next to nothing.
foreach(name quillora_app_test_still_busy_quit_session quillora_camera_controller_test_camera_record_session)
  set(QUILLORA_TEST_LOCK_${name} crowded_processor)
endforeach()

# Every guide window grabbed page by page in each of the seven themes: about four minutes.
set(QUILLORA_TEST_TIMEOUT_quillora_app_test_guide_windows_contrast_session 900)
# Fifteen held pauses by three doors, each movie read frame by frame, after the timing rows.
set(QUILLORA_TEST_TIMEOUT_quillora_app_test_recording_timing_session 1500)

# The camera door walks of the fixed table: four short walks each, slower when the machine is
# loaded (QUILLORA_DOOR_WALK_STEPS=600 walks them long, each part then some twenty minutes).
foreach(part RANGE 1 10)
  set(QUILLORA_TEST_TIMEOUT_quillora_app_test_camera_door_walk_seeds_${part}_session 900)
endforeach()
# Eighteen recordings of a few seconds each, every movie read back.
set(QUILLORA_TEST_TIMEOUT_quillora_app_test_camera_bubble_recording_session 900)

# Whole-core work from start to end (compressing, extracting and reading back large archives,
# rendering, encoding and reading back every picture format): a minute and a half alone, many
# times that when every core is shared with other work.
foreach(name quillora_archiver_engine_test_archiver_extraction_safety quillora_markup_test_markup_image_export)
  set(QUILLORA_TEST_TIMEOUT_${name} 1500)
endforeach()
