# Installs the build into a scratch folder and checks what a user's system gets: the program, the desktop entry,
# the copyright file and the changelog, the three PNG icons at their sizes and the scalable SVG icon (hicolor
# theme). Also checks the ICO and ICNS drawn beside them for packaging elsewhere. Pictures are decoded with
# ImageMagick, the SVG is rendered by GdkPixbuf's SVG loader (librsvg), as a desktop shows it.
# Run as: cmake -DBUILD_DIR=<build> -DSCRATCH=<folder> -P check_install.cmake
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SCRATCH}/usr
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(icons ${SCRATCH}/usr/share/icons/hicolor)
set(checks bin/relvo-config share/applications/relvo-config.desktop share/icons/hicolor/scalable/apps/relvo-config.svg
           share/doc/relvo-config/copyright share/doc/relvo-config/changelog.gz)
foreach(path IN LISTS checks)
  if(NOT EXISTS ${SCRATCH}/usr/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

# SHA-256 of each size's decoded pixels (8-bit RGBA, row by row) as the icon's drawing gives them. They pin the
# picture, whatever encoder writes it: a change of the drawing on purpose updates them.
set(pixels_16 70c815d91640f2f8c8b4304ebb11163577e1481a8299e7da3dd949dedfc5cf1d)
set(pixels_32 bc96bfa97fab42f022245928c1a5acfca62c2be3d1e05b3a9aa9e6b10be23675)
set(pixels_48 3185c2a9c864b0c38732d1cfca634b8b633ca6e317d6bd88cf2459ae2a224275)
set(pixels_128 92113bbea80f2963aac496c30cc2a50fd2295b0ffa5d2f03c140609f838924ff)
set(pixels_256 a7ff8835d3e34143d381184575b1ae1954042cb9e450e83ddcc42d7f52b99e05)
# Upper bounds on the compressed PNGs: the picture is a few flat colours, so each is a small fraction of its
# 4 bytes per pixel (the 256-pixel one was 262 KB stored without compression).
set(bytes_32 2000)
set(bytes_128 8000)
set(bytes_256 16000)

# Checks that the PNG named by `image` (a file, or an image of a container in ImageMagick's file[index] form)
# decodes without a warning to the pixels of the drawing at `size`.
function(check_pixels image size)
  execute_process(COMMAND convert -regard-warnings ${image} -depth 8 rgba:${SCRATCH}/pixels.rgba
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${image} does not decode: ${error}")
  endif()
  file(SHA256 ${SCRATCH}/pixels.rgba digest)
  if(NOT digest STREQUAL "${pixels_${size}}")
    message(FATAL_ERROR "${image} does not show the icon's drawing at ${size} pixels (pixels ${digest})")
  endif()
endfunction()

# Checks a PNG file: its header (size, 8-bit RGBA), its length (compressed) and its pixels.
function(check_png png size)
  # Width and height: big-endian words at bytes 16 and 20; bit depth and colour type: bytes 24 and 25.
  file(READ ${png} header LIMIT 26 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  string(SUBSTRING "${header}" 48 4 format)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${png} is not a PNG")
  endif()
  if(NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "${png} is ${width}x${height}, not ${size}x${size}")
  endif()
  if(NOT format STREQUAL "0806")
    message(FATAL_ERROR "${png} is not 8-bit RGBA (depth and colour type ${format})")
  endif()
  file(SIZE ${png} bytes)
  if(bytes GREATER ${bytes_${size}})
    message(FATAL_ERROR "${png} is ${bytes} bytes: not compressed (at most ${bytes_${size}} expected)")
  endif()
  check_pixels(${png} ${size})
endfunction()

foreach(size IN ITEMS 32 128 256)
  set(png ${icons}/${size}x${size}/apps/relvo-config.png)
  if(NOT EXISTS ${png})
    message(FATAL_ERROR "not installed: ${png}")
  endif()
  check_png(${png} ${size})
endforeach()

# The scalable icon draws the same picture: rendered at 256 pixels it matches the 256-pixel PNG but for the
# anti-aliasing of edges (the PNG averages 4 x 4 samples per pixel, the renderer computes exact coverage).
set(svg ${icons}/scalable/apps/relvo-config.svg)
execute_process(COMMAND gdk-pixbuf-thumbnailer -s 256 ${svg} ${SCRATCH}/svg-256.png
                RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0 OR NOT EXISTS ${SCRATCH}/svg-256.png)
  message(FATAL_ERROR "${svg} does not render: ${error}")
endif()
execute_process(COMMAND identify -format "%wx%h" ${SCRATCH}/svg-256.png OUTPUT_VARIABLE rendered_size)
if(NOT rendered_size STREQUAL "256x256")
  message(FATAL_ERROR "${svg} renders at ${rendered_size}, not 256x256")
endif()
# Pixels whose colour or opacity differs by more than a tenth: edges alone give a few dozen, one lamp moved by a
# hundredth of the tile some hundreds.
execute_process(COMMAND compare -metric AE -fuzz 10% ${SCRATCH}/svg-256.png ${icons}/256x256/apps/relvo-config.png
                        null: ERROR_VARIABLE differing)
if(NOT differing MATCHES "^[0-9]+$" OR differing GREATER 100)
  message(FATAL_ERROR "${svg} does not draw the PNGs' picture: ${differing} of 65536 pixels differ")
endif()

# The ICO holds the PNGs at 16, 32, 48, 128 and 256 pixels; the ICNS holds them at 16, 32, 128 and 256 as
# icp4, icp5, ic07 and ic08 entries.
set(ico ${BUILD_DIR}/icons/relvo-config.ico)
set(index 0)
foreach(size IN ITEMS 16 32 48 128 256)
  check_pixels("${ico}[${index}]" ${size})
  math(EXPR index "${index} + 1")
endforeach()

set(icns ${BUILD_DIR}/icons/relvo-config.icns)
file(SIZE ${icns} icns_bytes)
file(READ ${icns} icns_header LIMIT 8 HEX)
string(SUBSTRING "${icns_header}" 8 8 length_hex)
math(EXPR length "0x${length_hex}")
if(NOT icns_header MATCHES "^69636e73" OR NOT length EQUAL icns_bytes)
  message(FATAL_ERROR "${icns} is not an ICNS of its own length (${icns_header}, ${icns_bytes} bytes)")
endif()
set(offset 8)
set(entries "")
while(offset LESS icns_bytes)
  file(READ ${icns} entry_header OFFSET ${offset} LIMIT 8 HEX)
  string(SUBSTRING "${entry_header}" 0 8 type_hex)
  string(SUBSTRING "${entry_header}" 8 8 length_hex)
  math(EXPR entry_length "0x${length_hex}")
  math(EXPR data_offset "${offset} + 8")
  math(EXPR data_length "${entry_length} - 8")
  execute_process(COMMAND dd if=${icns} of=${SCRATCH}/entry.png bs=4096 skip=${data_offset} count=${data_length}
                          iflag=skip_bytes,count_bytes status=none RESULT_VARIABLE status)
  set(sizes_by_type 69637034 16 69637035 32 69633037 128 69633038 256)
  list(FIND sizes_by_type ${type_hex} found)
  if(NOT status EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "${icns}: unexpected entry ${type_hex} at ${offset}")
  endif()
  math(EXPR found "${found} + 1")
  list(GET sizes_by_type ${found} size)
  check_pixels(${SCRATCH}/entry.png ${size})
  list(APPEND entries ${size})
  math(EXPR offset "${offset} + ${entry_length}")
endwhile()
if(NOT entries STREQUAL "16;32;128;256")
  message(FATAL_ERROR "${icns} holds the sizes ${entries}, not 16, 32, 128, 256")
endif()

file(STRINGS ${SCRATCH}/usr/share/applications/relvo-config.desktop desktop)
foreach(line IN ITEMS "Exec=relvo-config" "Icon=relvo-config" "Name=Relvo Config" "Type=Application")
  list(FIND desktop "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
message(STATUS "installed: program, desktop entry, copyright, changelog, icons 32, 128, 256 and scalable; ICO and "
               "ICNS drawn")
