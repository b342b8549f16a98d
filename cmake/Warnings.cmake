# Zero warnings under -Wall -Wextra for our own code.
add_compile_options(-Wall -Wextra)
option(KAVORIND_WERROR "Treat warnings as errors" OFF)
if(KAVORIND_WERROR)
    add_compile_options(-Werror)
endif()
