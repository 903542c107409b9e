# Random hands and sudden death (docs/reliability.md): programs of the test build, with a short
# seeded session of each in the tests; `make soak` runs them long.
add_library(papersoak STATIC ${CMAKE_SOURCE_DIR}/soak/headless_game.cpp
            ${CMAKE_SOURCE_DIR}/soak/state_compare.cpp)
target_include_directories(papersoak PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(papersoak PUBLIC ${PAPER_CORE})

add_executable(papershards_soak ${CMAKE_SOURCE_DIR}/soak/random_hands.cpp)
target_link_libraries(papershards_soak PRIVATE papersoak)
add_dependencies(papershards_soak resources)
add_executable(papershards_sudden_death ${CMAKE_SOURCE_DIR}/soak/sudden_death.cpp)
target_link_libraries(papershards_sudden_death PRIVATE papersoak)
add_dependencies(papershards_sudden_death resources)

set(PAPER_SOAK_EVENTS 1500 CACHE STRING "Random events per level in the test run")
set(PAPER_DEATH_TRIALS 24 CACHE STRING "Kills in the test run")
if(PAPER_TESTS)
  file(GLOB PAPER_LEVEL_SCENES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/Scenes/Level*.jsonc)
  foreach(scene_file ${PAPER_LEVEL_SCENES})
    get_filename_component(scene ${scene_file} NAME_WE)
    add_test(NAME soak.random_hands.${scene}
      COMMAND papershards_soak --scene ${scene} --events ${PAPER_SOAK_EVENTS} --seed 1
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endforeach()
  add_test(NAME soak.sudden_death
    COMMAND papershards_sudden_death --trials ${PAPER_DEATH_TRIALS} --seed 1
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
