# SPDX-License-Identifier: GPL-3.0-or-later
# Each platform's own source files are named one by one; every other file of a folder is
# built on both. A file that looks like one platform's own (under a console/terminal or
# console/windows folder, or "posix" or "windows" in its name) and is named in neither list
# fails the configuration: left to a pattern, it would be built on the wrong platform or
# silently left out of one. A listed file that is gone fails it too.

# Keeps in the list `sources_var` (absolute paths under `base`) the files shared by both
# platforms and those of this platform's list; `posix_var` and `windows_var` name the
# lists, paths relative to `base`.
function(tolmir_platform_filter sources_var base posix_var windows_var)
  foreach(file IN LISTS ${posix_var} ${windows_var})
    if(NOT EXISTS ${base}/${file})
      message(FATAL_ERROR "${base}/${file} is named in ${posix_var} or ${windows_var} but does not exist")
    endif()
  endforeach()
  if(WIN32)
    set(own ${${windows_var}})
  else()
    set(own ${${posix_var}})
  endif()
  set(kept)
  foreach(path IN LISTS ${sources_var})
    file(RELATIVE_PATH file ${base} ${path})
    if(file IN_LIST ${posix_var} OR file IN_LIST ${windows_var})
      if(file IN_LIST own)
        list(APPEND kept ${path})
      endif()
    elseif(file MATCHES "(^|/)console/(terminal|windows)/|(posix|windows)[^/]*$")
      message(FATAL_ERROR "${base}/${file} looks like one platform's own file but is named in "
        "neither ${posix_var} nor ${windows_var}: name it in the list of its platform "
        "(or rename a file both platforms build)")
    else()
      list(APPEND kept ${path})
    endif()
  endforeach()
  set(${sources_var} ${kept} PARENT_SCOPE)
endfunction()
