# Warnings are on for our own code; third-party headers come in as system includes. They are
# errors only where asked (./test.sh and CI turn QO_WERROR on): a packager's compiler may warn
# where ours does not, and that must not stop their build.
option(QO_WERROR "Treat compiler warnings in the project's own code as errors" OFF)

function(qo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                           -Woverloaded-virtual -Wimplicit-fallthrough)
  # GCC 12's optimiser warns falsely about overlapping copies in std::string concatenation
  # (GCC bug 105329); unoptimised builds are not affected and keep their command lines.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
  endif()
  if(QO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
