# Embeds files into the program as byte arrays: lumetta_embed_binary(OUT_CPP NAME FILE [NAME FILE ...])
# generates one source that defines `const unsigned char NAME[]` and `const size_t NAMESize` for each.

set(LUMETTA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedBinaryScript.cmake)

function(lumetta_embed_binary out_cpp)
    set(pairs ${ARGN})
    set(inputs)
    set(args)
    while(pairs)
        list(POP_FRONT pairs name file)
        list(APPEND inputs ${file})
        list(APPEND args "${name}=${file}")
    endwhile()
    string(REPLACE ";" "|" joined "${args}")
    add_custom_command(
        OUTPUT ${out_cpp}
        COMMAND ${CMAKE_COMMAND} -DOUT=${out_cpp} "-DITEMS=${joined}" -P ${LUMETTA_EMBED_SCRIPT}
        DEPENDS ${inputs} ${LUMETTA_EMBED_SCRIPT}
        COMMENT "Embedding built-in data"
        VERBATIM)
endfunction()
