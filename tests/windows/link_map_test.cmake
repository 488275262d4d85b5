# What the program's link map says was linked for the program's own code:
# libstdc++'s verbose terminate handler and the demangler it calls are not
# (shell/win32/terminate_handler.cpp replaces them), and neither the shell nor
# the Win32 support library brings in the standard library's file system,
# streams or locales.
# Usage: cmake -DMAP=<program>.map -P link_map_test.cmake
file(READ "${MAP}" map)
string(FIND "${map}" "Archive member included to satisfy reference by file (symbol)" begin)
string(FIND "${map}" "Discarded input sections" end)
if(begin EQUAL -1 OR end EQUAL -1)
  message(FATAL_ERROR "${MAP} has no list of the archive members included")
endif()
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${map}" ${begin} ${length} members)
# Each member on a line of its own, then the file and symbol that pulled it in.
string(REGEX REPLACE "\n[ \t]+" " <- " members "${members}")
string(REPLACE ";" "," members "${members}")
string(REPLACE "\n" ";" members "${members}")
set(failures 0)
foreach(line IN LISTS members)
  if(line MATCHES "^[^ ]*libstdc\\+\\+\\.a\\((vterminate|cp-demangle)\\.o\\) <-")
    message(SEND_ERROR "linked, though the program has its own terminate handler: ${line}")
    math(EXPR failures "${failures} + 1")
  elseif(line MATCHES "^[^ ]*libstdc\\+\\+\\.a\\([^)]*(fs_|stream|ios|locale|codecvt|facets)[^)]*\\) <- [^ ]*(shell/win32/|win32/libslm_win32)")
    message(SEND_ERROR "pulled in by the shell or the Win32 support library: ${line}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures EQUAL 0)
  message(STATUS "no verbose terminate handler, no file system, streams or locales for the shell")
endif()
