# The browser test: headless Chromium plays the browser build (build-web/dist, made by
# scripts/build-web, which ./test runs first) served by this build's bungeo-server --web, on the
# in-page backend and on the server's. tests/web/play.mjs says what it checks.
if(BUNGEO_TESTS AND TARGET bungeo-server)
  find_program(BUNGEO_NODE node)
  if(BUNGEO_NODE)
    add_test(NAME web/browser
      COMMAND ${BUNGEO_NODE} ${PROJECT_SOURCE_DIR}/tests/web/play.mjs --server $<TARGET_FILE:bungeo-server>
        --dist ${PROJECT_SOURCE_DIR}/build-web/dist)
    # The page's threads and SwiftShader's drawing are slow beside a full parallel test run.
    set_tests_properties(web/browser PROPERTIES TIMEOUT 900)
  endif()
endif()
