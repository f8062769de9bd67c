# Most of what one of our files costs to compile is the framework's headers
# (and the test framework's): a 100-line pane spends nine tenths of its time
# parsing them. They are parsed once into a precompiled header per flavour,
# and every target compiles against the one that matches what it links:
#   core       kr5_juce_core only (the headless core, the simulated unit, tools)
#   gui        kr5_juce_gui (the windows)
#   core_test, gui_test   the same with the test framework
# The windowing headers stay out of the core's flavour, so a GUI include there
# still fails to build. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns it off.
set(KR5_PCH_CORE_HEADERS
    <juce_core/juce_core.h> <juce_events/juce_events.h> <juce_data_structures/juce_data_structures.h>
    <juce_cryptography/juce_cryptography.h> <juce_graphics/juce_graphics.h>
    <juce_audio_basics/juce_audio_basics.h> <juce_audio_devices/juce_audio_devices.h>)
set(KR5_PCH_GUI_HEADERS ${KR5_PCH_CORE_HEADERS} <juce_gui_basics/juce_gui_basics.h>
                        <juce_gui_extra/juce_gui_extra.h>)

# The target that owns one flavour's header: an empty file compiled with the
# flags every target of that flavour has, so theirs can reuse it.
function(_kr5_pch_owner flavour)
  set(_src ${CMAKE_BINARY_DIR}/pch/kr5_pch_${flavour}.cpp)
  file(CONFIGURE OUTPUT ${_src} CONTENT "// Only compiles the precompiled header.\n")
  add_library(kr5_pch_${flavour} OBJECT ${_src})
  if(flavour MATCHES "^gui")
    target_link_libraries(kr5_pch_${flavour} PRIVATE kr5_juce_gui)
    set(_headers ${KR5_PCH_GUI_HEADERS})
  else()
    target_link_libraries(kr5_pch_${flavour} PRIVATE kr5_juce_core)
    set(_headers ${KR5_PCH_CORE_HEADERS})
  endif()
  if(flavour MATCHES "_test$")
    target_link_libraries(kr5_pch_${flavour} PRIVATE GTest::gtest)
    list(APPEND _headers <gtest/gtest.h>)
  endif()
  kr5_warnings(kr5_pch_${flavour})
  target_precompile_headers(kr5_pch_${flavour} PRIVATE ${_headers})
endfunction()

# Appends to ${out} ${lib} and every library it passes on to what links it
# (a private dependency of a library does not reach them).
function(_kr5_passed_on lib out)
  set(_seen ${${out}})
  if(NOT TARGET "${lib}")
    return()
  endif()
  get_target_property(_aliased ${lib} ALIASED_TARGET)
  if(_aliased)
    set(lib ${_aliased})
  endif()
  if(lib IN_LIST _seen)
    return()
  endif()
  list(APPEND _seen ${lib})
  get_target_property(_below ${lib} INTERFACE_LINK_LIBRARIES)
  foreach(_b IN LISTS _below)
    if(NOT _b MATCHES "^\\$<LINK_ONLY:")
      _kr5_passed_on(${_b} _seen)
    endif()
  endforeach()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# The libraries whose usage requirements a target's own compile takes.
function(_kr5_link_closure target out)
  set(_closure)
  get_target_property(_direct ${target} LINK_LIBRARIES)
  foreach(_lib IN LISTS _direct)
    _kr5_passed_on(${_lib} _closure)
  endforeach()
  set(${out} ${_closure} PARENT_SCOPE)
endfunction()

function(_kr5_targets_under dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d IN LISTS _subdirs)
    _kr5_targets_under(${_d} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# A file that defines a macro before it includes the framework's or the test
# framework's headers (to configure them) compiles without the precompiled
# header, which would come before that macro.
function(_kr5_skip_configuring_sources target)
  get_target_property(_dir ${target} SOURCE_DIR)
  get_target_property(_sources ${target} SOURCES)
  foreach(_s IN LISTS _sources)
    if(NOT _s MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_filename_component(_path ${_s} ABSOLUTE BASE_DIR ${_dir})
    if(NOT EXISTS ${_path})
      continue()
    endif()
    file(STRINGS ${_path} _lines REGEX "^[ \t]*#[ \t]*(define|include)[ \t]")
    set(_defined OFF)
    foreach(_line IN LISTS _lines)
      if(_line MATCHES "#[ \t]*define")
        set(_defined ON)
      elseif(_defined AND _line MATCHES "<(juce_|gtest/)")
        set_source_files_properties(${_s} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        break()
      endif()
    endforeach()
  endforeach()
endfunction()

# Called once, after every target is defined.
function(kr5_precompile_framework_headers)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  _kr5_targets_under(${PROJECT_SOURCE_DIR} _targets)
  set(_owners)
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
       OR _t MATCHES "^kr5_(juce_|pch_)")
      continue()
    endif()
    set(_closure)
    _kr5_link_closure(${_t} _closure)
    if("kr5_juce_gui" IN_LIST _closure)
      set(_flavour gui)
    elseif("kr5_juce_core" IN_LIST _closure)
      set(_flavour core)
    else()
      # Not ours (the resource archive's generated data).
      continue()
    endif()
    if("GTest::gtest" IN_LIST _closure)
      string(APPEND _flavour _test)
    endif()
    if(NOT _flavour IN_LIST _owners)
      _kr5_pch_owner(${_flavour})
      list(APPEND _owners ${_flavour})
    endif()
    target_precompile_headers(${_t} REUSE_FROM kr5_pch_${_flavour})
    _kr5_skip_configuring_sources(${_t})
  endforeach()
endfunction()
