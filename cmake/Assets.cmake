# Cooks the game's assets into ${CMAKE_BINARY_DIR}/assets (target bungeo_assets, part of ALL):
#   assets/Sprites/<path>.sheet.json + SVGs  -> Sprites/<path>.qoi + Sprites/<path>.json
#   assets/Sounds/<path>.sound.json          -> Sounds/<path>.wav
#   the Nanum fonts of the system            -> Fonts/Title.ttf, TitleBold.ttf, Body.ttf, BodyBold.ttf
#   assets/{Prefabs,Scenes,TitleData,UpdateList,Animations,Strings}/ copied as they are.
# Every sheet and sound is its own build step, so only what changed is cooked again.
# Formats and how to add an asset: docs/assets.md.

find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found; it rasterises the sprite SVGs. Install the Debian package "
    "librsvg2-bin (scripts/install-deps installs it).")
endif()

set(BUNGEO_ASSET_SOURCE ${PROJECT_SOURCE_DIR}/assets)
set(BUNGEO_ASSET_OUTPUT ${CMAKE_BINARY_DIR}/assets)

# --- host tools ----------------------------------------------------------------------------------

file(GLOB bungeo_cook_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/cook/*.cpp)
add_library(bungeo_cook STATIC ${bungeo_cook_sources})
target_include_directories(bungeo_cook PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(bungeo_cook PUBLIC SDL2::SDL2 SDL2_image::SDL2_image nlohmann_json::nlohmann_json)
target_compile_options(bungeo_cook PRIVATE ${BUNGEO_WARNINGS})

function(bungeo_tool NAME DIR)
  add_executable(${NAME} ${PROJECT_SOURCE_DIR}/tools/${DIR}/main.cpp)
  target_link_libraries(${NAME} PRIVATE bungeo_cook ${ARGN})
  target_compile_options(${NAME} PRIVATE ${BUNGEO_WARNINGS})
  set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endfunction()
bungeo_tool(bungeo-cook-sheet cook-sheet)
bungeo_tool(bungeo-synth synth)
bungeo_tool(bungeo-contact-sheet contact-sheet SDL2_ttf::SDL2_ttf)

# The cookers may be built with the sanitizers; leak reports from the image and font libraries
# they call must not fail the asset build.
set(bungeo_tool_env ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)

set(bungeo_asset_outputs)

# --- sprite sheets -------------------------------------------------------------------------------

file(GLOB_RECURSE bungeo_sheet_sources CONFIGURE_DEPENDS ${BUNGEO_ASSET_SOURCE}/Sprites/*.sheet.json)
foreach(sheet ${bungeo_sheet_sources})
  file(RELATIVE_PATH rel ${BUNGEO_ASSET_SOURCE}/Sprites ${sheet})
  string(REGEX REPLACE "\\.sheet\\.json$" "" rel ${rel})
  get_filename_component(sheet_dir ${sheet} DIRECTORY)

  # The SVGs a sheet lists are its dependencies; a sheet that does not parse here depends on every
  # SVG beside it and the cooker reports the error when it runs.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sheet})
  file(READ ${sheet} sheet_text)
  set(svgs)
  string(JSON count ERROR_VARIABLE json_error LENGTH "${sheet_text}" sprites)
  if(json_error)
    file(GLOB_RECURSE svgs ${sheet_dir}/*.svg)
  elseif(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON svg ERROR_VARIABLE json_error GET "${sheet_text}" sprites ${i} svg)
      if(NOT json_error)
        list(APPEND svgs ${sheet_dir}/${svg})
      endif()
    endforeach()
  endif()

  set(image ${BUNGEO_ASSET_OUTPUT}/Sprites/${rel}.qoi)
  set(slices ${BUNGEO_ASSET_OUTPUT}/Sprites/${rel}.json)
  add_custom_command(OUTPUT ${image} ${slices}
    COMMAND ${bungeo_tool_env} $<TARGET_FILE:bungeo-cook-sheet> ${RSVG_CONVERT} ${sheet} ${image} ${slices}
    DEPENDS ${sheet} ${svgs} bungeo-cook-sheet
    COMMENT "Cooking sprite sheet Sprites/${rel}"
    VERBATIM)
  list(APPEND bungeo_asset_outputs ${image} ${slices})
endforeach()

# --- sounds --------------------------------------------------------------------------------------

file(GLOB_RECURSE bungeo_sound_sources CONFIGURE_DEPENDS ${BUNGEO_ASSET_SOURCE}/Sounds/*.sound.json)
foreach(recipe ${bungeo_sound_sources})
  file(RELATIVE_PATH rel ${BUNGEO_ASSET_SOURCE}/Sounds ${recipe})
  string(REGEX REPLACE "\\.sound\\.json$" "" rel ${rel})
  set(wav ${BUNGEO_ASSET_OUTPUT}/Sounds/${rel}.wav)
  add_custom_command(OUTPUT ${wav}
    COMMAND ${bungeo_tool_env} $<TARGET_FILE:bungeo-synth> ${recipe} ${wav}
    DEPENDS ${recipe} bungeo-synth
    COMMENT "Synthesising sound Sounds/${rel}"
    VERBATIM)
  list(APPEND bungeo_asset_outputs ${wav})
endforeach()

# --- fonts ---------------------------------------------------------------------------------------

# Each role takes the first face found, in order of preference. With no Nanum font at all the
# build still succeeds; the game then stops at start-up and names the package fonts-nanum.
set(BUNGEO_FONT_DIR /usr/share/fonts/truetype/nanum CACHE PATH "Folder holding the Nanum TrueType fonts")
set(bungeo_font_roles
  "Title:NanumSquareRoundR.ttf,NanumSquareR.ttf,NanumBarunGothic.ttf,NanumGothic.ttf"
  "TitleBold:NanumSquareRoundB.ttf,NanumSquareB.ttf,NanumBarunGothicBold.ttf,NanumGothicBold.ttf"
  "Body:NanumGothic.ttf,NanumBarunGothic.ttf,NanumSquareR.ttf"
  "BodyBold:NanumGothicBold.ttf,NanumBarunGothicBold.ttf,NanumSquareB.ttf")
set(BUNGEO_FONT_CHOICES)
foreach(role_spec ${bungeo_font_roles})
  string(REPLACE ":" ";" role_parts ${role_spec})
  list(GET role_parts 0 role)
  list(GET role_parts 1 candidates)
  string(REPLACE "," ";" candidates ${candidates})
  set(font "")
  foreach(candidate ${candidates})
    if(EXISTS ${BUNGEO_FONT_DIR}/${candidate})
      set(font ${BUNGEO_FONT_DIR}/${candidate})
      break()
    endif()
  endforeach()
  if(font)
    set(out ${BUNGEO_ASSET_OUTPUT}/Fonts/${role}.ttf)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy ${font} ${out}
      DEPENDS ${font}
      COMMENT "Copying font ${role}.ttf"
      VERBATIM)
    list(APPEND bungeo_asset_outputs ${out})
    # The install links each role to the system's font instead of shipping a copy (cmake/Install.cmake).
    list(APPEND BUNGEO_FONT_CHOICES "${role}.ttf=${font}")
  else()
    message(WARNING "No Nanum font for ${role}.ttf in ${BUNGEO_FONT_DIR}; install the Debian package "
      "fonts-nanum or the game will not start.")
  endif()
endforeach()

# --- advert cards --------------------------------------------------------------------------------

# The in-process service's house cards: assets/Adverts/<id>.json beside <id>.svg becomes the pair
# the card directory holds, Adverts/<id>.json and Adverts/<id>.png (docs/adverts.md).
file(GLOB bungeo_advert_cards CONFIGURE_DEPENDS ${BUNGEO_ASSET_SOURCE}/Adverts/*.json)
foreach(card ${bungeo_advert_cards})
  get_filename_component(id ${card} NAME_WE)
  set(svg ${BUNGEO_ASSET_SOURCE}/Adverts/${id}.svg)
  set(png ${BUNGEO_ASSET_OUTPUT}/Adverts/${id}.png)
  set(json ${BUNGEO_ASSET_OUTPUT}/Adverts/${id}.json)
  add_custom_command(OUTPUT ${png} ${json}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BUNGEO_ASSET_OUTPUT}/Adverts
    COMMAND ${RSVG_CONVERT} --format=png --output=${png} ${svg}
    COMMAND ${CMAKE_COMMAND} -E copy ${card} ${json}
    DEPENDS ${card} ${svg}
    COMMENT "Cooking advert card Adverts/${id}"
    VERBATIM)
  list(APPEND bungeo_asset_outputs ${png} ${json})
endforeach()

# --- text assets ---------------------------------------------------------------------------------

# A folder is copied whole (old copy removed first) whenever any file in it changes, so a deleted
# template does not linger in the build.
foreach(dir Prefabs Scenes TitleData UpdateList Animations Strings)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${BUNGEO_ASSET_SOURCE}/${dir}/*)
  if(NOT files)
    continue()
  endif()
  set(stamp ${CMAKE_BINARY_DIR}/asset-stamps/${dir}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${BUNGEO_ASSET_OUTPUT}/${dir}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${BUNGEO_ASSET_SOURCE}/${dir} ${BUNGEO_ASSET_OUTPUT}/${dir}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/asset-stamps
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files}
    COMMENT "Copying assets/${dir}"
    VERBATIM)
  list(APPEND bungeo_asset_outputs ${stamp})
endforeach()

add_custom_target(bungeo_assets ALL DEPENDS ${bungeo_asset_outputs})

# --- tests of the tools --------------------------------------------------------------------------

# The test executables under tests/tools/ are made by bungeo_tests() after this file is read, so
# they are given the cook library and the tool paths once the whole top-level file has run.
function(bungeo_wire_tool_tests)
  file(GLOB areas LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/tools/*)
  foreach(area_dir ${areas})
    get_filename_component(area ${area_dir} NAME)
    if(TARGET test_tools_${area})
      target_link_libraries(test_tools_${area} PRIVATE bungeo_cook)
      target_compile_definitions(test_tools_${area} PRIVATE
        BUNGEO_RSVG_CONVERT="${RSVG_CONVERT}"
        BUNGEO_TEST_FIXTURES="${area_dir}/fixtures")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL bungeo_wire_tool_tests)
