# Warnings for our own targets only; third-party headers come in as system includes.
add_library(emberwild_warnings INTERFACE)
target_compile_options(emberwild_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
  -Wno-missing-field-initializers
  # Locals shadowing locals: GCC names just that; clang's nearest set also counts members.
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  $<$<CXX_COMPILER_ID:Clang>:-Wshadow>)

if(EMBERWILD_SANITIZE)
  # clang 14 cannot instrument some of our code for its function-type check ("Cannot represent a
  # difference across sections"), so clang builds go without that one check.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    $<$<CXX_COMPILER_ID:Clang>:-fno-sanitize=function>)
  add_link_options(-fsanitize=address,undefined)
endif()
