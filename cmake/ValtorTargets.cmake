# Helpers shared by every folder of the project.

# Warnings are errors in our own code.
# GCC 12 under -fsanitize reports maybe-uninitialized where std::variant code is sound: in that build only,
# they stay warnings.
function(valtor_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    if(VALTOR_SANITIZE)
        target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized)
    endif()
endfunction()

# valtor_library(<name> [DEPS <targets...>])
# One static library from the .cpp/.h files of the calling folder.
function(valtor_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    valtor_warnings(${name})
endfunction()

# valtor_tests(<name> LIBS <targets...>)
# One test program from the test_*.cpp files of the calling folder, each case registered with CTest.
function(valtor_tests name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE valtor_testsupport ${ARG_LIBS})
    valtor_warnings(${name})
    gtest_discover_tests(${name}
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VALTOR_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
        DISCOVERY_TIMEOUT 60)
endfunction()
