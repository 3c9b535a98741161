# Warnings are errors in our own code; third-party headers come in as system includes.
function(qo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                           -Woverloaded-virtual -Wimplicit-fallthrough -Werror)
endfunction()
