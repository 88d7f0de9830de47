# The include rule on a small house of two rooms, "low" and "high" above it:
#   cmake -DWORK=<empty folder> -DRULE_SCRIPT=<cmake/IncludeRule.cmake> -P IncludeRuleTest.cmake
# An include down a floor passes, one up a floor fails with its file and line, and so does an
# include that names no source header (a test header posing as one).
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/src/shell/low/Low.h "#pragma once\n")
file(WRITE ${WORK}/src/shell/high/High.h "#pragma once\n#include \"shell/low/Low.h\"\n")
file(WRITE ${WORK}/src/shell/high/High.cpp "#include \"shell/high/High.h\"\n")
file(WRITE ${WORK}/map.cmake "
set(RULE_SOURCE_DIR \"${WORK}\")
set(RULE_TARGETS \"low;high\")
set(RULE_low_DIR \"src/shell/low\")
set(RULE_low_FILES \"src/shell/low/Low.cpp\")
set(RULE_low_USES \"\")
set(RULE_high_DIR \"src/shell/high\")
set(RULE_high_FILES \"src/shell/high/High.cpp\")
set(RULE_high_USES \"low\")
")

function(check low_source expect_failure expect_text)
  file(WRITE ${WORK}/src/shell/low/Low.cpp "${low_source}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DRULE_MAP=${WORK}/map.cmake -P ${RULE_SCRIPT}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect_failure AND result EQUAL 0)
    message(FATAL_ERROR "passed, but should fail:\n${low_source}\n${out}")
  elseif(NOT expect_failure AND NOT result EQUAL 0)
    message(FATAL_ERROR "failed, but should pass:\n${low_source}\n${out}")
  endif()
  string(FIND "${out}" "${expect_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the output lacks \"${expect_text}\":\n${out}")
  endif()
endfunction()

check("#include \"shell/low/Low.h\"\n" OFF "keep to their targets' dependencies")
check("#include <vector>\n\n  #  include \"shell/high/High.h\"\n" ON
      "${WORK}/src/shell/low/Low.cpp:3: low includes shell/high/High.h of high, which it does not depend on")
check("// one;two [three\n#include \"shell/low/Fixture.h\"\n" ON
      "${WORK}/src/shell/low/Low.cpp:2: \"shell/low/Fixture.h\" names no header under src/")
