# JUCE loads the X libraries at run time and unloads them at exit, which the
# leak checker reports as leaks of unknown modules; linked, they stay.
function(kr5_keep_x11_linked target)
  find_package(X11 QUIET)
  if(NOT X11_FOUND)
    return()
  endif()
  target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
  foreach(_x X11 Xext Xcursor Xinerama Xrandr Xrender)
    if(TARGET X11::${_x})
      target_link_libraries(${target} PRIVATE X11::${_x})
    endif()
  endforeach()
endfunction()
