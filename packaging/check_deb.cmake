# Builds the Debian package into a scratch folder, as `make package` does, and checks it: it holds the program,
# the desktop entry, the icons, the copyright file and the changelog of its version; its Depends is the page's
# font and what is computed from the program (each library the program links, named by the package that holds it
# on this system, and no other package); this system meets every relation; and the distribution's own checkers
# find no error: desktop-file-validate in the desktop entry, lintian in the package (its warnings are shown).
# Run as: cmake -DBUILD_DIR=<build> -DSCRATCH=<folder> -DCPACK=<cpack> -P check_deb.cmake
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${SCRATCH}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB debs ${SCRATCH}/*.deb)
list(LENGTH debs count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages (status ${status}):\n${output}")
endif()
list(GET debs 0 deb)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE error
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}): ${error}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

run(dpkg-deb -x ${deb} ${SCRATCH}/root)
foreach(path IN ITEMS bin/relvo-config share/applications/relvo-config.desktop
                      share/icons/hicolor/32x32/apps/relvo-config.png share/icons/hicolor/128x128/apps/relvo-config.png
                      share/icons/hicolor/256x256/apps/relvo-config.png
                      share/icons/hicolor/scalable/apps/relvo-config.svg share/doc/relvo-config/copyright
                      share/doc/relvo-config/changelog.gz)
  if(NOT EXISTS ${SCRATCH}/root/usr/${path})
    message(FATAL_ERROR "${deb} lacks /usr/${path}")
  endif()
endforeach()

# The packages that hold the libraries the program links (its NEEDED entries) for this system's architecture.
run(dpkg-architecture -qDEB_HOST_MULTIARCH)
set(multiarch ${output})
run(dpkg-architecture -qDEB_HOST_ARCH)
set(arch ${output})
run(readelf --dynamic --wide ${SCRATCH}/root/usr/bin/relvo-config)
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed_lines "${output}")
set(linked "")
foreach(line IN LISTS needed_lines)
  string(REGEX REPLACE ".*\\[([^]]+)\\]$" "\\1" library "${line}")
  run(dpkg-query --search "*/${multiarch}/${library}")
  string(REGEX MATCH "^[^:, ]+" holder "${output}")
  list(APPEND linked ${holder})
endforeach()
list(REMOVE_DUPLICATES linked)
# The page's font is a dependency too: the layout is made for Liberation Sans.
set(font fonts-liberation2)
list(APPEND linked ${font})
list(SORT linked)
foreach(library IN ITEMS libwebkit2gtk-4.1-0 libgtk-3-0 libudev1 libbrotli1 libc6)
  list(FIND linked ${library} found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the program links no library of ${library} (it links those of ${linked})")
  endif()
endforeach()

# Depends: relations separated by commas, alternatives by bars, each a name with an optional "(op version)".
run(dpkg-deb --field ${deb} Depends)
set(depends "${output}")
string(REPLACE ", " ";" relations "${depends}")
set(named "")
foreach(relation IN LISTS relations)
  string(REPLACE " | " ";" alternatives "${relation}")
  set(met OFF)
  foreach(alternative IN LISTS alternatives)
    if(NOT alternative MATCHES "^([a-z0-9][a-z0-9.+-]+)( \\((<<|<=|=|>=|>>) ([^)]+)\\))?$")
      message(FATAL_ERROR "Depends has a malformed relation \"${alternative}\": ${depends}")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(operator "${CMAKE_MATCH_3}")
    set(version "${CMAKE_MATCH_4}")
    list(APPEND named ${name})
    # A package of this architecture, or one for all (the font).
    foreach(qualifier IN ITEMS ${arch} all)
      execute_process(COMMAND dpkg-query --show "--showformat=\${db:Status-Abbrev}|\${Version}" ${name}:${qualifier}
                      OUTPUT_VARIABLE installed ERROR_QUIET)
      if(installed MATCHES "^ii ")
        break()
      endif()
    endforeach()
    if(installed MATCHES "^ii \\|(.+)$")
      set(installed_version ${CMAKE_MATCH_1})
      if(operator STREQUAL "")
        set(met ON)
      else()
        execute_process(COMMAND dpkg --compare-versions ${installed_version} ${operator} ${version}
                        RESULT_VARIABLE compared)
        if(compared EQUAL 0)
          set(met ON)
        endif()
      endif()
    endif()
  endforeach()
  if(NOT met)
    message(FATAL_ERROR "this system does not meet \"${relation}\" of Depends: ${depends}")
  endif()
endforeach()
list(REMOVE_DUPLICATES named)
list(SORT named)
if(NOT named STREQUAL linked)
  message(FATAL_ERROR "Depends is not the font and what is computed from the program.\n"
                      "Depends: ${depends}\nexpected: ${linked}")
endif()

# The changelog's latest entry is the package's version.
run(dpkg-deb --field ${deb} Version)
set(version ${output})
file(MAKE_DIRECTORY ${SCRATCH}/changelog)
execute_process(COMMAND gzip -dc ${SCRATCH}/root/usr/share/doc/relvo-config/changelog.gz
                OUTPUT_FILE ${SCRATCH}/changelog/changelog RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the changelog does not decompress (gzip ${status})")
endif()
run(dpkg-parsechangelog -l ${SCRATCH}/changelog/changelog -S Version)
if(NOT output STREQUAL version)
  message(FATAL_ERROR "the changelog's latest entry is version ${output}, the package's version is ${version}")
endif()

# What a distribution checks (scripts/deps.sh installs both tools): errors fail, lintian's warnings are shown.
foreach(tool IN ITEMS desktop-file-validate lintian)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message(FATAL_ERROR "${tool} is not installed (scripts/deps.sh installs it)")
  endif()
endforeach()
execute_process(COMMAND desktop-file-validate ${SCRATCH}/root/usr/share/applications/relvo-config.desktop
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR output MATCHES "error:")
  message(FATAL_ERROR "desktop-file-validate rejects the desktop entry:\n${output}")
endif()
execute_process(COMMAND lintian --fail-on error ${deb}
                RESULT_VARIABLE status OUTPUT_VARIABLE lintian_output ERROR_VARIABLE lintian_error)
string(REGEX REPLACE "[^\n]*running with root privileges is not recommended![^\n]*\n?" "" lintian_error
       "${lintian_error}")
if(NOT status EQUAL 0 OR lintian_output MATCHES "(^|\n)E: ")
  message(FATAL_ERROR "lintian finds errors in ${deb} (status ${status}):\n${lintian_output}${lintian_error}")
endif()
if(NOT lintian_output STREQUAL "")
  message(STATUS "lintian:\n${lintian_output}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
message(STATUS "${deb}: Depends: ${depends}")
