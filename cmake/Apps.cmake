# Each executable lives in app/<name>/ with its own CMakeLists.txt.
file(GLOB app_dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/app/*)
foreach(dir ${app_dirs})
  if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endforeach()
