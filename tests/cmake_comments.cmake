# Fails when a CMake file of the project reads as if clang-format had formatted it as C++: a
# comment line whose "#" is followed directly by text ("#Text helpers", the preprocessor
# directive clang-format takes it for), which the project's CMake files never have.
#   cmake -DFILES=<file;file...> -P cmake_comments.cmake
cmake_minimum_required(VERSION 3.25)

set(faults "")
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # "#" alone, "# text", "#!" and the bracket comment "#[[" are CMake's own.
    if(line MATCHES "^[ \t]*#[^ \t#![]")
      string(APPEND faults "\n  ${file}:${number}: ${line}")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "CMake files formatted as C++ (restore them, and format only C and C++ "
                      "sources with clang-format):${faults}")
endif()
list(LENGTH FILES count)
if(count EQUAL 0)
  message(FATAL_ERROR "no CMake file was given")
endif()
