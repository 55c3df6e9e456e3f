# The sources of a program that runs the SQL case tables through a client
# library it loads itself: the Windows SQL test program (tests/windows) and
# the release modules' SQL test program (tests/release), one list for both.
set(SANVEL_CASE_PROGRAM_SOURCES
  ${PROJECT_SOURCE_DIR}/tests/sql/fbclient.cpp ${PROJECT_SOURCE_DIR}/tests/sql/sql_cases.cpp
  ${PROJECT_SOURCE_DIR}/tests/sql/case_program.cpp
  ${PROJECT_SOURCE_DIR}/tests/cp1251.cpp ${PROJECT_SOURCE_DIR}/tests/oracles.cpp
  ${PROJECT_SOURCE_DIR}/tests/text_ops.cpp)
