# How a GoogleTest program becomes CTest tests.
#
#   cv1_add_test_program(TARGET [PREFIX text] [THREADS] [SHARDS n]
#                        [PROPERTIES name value ...])
#
# On the build machine every test case is a CTest test of its own, found when
# ctest runs. In a cross build each case would be a Wine start of its own, and
# starting Wine costs more than most cases take, so there the program runs
# whole, split into SHARDS CTest tests (GoogleTest's sharding) so that
# `ctest -j` still keeps the cores busy.
#
# THREADS marks a program whose code under test starts threads or is called
# from one (label "threads"): the ThreadSanitizer stage builds the target
# `cv1_threaded_tests` and runs `ctest -L threads`, so a program marked here is
# never left out of it.

add_custom_target(cv1_threaded_tests)

function(cv1_add_test_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "THREADS" "PREFIX;SHARDS" "PROPERTIES")
  set(properties ${arg_PROPERTIES})
  if(arg_THREADS)
    list(APPEND properties LABELS threads)
    add_dependencies(cv1_threaded_tests ${target})
  endif()
  if(NOT CMAKE_CROSSCOMPILING)
    if(properties)
      set(properties PROPERTIES ${properties})
    endif()
    # Listing the cases of a window test program, or of one built with a
    # sanitizer, can take longer than the default 5 s on a busy machine.
    gtest_discover_tests(${target} TEST_PREFIX "${arg_PREFIX}" DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      ${properties})
    return()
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
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      GTEST_TOTAL_SHARDS=${arg_SHARDS} GTEST_SHARD_INDEX=${shard})
  endforeach()
endfunction()
