# The Windows-side layers, run under Wine from the native test list.
set(ZENTILE_WIN_BUILD_DIR "${CMAKE_SOURCE_DIR}/build/win" CACHE PATH "MinGW build of Zentile")
set(ZENTILE_CLANG_BUILD_DIR "${CMAKE_SOURCE_DIR}/build/win-clang" CACHE PATH "clang build of Zentile")
set(ZENTILE_RELEASE_DIR "${CMAKE_SOURCE_DIR}/build/release" CACHE PATH "What scripts/release.sh makes")
set(ZENTILE_FUZZ_BUILD_DIR "${CMAKE_SOURCE_DIR}/build/fuzz" CACHE PATH "clang build of the fuzz target")
set(ZENTILE_FUZZ_RUNS 20000 CACHE STRING "libFuzzer runs in the test list")
set(_state "${CMAKE_BINARY_DIR}/wine")
set(_artifacts "${CMAKE_BINARY_DIR}/artifacts")
set(_run "${CMAKE_SOURCE_DIR}/tests/wine/wine-run.sh")
set(_env
  "ZENTILE_WINE_STATE=${_state}"
  "ZENTILE_ARTIFACTS=${_artifacts}"
  "ZENTILE_EXE=${ZENTILE_RELEASE_DIR}/tree/Zentile.exe"
  "ZENTILE_DOUBLES=${ZENTILE_WIN_BUILD_DIR}/doubles")

add_test(NAME wine_prefix_setup COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/wine-prefix.sh setup)
add_test(NAME wine_prefix_cleanup COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/wine-prefix.sh cleanup)
set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${_env}")
set_tests_properties(wine_prefix_cleanup PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${_env}")

function(zentile_wine_test name width)
  add_test(NAME ${name} COMMAND ${_run} ${width} ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE
    ENVIRONMENT "${_env};ZENTILE_SCREEN_WIDTH=${width}" TIMEOUT 900)
endfunction()

# The UI driver's own tests, against a small dialog program of its own, before
# the end-to-end tests rely on it.
zentile_wine_test(uidriver_selftest 1920
  ${ZENTILE_WIN_BUILD_DIR}/tools/uidriver/selftest/bin/uidriver_selftest.exe --gtest_brief=1)
zentile_wine_test(win_tests 1920 ${ZENTILE_WIN_BUILD_DIR}/tests/win/win_tests.exe --gtest_brief=1)
# The same Windows-side tests on the clang build, which reads its own Zentile.exe.
zentile_wine_test(win_tests_clang 1920 ${ZENTILE_CLANG_BUILD_DIR}/tests/win/win_tests.exe --gtest_brief=1)
zentile_wine_test(e2e_tests 1920 ${ZENTILE_WIN_BUILD_DIR}/tests/e2e/e2e_tests.exe
  --gtest_brief=1 --gtest_filter=-ResolutionClass*:Faults*)
# One X display per screen width: the class is decided by what Wine reports.
foreach(width 1920 1921 3840 3841 3842)
  zentile_wine_test(e2e_class_${width} ${width} ${ZENTILE_WIN_BUILD_DIR}/tests/e2e/e2e_tests.exe
    --gtest_brief=1 --gtest_filter=ResolutionClass*)
endforeach()

# Faults made from outside the program: a copy of the prefix without the command
# interpreter, and file operations in the test folder made to fail by faultfs,
# which is loaded into the Wine server and every Wine process of the run.
add_subdirectory(tools/faultfs)
function(zentile_fault_test name fault filter)
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/wine-faults.sh ${fault}
    ${ZENTILE_WIN_BUILD_DIR}/tests/e2e/e2e_tests.exe --gtest_brief=1 --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE
    ENVIRONMENT "${_env};ZENTILE_SCREEN_WIDTH=1920;ZENTILE_FAULTFS=$<TARGET_FILE:faultfs>"
    TIMEOUT 900)
endfunction()
zentile_fault_test(e2e_faults_launch no-cmd FaultsLaunch.*)
foreach(fault write fsync rename)
  zentile_fault_test(e2e_faults_${fault} ${fault} FaultsFile.*)
endforeach()
# A program folder that refuses new files, as C:\Program Files does for a standard user.
zentile_fault_test(e2e_faults_create create FaultsNewFiles.*)
# The real exe killed during its layout rewrite and its settings write; the
# longer run is described in the README.
add_test(NAME kill_trials COMMAND ${CMAKE_SOURCE_DIR}/scripts/kill-trials.sh 18 48)
set_tests_properties(kill_trials PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE
  ENVIRONMENT "${_env}" TIMEOUT 300)

# The fuzz target of the layout rewrite, always in the list: scripts/build.sh
# builds it, and a run without it fails.
add_test(NAME layout_rewrite_fuzz
  COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run.sh
    ${ZENTILE_FUZZ_BUILD_DIR}/tests/fuzz/layout_rewrite_fuzz ${ZENTILE_FUZZ_RUNS}
    ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus)

# The release: built once, its archives checked, the resources of its exe read
# back, a signed release made and verified, and one more build from scratch in a
# separate clone compared with it byte for byte.
add_test(NAME release_package COMMAND env -u ZENTILE_SIGN_PKCS12 -u ZENTILE_SIGN_PASSWORD_FILE
  -u ZENTILE_SIGN_TIMESTAMP_URL ${CMAKE_SOURCE_DIR}/scripts/release.sh)
set_tests_properties(release_package PROPERTIES FIXTURES_SETUP release RUN_SERIAL TRUE TIMEOUT 900)
add_test(NAME release_contents
  COMMAND ${CMAKE_SOURCE_DIR}/tests/release/check-package.sh ${ZENTILE_RELEASE_DIR})
set_tests_properties(release_contents PROPERTIES FIXTURES_REQUIRED release)
add_test(NAME release_resources
  COMMAND ${CMAKE_SOURCE_DIR}/tests/release/resources.sh ${ZENTILE_RELEASE_DIR}
    ${ZENTILE_WIN_BUILD_DIR}/tests/win/win_tests.exe)
set_tests_properties(release_resources PROPERTIES FIXTURES_REQUIRED "wine;release" RUN_SERIAL TRUE
  ENVIRONMENT "${_env};ZENTILE_SCREEN_WIDTH=1920" TIMEOUT 900)
add_test(NAME release_signing
  COMMAND ${CMAKE_SOURCE_DIR}/tests/release/signing.sh ${ZENTILE_RELEASE_DIR} ${CMAKE_BINARY_DIR}/release-signing)
set_tests_properties(release_signing PROPERTIES FIXTURES_REQUIRED release RUN_SERIAL TRUE TIMEOUT 900)
add_test(NAME release_reproducible
  COMMAND ${CMAKE_SOURCE_DIR}/tests/release/reproducible.sh ${ZENTILE_RELEASE_DIR})
set_tests_properties(release_reproducible PROPERTIES FIXTURES_REQUIRED release RUN_SERIAL TRUE TIMEOUT 1800)
