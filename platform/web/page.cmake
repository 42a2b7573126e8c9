# jr_web_page(entry.cpp): builds the web app into ${CMAKE_BINARY_DIR}/www/: jokeradio.js,
# jokeradio.wasm, jokeradio.data (layout, configuration, loops), the page and its service
# worker, manifest and icons, the pictures and the fonts, each compressible file also packed as
# .br and .gz; the folder the joke server serves at
# /app/ (joke-server --web-app build/web/www).
# jr_web_app_link(target folder): links a page of the app (the app and the web platform, its
# memory, the preloaded layout and configuration) as jokeradio.js/.wasm/.data into folder; the
# app's page and the scale bench's page are linked alike, so their memory starts and grows alike.
function(jr_web_app_link target folder)
  target_link_libraries(${target} PRIVATE jr_web jr_app)
  jr_warnings(${target})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME jokeradio SUFFIX ".js"
                                             RUNTIME_OUTPUT_DIRECTORY ${folder})
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=33554432
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    -sEXIT_RUNTIME=0
    "SHELL:--preload-file ${JR_SOURCE_DIR}/assets/layout.json@/assets/layout.json"
    "SHELL:--preload-file ${JR_SOURCE_DIR}/assets/config.json@/assets/config.json")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${JR_SOURCE_DIR}/assets/layout.json ${JR_SOURCE_DIR}/assets/config.json)
endfunction()

function(jr_web_page entry)
  set(out ${CMAKE_BINARY_DIR}/www)
  add_executable(jokeradio ${entry})
  jr_web_app_link(jokeradio ${out})

  # The shell, the pictures, the fonts (the desktop's own: fonts-dejavu-core, fonts-comic-neue)
  # and the scripts the page can run (?script=NAME).
  file(GLOB shell CONFIGURE_DEPENDS ${JR_SOURCE_DIR}/platform/web/shell/*)
  file(GLOB pictures CONFIGURE_DEPENDS ${JR_SOURCE_DIR}/assets/pictures/*)
  # The loops are fetched after the first frame (platform/web/late_loops.h), not preloaded.
  file(GLOB loops CONFIGURE_DEPENDS ${JR_SOURCE_DIR}/assets/loops/*.mp3)
  file(GLOB scripts CONFIGURE_DEPENDS ${JR_SOURCE_DIR}/tests/e2e/web/*.script
       ${JR_SOURCE_DIR}/platform/web/scripts/*.script)
  set(fonts /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
            /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
            /usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf)
  # The fonts trimmed to the characters the app shows (fontTools, python3-fonttools); whole
  # when fontTools is missing.
  execute_process(COMMAND /usr/bin/python3 -c "import fontTools.subset" RESULT_VARIABLE no_subsetter
                  OUTPUT_QUIET ERROR_QUIET)
  if(no_subsetter EQUAL 0)
    set(font_cmd COMMAND /usr/bin/python3 ${JR_SOURCE_DIR}/platform/web/subset_fonts.py ${out}/fonts
                 ${JR_SOURCE_DIR} ${fonts})
  else()
    message(STATUS "python3-fonttools missing: the web fonts are served whole")
    set(font_cmd COMMAND ${CMAKE_COMMAND} -E copy ${fonts} ${out}/fonts/)
  endif()
  find_program(RSVG_CONVERT rsvg-convert)
  set(icon ${JR_SOURCE_DIR}/platform/web/shell/icon.svg)
  set(icon_cmds)
  if(RSVG_CONVERT)
    set(icon_cmds
      COMMAND ${RSVG_CONVERT} -w 192 -h 192 ${icon} -o ${out}/icon-192.png
      COMMAND ${RSVG_CONVERT} -w 512 -h 512 ${icon} -o ${out}/icon-512.png)
  endif()
  add_custom_command(OUTPUT ${out}/.shell-stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/pictures ${out}/fonts ${out}/scripts ${out}/loops
    COMMAND ${CMAKE_COMMAND} -E copy ${shell} ${out}/
    COMMAND ${CMAKE_COMMAND} -E copy ${pictures} ${out}/pictures/
    COMMAND ${CMAKE_COMMAND} -E copy ${loops} ${out}/loops/
    ${font_cmd}
    COMMAND ${CMAKE_COMMAND} -E copy ${scripts} ${out}/scripts/
    ${icon_cmds}
    COMMAND ${CMAKE_COMMAND} -E touch ${out}/.shell-stamp
    DEPENDS ${shell} ${pictures} ${loops} ${scripts} ${JR_SOURCE_DIR}/assets/layout.json
            ${JR_SOURCE_DIR}/platform/web/subset_fonts.py
    COMMENT "web app shell, pictures, fonts and scripts into ${out}")
  add_custom_target(jokeradio_shell ALL DEPENDS ${out}/.shell-stamp)
  add_dependencies(jokeradio jokeradio_shell)

  # Every compressible file also as NAME.br and NAME.gz, packed once here rather than by the
  # server at each start (brotli and zopfli; the server sends them when the browser accepts).
  # Runs at every build; only what changed is packed again.
  find_program(BROTLI brotli REQUIRED)
  find_program(ZOPFLI zopfli REQUIRED)
  add_custom_target(jokeradio_packed ALL
    COMMAND /usr/bin/python3 ${JR_SOURCE_DIR}/platform/web/precompress.py ${out}
    COMMENT "the web app's files precompressed (brotli, zopfli)")
  add_dependencies(jokeradio_packed jokeradio jokeradio_shell)
endfunction()
