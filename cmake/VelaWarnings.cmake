# One place for warnings and the strict Qt defines every target of ours builds with.
add_library(vela_warnings INTERFACE)
target_compile_options(vela_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wno-unused-parameter
  $<$<BOOL:${VELA_WERROR}>:-Werror>)
target_compile_definitions(vela_warnings INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_USE_QSTRINGBUILDER)
if(VELA_SANITIZE)
  target_compile_options(vela_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(vela_warnings INTERFACE -fsanitize=address,undefined)
endif()
