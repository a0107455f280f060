# Writes OUT, a C++ file defining `std::string_view dovorez::NAME()` that
# returns the bytes of IN. Run as a script: cmake -DIN=.. -DOUT=.. -DNAME=.. -P
file(READ "${IN}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUT}.tmp"
  "// Generated from ${IN}; do not edit.\n#include <string_view>\n"
  "namespace dovorez {\nnamespace { const char k${NAME}[] = {${bytes}}; }\n"
  "std::string_view ${NAME}() { return std::string_view(k${NAME}, sizeof k${NAME}); }\n}\n")
file(RENAME "${OUT}.tmp" "${OUT}")
