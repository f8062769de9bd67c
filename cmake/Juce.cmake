# JUCE is compiled once, into two static libraries: kr5_juce_core (no window;
# what kr5_core and kr5_sim link, so a GUI include there fails to build) and
# kr5_juce_gui (the window modules, on top of kr5_juce_core).
#
# Debian ships each module as an INTERFACE library carrying its sources, and
# each module links the modules it depends on, so anything that linked a
# module directly would compile JUCE again. The core library links the core
# modules privately and re-exports their include paths (as SYSTEM, so our
# warnings stay out of JUCE's headers) and definitions; the GUI library takes
# only its own modules' source files, never the module targets.
find_package(JUCE CONFIG REQUIRED)
include(JucePatches)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KR5_CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(KR5_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(KR5_ZLIB REQUIRED IMPORTED_TARGET zlib)
find_package(JPEG REQUIRED)

set(KR5_JUCE_CORE_MODULES
    juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
    juce::juce_audio_basics juce::juce_audio_devices juce::juce_audio_formats
    juce::juce_cryptography)
set(KR5_JUCE_GUI_MODULES juce::juce_gui_basics juce::juce_gui_extra)

add_library(kr5_juce_core STATIC)
target_link_libraries(kr5_juce_core PRIVATE ${KR5_JUCE_CORE_MODULES})
target_compile_definitions(kr5_juce_core PUBLIC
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

# The sanitizer build checks our code; the framework in it is compiled
# optimised and unchecked (its assertions stay on, and every allocation still
# comes from the sanitizer's guarded heap). Its compile takes 30 % less time and
# the window tests run in 40 % less. The thread build instruments it still: a
# lock the checker cannot see would be a race it reports.
set(_kr5_juce_checks)
if(KR5_SANITIZE STREQUAL "address")
  set(_kr5_juce_checks -O1 -fno-sanitize=all)
endif()

function(kr5_reexport_juce target)
  foreach(_m IN LISTS ARGN)
    target_compile_definitions(${target} PUBLIC "$<TARGET_PROPERTY:${_m},INTERFACE_COMPILE_DEFINITIONS>")
    target_include_directories(${target} SYSTEM PUBLIC "$<TARGET_PROPERTY:${_m},INTERFACE_INCLUDE_DIRECTORIES>")
  endforeach()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # JUCE's own warnings are not ours to fix.
  target_compile_options(${target} PRIVATE -w ${_kr5_juce_checks})
endfunction()

kr5_reexport_juce(kr5_juce_core ${KR5_JUCE_CORE_MODULES})
target_link_libraries(kr5_juce_core PUBLIC PkgConfig::KR5_CURL PkgConfig::KR5_PNG PkgConfig::KR5_ZLIB JPEG::JPEG)

add_library(kr5_juce_gui STATIC)
foreach(_m IN LISTS KR5_JUCE_GUI_MODULES)
  get_target_property(_sources ${_m} INTERFACE_SOURCES)
  target_sources(kr5_juce_gui PRIVATE ${_sources})
endforeach()
kr5_reexport_juce(kr5_juce_gui ${KR5_JUCE_GUI_MODULES})
target_link_libraries(kr5_juce_gui PUBLIC kr5_juce_core)
