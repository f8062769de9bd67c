# Our own code builds without warnings; JUCE's headers come in as SYSTEM.
function(kr5_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
