# Fuzz targets for every reader of outside data (fuzz/readers.txt). With PAPER_FUZZ (clang) they
# link libFuzzer; otherwise the replay driver, which runs the seeds and seeded mutations, so the
# test build runs every target for a few seconds under its sanitizers.
file(GLOB PAPER_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/targets/*.cpp)
set(PAPER_FUZZ_CORPUS ${CMAKE_BINARY_DIR}/fuzz-corpus)
set(PAPER_FUZZ_SECONDS 3 CACHE STRING "How long the test run gives each fuzz target")

add_library(paperfuzz_common STATIC ${CMAKE_SOURCE_DIR}/fuzz/fuzz_target.cpp)
target_include_directories(paperfuzz_common PUBLIC ${CMAKE_SOURCE_DIR}/fuzz)
target_link_libraries(paperfuzz_common PUBLIC papersoak)
if(NOT PAPER_FUZZ)
  target_sources(paperfuzz_common PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
endif()

add_executable(papershards_fuzz_seeds ${CMAKE_SOURCE_DIR}/fuzz/make_seeds.cpp)
target_link_libraries(papershards_fuzz_seeds PRIVATE paperfuzz_common)
add_dependencies(papershards_fuzz_seeds resources)

# The corpus is made from content/ at build time, never committed; a fuzz run adds to it.
file(GLOB_RECURSE PAPER_CONTENT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/fuzz-corpus.stamp
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          ${CMAKE_SOURCE_DIR}/fuzz/make-corpus.sh ${CMAKE_SOURCE_DIR}/content ${PAPER_RESOURCES}
          $<TARGET_FILE:papershards_fuzz_seeds> ${PAPER_FUZZ_CORPUS}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/fuzz-corpus.stamp
  DEPENDS papershards_fuzz_seeds ${PAPER_CONTENT_FILES} ${CMAKE_SOURCE_DIR}/fuzz/make-corpus.sh
          ${CMAKE_BINARY_DIR}/audio.stamp
  COMMENT "Making the fuzz corpus")
add_custom_target(fuzz_corpus ALL DEPENDS ${CMAKE_BINARY_DIR}/fuzz-corpus.stamp)

set(PAPER_FUZZ_NAMES "")
foreach(src ${PAPER_FUZZ_TARGETS})
  get_filename_component(name ${src} NAME_WE)
  list(APPEND PAPER_FUZZ_NAMES ${name})
  add_executable(fuzz_${name} ${src})
  target_link_libraries(fuzz_${name} PRIVATE paperfuzz_common)
  if(PAPER_FUZZ)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endif()
  add_dependencies(fuzz_${name} fuzz_corpus)
  if(PAPER_TESTS OR PAPER_FUZZ)
    add_test(NAME fuzz.${name}
      COMMAND fuzz_${name} -max_total_time=${PAPER_FUZZ_SECONDS} -seed=1 -timeout=30
              -rss_limit_mb=4096 -print_final_stats=1 ${PAPER_FUZZ_CORPUS}/${name}
              ${PAPER_FUZZ_CORPUS}-whole/${name}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    # The level target keeps one game for the whole run, on purpose.
    if(name STREQUAL "level_snapshot")
      set_tests_properties(fuzz.${name} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
    endif()
  endif()
endforeach()
string(REPLACE ";" " " PAPER_FUZZ_NAMES_TEXT "${PAPER_FUZZ_NAMES}")
file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${PAPER_FUZZ_NAMES_TEXT}\n")
add_custom_target(fuzz_all DEPENDS fuzz_corpus)
foreach(name ${PAPER_FUZZ_NAMES})
  add_dependencies(fuzz_all fuzz_${name})
endforeach()

if(PAPER_TESTS OR PAPER_FUZZ)
  add_test(NAME fuzz.every_reader_has_a_target COMMAND ${CMAKE_SOURCE_DIR}/fuzz/check-readers.sh)
endif()
