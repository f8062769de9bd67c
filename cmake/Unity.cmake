# Our targets compile their sources in batches: each file otherwise parses the
# framework's headers again, which is most of the build's time.
#
# CMake's own UNITY_BUILD includes each source by its absolute path, so every
# batch (and __FILE__ in every assertion) holds the checkout's folder and a
# clone elsewhere misses ccache. Here a batch includes its sources by their
# path below the project's root, found through an include directory, which
# ccache's CCACHE_BASEDIR makes relative.
#
# A source with SKIP_UNITY_BUILD_INCLUSION set (in the target's folder or the
# top one) compiles alone, as in CMake's own unity build. Two sources that
# define the same file-local name go into different batches when both list it
# in their KR5_UNITY_NAMES property, and a file whose KR5_UNITY_USES lists a
# name goes into no batch with a file that defines it (both set in the top
# folder: cmake/UnityClashes.cmake).
option(KR5_UNITY_BUILD "Compile our own targets in batches of source files" ON)
set(KR5_UNITY_BATCH_SIZE 16 CACHE STRING "Source files per batch in the unity build")

function(kr5_unity target)
  cmake_parse_arguments(_arg "KEEP_ORDER" "" "" ${ARGN})
  if(NOT KR5_UNITY_BUILD OR KR5_UNITY_BATCH_SIZE LESS 2)
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_src_dir ${target} SOURCE_DIR)
  get_target_property(_bin_dir ${target} BINARY_DIR)
  set(_kept)
  set(_batched)
  set(_order)
  foreach(_s IN LISTS _sources)
    get_filename_component(_abs ${_s} ABSOLUTE BASE_DIR ${_src_dir})
    get_source_file_property(_skip ${_s} DIRECTORY ${_src_dir} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT _skip)
      get_source_file_property(_skip ${_abs} DIRECTORY ${PROJECT_SOURCE_DIR} SKIP_UNITY_BUILD_INCLUSION)
    endif()
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_abs})
    file(RELATIVE_PATH _in_build ${PROJECT_BINARY_DIR} ${_abs})
    if(_s MATCHES "\\.cpp$" AND NOT _skip AND NOT _rel MATCHES "^\\.\\./" AND _in_build MATCHES "^\\.\\./")
      list(APPEND _batched ${_rel})
      list(APPEND _order ${_rel})
    elseif(_arg_KEEP_ORDER)
      list(APPEND _order ${_s})
    else()
      list(APPEND _kept ${_s})
    endif()
  endforeach()
  list(LENGTH _batched _count)
  if(_count LESS 2)
    return()
  endif()
  # Each file goes into the first batch with room that defines none of its
  # names and uses none of the names it defines, so the batches stay in folder
  # order. KEEP_ORDER keeps the sources' order exactly (only the last batch
  # takes a file, and a file that stays out keeps its place), so static
  # initialisation, and the order in which tests register and with it the
  # shard that runs each, stay as without batches.
  set(_batches 0)
  set(_floor 0)
  set(_out)
  foreach(_item IN LISTS _order)
    if(NOT _item IN_LIST _batched)
      list(APPEND _out ${_item})
      set(_floor ${_batches})
      continue()
    endif()
    set(_rel ${_item})
    get_source_file_property(_names ${PROJECT_SOURCE_DIR}/${_rel} DIRECTORY ${PROJECT_SOURCE_DIR} KR5_UNITY_NAMES)
    get_source_file_property(_uses ${PROJECT_SOURCE_DIR}/${_rel} DIRECTORY ${PROJECT_SOURCE_DIR} KR5_UNITY_USES)
    if(NOT _names)
      set(_names)
    endif()
    if(NOT _uses)
      set(_uses)
    endif()
    set(_b ${_floor})
    if(_arg_KEEP_ORDER AND _batches GREATER _floor)
      math(EXPR _b "${_batches} - 1")
    endif()
    set(_into -1)
    while(_b LESS _batches AND _into EQUAL -1)
      list(LENGTH _files_${_b} _size)
      if(_size LESS KR5_UNITY_BATCH_SIZE)
        set(_into ${_b})
        foreach(_n IN LISTS _names)
          if(_n IN_LIST _names_${_b} OR _n IN_LIST _uses_${_b})
            set(_into -1)
          endif()
        endforeach()
        foreach(_n IN LISTS _uses)
          if(_n IN_LIST _names_${_b})
            set(_into -1)
          endif()
        endforeach()
      endif()
      math(EXPR _b "${_b} + 1")
    endwhile()
    if(_into EQUAL -1)
      set(_into ${_batches})
      set(_files_${_into})
      set(_names_${_into})
      set(_uses_${_into})
      math(EXPR _batches "${_batches} + 1")
      list(APPEND _out kr5-unity-batch-${_into})
    endif()
    list(APPEND _files_${_into} ${_rel})
    list(APPEND _names_${_into} ${_names})
    list(APPEND _uses_${_into} ${_uses})
  endforeach()
  foreach(_item IN LISTS _out)
    if(NOT _item MATCHES "^kr5-unity-batch-([0-9]+)$")
      list(APPEND _kept ${_item})
      continue()
    endif()
    set(_b ${CMAKE_MATCH_1})
    set(_content)
    foreach(_rel IN LISTS _files_${_b})
      string(APPEND _content "#include \"${_rel}\"\n")
    endforeach()
    set(_file ${_bin_dir}/kr5_unity/${target}_${_b}.cpp)
    # Written only when it changes, so a configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${_file} CONTENT "${_content}")
    # In a batch our sources are included files, and GCC warns of a class
    # built on an anonymous-namespace type (a test fixture) as it would in a
    # header shared between files.
    set_property(SOURCE ${_file} TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS
                 $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    list(APPEND _kept ${_file})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${_kept})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Appends NAME to PROPERTY of each of the files (below the project's root).
function(_kr5_unity_mark caller property name)
  foreach(_f IN LISTS ARGN)
    set(_path ${PROJECT_SOURCE_DIR}/${_f})
    if(NOT EXISTS ${_path})
      message(FATAL_ERROR "${caller}(${name}): ${_f} does not exist")
    endif()
    set_property(SOURCE ${_path} DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY ${property} ${name})
  endforeach()
endfunction()

# kr5_unity_apart(NAME files...): the files (below the project's root) each
# define the file-local NAME, so no two of them share a batch.
function(kr5_unity_apart name)
  _kr5_unity_mark(kr5_unity_apart KR5_UNITY_NAMES ${name} ${ARGN})
endfunction()

# kr5_unity_hides(NAME definer users...): the definer's file-local NAME would
# hide or join the NAME that the users take from a header, so none of the
# users shares a batch with the definer (they may share one with each other).
function(kr5_unity_hides name definer)
  kr5_unity_apart(${name} ${definer})
  _kr5_unity_mark(kr5_unity_hides KR5_UNITY_USES ${name} ${ARGN})
endfunction()
