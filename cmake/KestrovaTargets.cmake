# One static library per subsystem group: every .cpp in the folder (and its
# sub-folders) belongs to it, so adding a unit needs no edit here. A
# sub-folder with a CMakeLists.txt of its own is another library (the forms
# and script bindings above a model) and is left out.
function(kestrova_add_library name)
    cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(list_file ${own_lists})
        get_filename_component(library_folder ${list_file} DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${library_folder}/")
    endforeach()
    set(units ${sources})
    list(FILTER units INCLUDE REGEX "\\.cpp$")
    # A group whose units are still only declared is a header-only target.
    if(units)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/lib)
        target_link_libraries(${name} PUBLIC ${ARG_LINK})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/lib)
        target_link_libraries(${name} INTERFACE ${ARG_LINK})
    endif()
endfunction()

# One gtest binary per library; every *Test.cpp in the folder is part of it.
# EXCLUDE: a regular expression of paths left out (fakes built as a library).
# QT_MAIN: the binary runs under one QApplication (tests/Support/QtTestMain.cpp)
# instead of gtest's own main.
# TEST_PROPERTIES: more CTest properties of every test (name value ...).
function(kestrova_add_test name)
    cmake_parse_arguments(ARG "QT_MAIN" "EXCLUDE" "LINK;TEST_PROPERTIES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    # A sub-folder with a CMakeLists.txt of its own is another binary.
    file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(list_file ${own_lists})
        get_filename_component(binary_folder ${list_file} DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${binary_folder}/")
    endforeach()
    if(ARG_QT_MAIN)
        list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/Support/QtTestMain.cpp)
        list(APPEND ARG_LINK Qt6::Widgets Qt6::Test)
    else()
        list(APPEND ARG_LINK GTest::gtest_main)
    endif()
    # Under the thread sanitizer, programs a test starts are forked in a way
    # it understands (see the file).
    if(KESTROVA_THREAD_SANITIZE)
        list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/Support/ThreadSanitizerProcessStart.cpp)
    endif()
    set(tests ${sources})
    list(FILTER tests INCLUDE REGEX "Test\\.cpp$")
    if(NOT tests)
        return()
    endif()
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        KESTROVA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        KESTROVA_TEST_BUILD_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_TEST_PROPERTIES})
endfunction()

# Test doubles that several test binaries share: every .cpp/.h in the
# folder, with the tests' include root.
function(kestrova_add_fakes name)
    cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/Fakes/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/Fakes/*.h)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()
