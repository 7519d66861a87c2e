# attesta_library(<name> [LIBS <targets>...])
# One library per source folder, made of every .cpp/.h/.ui file in it:
# static, or shared with ATTESTA_CONDIVISE (libattesta_<name>.so beside the
# executables, installed with them), so that the hundred test programs do
# not each carry a copy of everything they link.
function(attesta_library name)
    cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
    set(cpp ${srcs})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(cpp)
        if(ATTESTA_CONDIVISE)
            add_library(${name} SHARED ${srcs})
            set_target_properties(${name} PROPERTIES OUTPUT_NAME attesta_${name}
                LIBRARY_OUTPUT_DIRECTORY ${ATTESTA_BIN_DIR})
            # libc named even where a library calls nothing of it directly,
            # as the packaging checks want (see attesta_modulo).
            target_link_libraries(${name} PRIVATE "-Wl,--push-state,--no-as-needed,-lc,--pop-state")
            install(TARGETS ${name} LIBRARY DESTINATION ${ATTESTA_CARTELLA_INSTALLATA})
        else()
            add_library(${name} STATIC ${srcs})
        endif()
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${A_LIBS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${A_LIBS})
    endif()
endfunction()

# attesta_tests(LIBS <targets>...)
# Every tst_*.cpp of the current test folder is one QtTest executable run by ctest
# through tests/esegui-test.sh, which gives it its own temporary home, config,
# program and temporary folders.
function(attesta_tests)
    cmake_parse_arguments(A "" "" "LIBS;DATA" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    foreach(t ${tests})
        get_filename_component(n ${t} NAME_WE)
        set(target ${folder}_${n})
        add_executable(${target} ${t})
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
        target_link_libraries(${target} PRIVATE Qt6::Test ${A_LIBS})
        target_compile_definitions(${target} PRIVATE
            ATTESTA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
            ATTESTA_BIN_DIR="${ATTESTA_BIN_DIR}")
        add_test(NAME ${folder}/${n}
            COMMAND ${CMAKE_SOURCE_DIR}/tests/esegui-test.sh ${CMAKE_SOURCE_DIR}/data $<TARGET_FILE:${target}>)
        # The helper that reads outside files and the modules loaded on
        # demand live beside the programs.
        set_tests_properties(${folder}/${n} PROPERTIES TIMEOUT 600
            ENVIRONMENT "ATTESTA_AIUTO=${ATTESTA_BIN_DIR}/attesta-aiuto;ATTESTA_MODULI=${ATTESTA_BIN_DIR}")
        if(TARGET attesta-aiuto)
            add_dependencies(${target} attesta-aiuto)
        endif()
    endforeach()
endfunction()
