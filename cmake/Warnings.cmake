# Project-wide compile options: strict warnings, strict Qt, optional sanitizers.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Woverloaded-virtual
                    -Wnon-virtual-dtor -Wcast-qual)
if(LUMBRA_WERROR)
    add_compile_options(-Werror)
endif()
add_compile_definitions(QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_FOREACH
                        QT_NO_KEYWORDS QT_NO_URL_CAST_FROM_STRING)

if(LUMBRA_SANITIZE)
    string(REPLACE ";" "," _lumbra_sanitizers "${LUMBRA_SANITIZE}")
    add_compile_options(-fsanitize=${_lumbra_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_lumbra_sanitizers})
endif()
