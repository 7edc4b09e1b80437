# How a GoogleTest program becomes CTest tests.
#
#   cv1_add_test_program(TARGET [PREFIX text] [THREADS] [WINDOWS] [SHARDS n]
#                        [ENVIRONMENT NAME=VALUE])
#
# On the build machine every test case is a CTest test of its own, found when
# ctest runs. In a cross build each case would be a Wine start of its own, and
# starting Wine costs more than most cases take, so there the program runs
# whole, split into SHARDS CTest tests (GoogleTest's sharding) so that
# `ctest -j` still keeps the cores busy.
#
# WINDOWS marks a program that opens windows: it gets the display ctest runs
# on (under Wine too) and no accessibility bus; on the build machine its
# cases run one at a time there.
#
# THREADS marks a program whose code under test starts threads or is called
# from one (label "threads"): the ThreadSanitizer stage builds the target
# `cv1_threaded_tests` and runs `ctest -L threads`, so a program marked here is
# never left out of it.

add_custom_target(cv1_threaded_tests)

function(cv1_add_test_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "THREADS;WINDOWS" "PREFIX;SHARDS;ENVIRONMENT" "")
  set(properties "")
  if(arg_THREADS)
    list(APPEND properties LABELS threads)
    add_dependencies(cv1_threaded_tests ${target})
  endif()
  set(environment ${arg_ENVIRONMENT})
  if(arg_WINDOWS)
    list(APPEND environment NO_AT_BRIDGE=1)
    if(NOT CMAKE_CROSSCOMPILING)
      # One window test at a time on the shared display (the others run
      # beside it): GTK programs starting at once on one X server now and
      # then fail to open it.
      list(APPEND properties RESOURCE_LOCK display)
    endif()
  endif()
  if(NOT CMAKE_CROSSCOMPILING)
    # Discovered tests take one value per property: a single setting.
    list(LENGTH environment settings)
    if(settings GREATER 1)
      message(FATAL_ERROR "cv1_add_test_program(${target}): one environment setting at the most")
    elseif(settings EQUAL 1)
      list(APPEND properties ENVIRONMENT ${environment})
    endif()
    if(properties)
      set(properties PROPERTIES ${properties})
    endif()
    # Listing the cases of a window test program, or of one built with a
    # sanitizer, can take longer than the default 5 s on a busy machine.
    gtest_discover_tests(${target} TEST_PREFIX "${arg_PREFIX}" DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      ${properties})
    return()
  endif()

  if(arg_WINDOWS)
    list(APPEND environment CV1_WINE_KEEP_DISPLAY=1)
  endif()
  if(NOT arg_SHARDS)
    set(arg_SHARDS 1)
  endif()
  math(EXPR last_shard "${arg_SHARDS} - 1")
  foreach(shard RANGE ${last_shard})
    set(name "${arg_PREFIX}${target}")
    if(arg_SHARDS GREATER 1)
      string(APPEND name "/${shard}")
    endif()
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
    # A whole program's cases in one run, under Wine.
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 ${properties})
    set_property(TEST ${name} PROPERTY ENVIRONMENT ${environment}
      GTEST_TOTAL_SHARDS=${arg_SHARDS} GTEST_SHARD_INDEX=${shard})
  endforeach()
endfunction()
