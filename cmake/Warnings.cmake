# Warnings for our own targets only; third-party headers come in as system includes. Product code
# (src/ and tools/) builds with -Werror so a warning stops the build; tests and benchmarks warn.
option(APP_WERROR "treat warnings in src/ and tools/ as errors" ON)

function(app_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-gnu-zero-variadic-macro-arguments)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(APP_WERROR AND (rel MATCHES "^src/" OR rel MATCHES "^tools/"))
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
