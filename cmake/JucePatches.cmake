# The framework is compiled from a copy of Debian's module tree with our
# patches applied (cmake/juce-patches/*.patch; each begins with what it
# changes and why). Included right after find_package(JUCE): the module
# targets are pointed at the copy, so everything that reads their sources or
# include paths sees the patched framework.
#
# The copy lives in the build folder, below the source root, so ccache (with
# CCACHE_BASEDIR at the source root) hits across clones. It is made again only
# when a patch or the module tree changes, and then only files whose contents
# differ are replaced: a reconfigure recompiles nothing. A patch that does not
# apply exactly, every hunk at its own lines (a newer module that may no longer
# need it), stops the configure.
find_program(KR5_PATCH_PROGRAM patch REQUIRED)

set(KR5_JUCE_ORIGINAL_DIR "${JUCE_MODULES_DIR}")
set(KR5_JUCE_PATCHED_DIR "${CMAKE_BINARY_DIR}/juce-modules")
file(GLOB KR5_JUCE_PATCHES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
list(SORT KR5_JUCE_PATCHES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KR5_JUCE_PATCHES})

# What the copy is made from: the patches' contents and every module file's
# name and time (a package upgrade changes the times).
file(GLOB_RECURSE _kr5_juce_files LIST_DIRECTORIES false RELATIVE "${KR5_JUCE_ORIGINAL_DIR}"
     "${KR5_JUCE_ORIGINAL_DIR}/*")
list(SORT _kr5_juce_files)
set(_kr5_juce_signature "${KR5_JUCE_ORIGINAL_DIR}")
foreach(_f IN LISTS _kr5_juce_files)
  file(TIMESTAMP "${KR5_JUCE_ORIGINAL_DIR}/${_f}" _t "%s" UTC)
  string(APPEND _kr5_juce_signature "\n${_f} ${_t}")
endforeach()
foreach(_p IN LISTS KR5_JUCE_PATCHES)
  file(SHA256 "${_p}" _h)
  string(APPEND _kr5_juce_signature "\n${_p} ${_h}")
endforeach()
string(SHA256 _kr5_juce_signature "${_kr5_juce_signature}")

set(_kr5_juce_stamp "${KR5_JUCE_PATCHED_DIR}.stamp")
set(_kr5_juce_previous "")
if(EXISTS "${_kr5_juce_stamp}" AND IS_DIRECTORY "${KR5_JUCE_PATCHED_DIR}")
  file(READ "${_kr5_juce_stamp}" _kr5_juce_previous)
endif()

if(NOT _kr5_juce_previous STREQUAL _kr5_juce_signature)
  message(STATUS "Copying and patching the JUCE modules into ${KR5_JUCE_PATCHED_DIR}")
  set(_staging "${KR5_JUCE_PATCHED_DIR}.new")
  file(REMOVE_RECURSE "${_staging}")
  file(MAKE_DIRECTORY "${_staging}")
  file(COPY "${KR5_JUCE_ORIGINAL_DIR}/" DESTINATION "${_staging}")
  foreach(_p IN LISTS KR5_JUCE_PATCHES)
    # --forward: a patch found already in the source is refused, not skipped.
    # --fuzz=0, and no hunk at an offset either: patch says nothing but the
    # files it patched only when every hunk landed where it was written for.
    execute_process(COMMAND "${KR5_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch -r -
                            -i "${_p}"
                    WORKING_DIRECTORY "${_staging}" RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
    string(REGEX REPLACE "(^|\n)patching file [^\n]*" "" _said "${_out}")
    string(STRIP "${_said}" _said)
    if(NOT _rc EQUAL 0 OR NOT _said STREQUAL "")
      file(REMOVE_RECURSE "${_staging}")
      message(FATAL_ERROR "The JUCE patch ${_p} does not apply exactly to the modules in ${KR5_JUCE_ORIGINAL_DIR}:\n${_out}\n"
                          "The module source has changed: check whether the fault it mends is still there, "
                          "then update or remove the patch.")
    endif()
  endforeach()
  if(IS_DIRECTORY "${KR5_JUCE_PATCHED_DIR}")
    # Files that differ get new times; the others keep theirs.
    file(GLOB_RECURSE _new LIST_DIRECTORIES false RELATIVE "${_staging}" "${_staging}/*")
    file(GLOB_RECURSE _old LIST_DIRECTORIES false RELATIVE "${KR5_JUCE_PATCHED_DIR}" "${KR5_JUCE_PATCHED_DIR}/*")
    foreach(_f IN LISTS _new)
      get_filename_component(_d "${KR5_JUCE_PATCHED_DIR}/${_f}" DIRECTORY)
      file(MAKE_DIRECTORY "${_d}")
      file(COPY_FILE "${_staging}/${_f}" "${KR5_JUCE_PATCHED_DIR}/${_f}" ONLY_IF_DIFFERENT)
    endforeach()
    list(REMOVE_ITEM _old ${_new})
    foreach(_f IN LISTS _old)
      file(REMOVE "${KR5_JUCE_PATCHED_DIR}/${_f}")
    endforeach()
    file(REMOVE_RECURSE "${_staging}")
  else()
    file(RENAME "${_staging}" "${KR5_JUCE_PATCHED_DIR}")
  endif()
  file(WRITE "${_kr5_juce_stamp}" "${_kr5_juce_signature}")
endif()

# Every module target reads its sources and headers from the copy.
get_property(_kr5_juce_modules GLOBAL PROPERTY _juce_module_names)
foreach(_m IN LISTS _kr5_juce_modules)
  foreach(_prop INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_JUCE_MODULE_SOURCES
                INTERFACE_JUCE_MODULE_HEADERS INTERFACE_JUCE_MODULE_PATH)
    get_target_property(_v ${_m} ${_prop})
    if(_v)
      string(REPLACE "${KR5_JUCE_ORIGINAL_DIR}" "${KR5_JUCE_PATCHED_DIR}" _v "${_v}")
      set_target_properties(${_m} PROPERTIES ${_prop} "${_v}")
    endif()
  endforeach()
endforeach()
