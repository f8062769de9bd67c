# JUCE is compiled once into kr5_juce. Debian ships each module as an INTERFACE
# library carrying its sources, so anything that linked a module directly would
# compile JUCE again: only this library links the modules, and re-exports their
# include paths (as SYSTEM, so our warnings stay out of JUCE's headers) and
# definitions.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KR5_CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(KR5_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(KR5_ZLIB REQUIRED IMPORTED_TARGET zlib)
find_package(JPEG REQUIRED)

set(KR5_JUCE_MODULES
    juce::juce_core juce::juce_events juce::juce_data_structures
    juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
    juce::juce_audio_basics juce::juce_audio_devices juce::juce_audio_formats)

add_library(kr5_juce STATIC)
target_link_libraries(kr5_juce PRIVATE ${KR5_JUCE_MODULES})
target_compile_definitions(kr5_juce PUBLIC
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_USE_CURL=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_FLAC=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_CHECK_MEMORY_LEAKS=0
    $<$<CONFIG:Debug>:DEBUG=1>
    $<$<CONFIG:Debug>:_DEBUG=1>)
set(_kr5_juce_defs)
set(_kr5_juce_incs)
foreach(_m IN LISTS KR5_JUCE_MODULES)
  list(APPEND _kr5_juce_defs "$<TARGET_PROPERTY:${_m},INTERFACE_COMPILE_DEFINITIONS>")
  list(APPEND _kr5_juce_incs "$<TARGET_PROPERTY:${_m},INTERFACE_INCLUDE_DIRECTORIES>")
endforeach()
target_compile_definitions(kr5_juce PUBLIC ${_kr5_juce_defs})
target_include_directories(kr5_juce SYSTEM PUBLIC ${_kr5_juce_incs})
target_link_libraries(kr5_juce PUBLIC PkgConfig::KR5_CURL PkgConfig::KR5_PNG PkgConfig::KR5_ZLIB JPEG::JPEG)
set_target_properties(kr5_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
# JUCE's own warnings are not ours to fix.
target_compile_options(kr5_juce PRIVATE -w)
