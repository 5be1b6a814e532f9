# Fuzz targets: one folder per reader under tests/fuzz/<name>/ with one source that defines
# LLVMFuzzerTestOneInput, its seed inputs in seeds/ and every input that ever broke it in crashes/.
#
# With BUNGEO_FUZZ (clang only) each becomes fuzz_<name>, linked with libFuzzer; ./fuzz runs them.
# In the test build each becomes test_fuzz_<name>: the same entry function fed every seed and crash
# file by tests/fuzz/Replay.cpp, run by ./test under the sanitizers of that build.

function(bungeo_fuzz_dirs out)
  file(GLOB dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/fuzz/*)
  set(found)
  foreach(dir ${dirs})
    if(IS_DIRECTORY ${dir})
      file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
      if(srcs)
        list(APPEND found ${dir})
      endif()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A target of the backend (http_*, service_*) links only the service, as its tests do; the others
# link the game, which brings the engine and the service. Only what the entry function reaches is
# linked in.
function(bungeo_fuzz_link target name)
  if(name MATCHES "^(http|service)_")
    target_link_libraries(${target} PRIVATE bungeo_service)
  else()
    target_link_libraries(${target} PRIVATE bungeo_game)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${BUNGEO_WARNINGS})
endfunction()

function(bungeo_fuzz_targets)
  bungeo_fuzz_dirs(dirs)
  foreach(dir ${dirs})
    get_filename_component(name ${dir} NAME)
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    add_executable(fuzz_${name} ${srcs})
    bungeo_fuzz_link(fuzz_${name} ${name})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    list(APPEND names fuzz_${name})
  endforeach()
  add_custom_target(bungeo_fuzz DEPENDS ${names})
endfunction()

function(bungeo_fuzz_replays)
  bungeo_fuzz_dirs(dirs)
  foreach(dir ${dirs})
    get_filename_component(name ${dir} NAME)
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    add_executable(test_fuzz_${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/fuzz/Replay.cpp)
    bungeo_fuzz_link(test_fuzz_${name} ${name})
    if(TARGET bungeo_assets)
      add_dependencies(test_fuzz_${name} bungeo_assets)
    endif()
    add_test(NAME fuzz/${name} COMMAND test_fuzz_${name} ${dir}/seeds ${dir}/crashes)
    set_tests_properties(fuzz/${name} PROPERTIES TIMEOUT 900
      ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;BUNGEO_ASSET_DIR=${PROJECT_BINARY_DIR}/assets")
  endforeach()
endfunction()
