# The Windows tests share one Wine session: a CTest fixture starts it before
# the first test and ends it after the last.
find_program(TRANSAKCJE_BASH bash REQUIRED)
set(wine_session ${TRANSAKCJE_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/wine-session)
add_test(NAME wine.start
  COMMAND env ${TRANSAKCJE_WINE_ENV} ${wine_session} start ${TRANSAKCJE_WINESERVER} ${TRANSAKCJE_WINE})
add_test(NAME wine.stop
  COMMAND env ${TRANSAKCJE_WINE_ENV} ${wine_session} stop ${TRANSAKCJE_WINESERVER})
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
list(APPEND test_properties FIXTURES_REQUIRED wine)
