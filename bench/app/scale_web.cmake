# jokeradio_scale: the web app with the scale bench in it, a page of its own in
# ${CMAKE_BINARY_DIR}/bench/app/www/ (the app's shell, pictures and fonts beside this build of
# jokeradio.js/.wasm/.data), served by the joke server like the app. Not built by default:
# bench/app/scale_web.sh builds it.
set(scale_www ${CMAKE_BINARY_DIR}/bench/app/www)
add_executable(jokeradio_scale EXCLUDE_FROM_ALL scale_bench_web.cpp scale_cases.cpp
                                                scale_measure.cpp)
jr_web_app_link(jokeradio_scale ${scale_www})
if(TARGET jokeradio_shell)
  add_dependencies(jokeradio_scale jokeradio_shell)
endif()
set(app_www ${CMAKE_BINARY_DIR}/www)
set(shell_copies)
foreach(f index.html page.js durable.js audio_worklet.js sw.js manifest.webmanifest icon.svg)
  list(APPEND shell_copies COMMAND ${CMAKE_COMMAND} -E copy ${app_www}/${f} ${scale_www}/${f})
endforeach()
foreach(d pictures fonts loops scripts)
  list(APPEND shell_copies COMMAND ${CMAKE_COMMAND} -E copy_directory ${app_www}/${d}
       ${scale_www}/${d})
endforeach()
add_custom_command(TARGET jokeradio_scale POST_BUILD ${shell_copies}
                   COMMENT "the app's shell beside the scale bench's page in ${scale_www}")
