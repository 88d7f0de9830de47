# Helpers shared by every folder's CMakeLists.txt.
#
# shell_library(NAME <target> [DEPS ...] [PUBLIC_DEPS ...] [LUA_DEPS ...] [WITH_LUA])
#   A static library of every .cpp in the current folder. Lua bindings (Foo_lua.cpp beside
#   Foo.cpp, and the room's registry lua_<room>.cpp) go into a second library <target>_lua,
#   which links <target>, the Lua glue (engine_lua_publish) and LUA_DEPS, so <target> itself
#   never sees the Lua headers. WITH_LUA: the whole library is Lua-side (no split).
# shell_tests(NAME <target> [DEPS ...])
#   A GoogleTest executable of every .cpp in the current folder, registered with CTest.
# shell_bench(NAME <target> [DEPS ...])
#   A Google Benchmark executable of the listed sources (or every .cpp in the folder).

function(shell_library)
  cmake_parse_arguments(A "WITH_LUA" "NAME" "DEPS;PUBLIC_DEPS;LUA_DEPS;SOURCES" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set(binding_sources "")
  if(A_WITH_LUA)
    list(APPEND A_PUBLIC_DEPS engine_lua_publish ${A_LUA_DEPS})
  else()
    foreach(source IN LISTS A_SOURCES)
      get_filename_component(file ${source} NAME)
      if(file MATCHES "_lua\\.cpp$" OR file MATCHES "^lua_.*\\.cpp$")
        list(APPEND binding_sources ${source})
      endif()
    endforeach()
    if(binding_sources)
      list(REMOVE_ITEM A_SOURCES ${binding_sources})
    endif()
  endif()
  if(NOT A_SOURCES)
    # A room that has only headers so far.
    add_library(${A_NAME} INTERFACE)
    target_include_directories(${A_NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${A_NAME} INTERFACE shell_options ${A_PUBLIC_DEPS} ${A_DEPS})
  else()
    add_library(${A_NAME} STATIC ${A_SOURCES})
    target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${A_NAME} PUBLIC shell_options ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
  endif()
  if(binding_sources)
    add_library(${A_NAME}_lua STATIC ${binding_sources})
    target_link_libraries(${A_NAME}_lua PUBLIC ${A_NAME} engine_lua_publish ${A_LUA_DEPS})
  endif()
endfunction()

function(shell_tests)
  cmake_parse_arguments(A "" "NAME" "DEPS;SOURCES" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT A_SOURCES)
    return()  # a test folder that has no tests yet
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE shell_options ${A_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${A_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "SHELL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
               ENVIRONMENT_MODIFICATION "SHELL_BUILD_DIR=set:${PROJECT_BINARY_DIR}")
endfunction()

function(shell_bench)
  cmake_parse_arguments(A "" "NAME" "DEPS;SOURCES" ${ARGN})
  if(NOT SHELL_BENCH)
    return()
  endif()
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE shell_options ${A_DEPS} bench_support benchmark::benchmark)
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  add_dependencies(bench_all ${A_NAME})
endfunction()
