# slm_embed_binary(<target> <symbol> <file> [DEPENDS ...])
#
# Places <file> whole into the read-only data of <target>'s image with the
# assembler's .incbin (no copy in memory, no generated array), and generates
# <symbol>.h declaring `extern "C" const unsigned char <symbol>[]` and
# `constexpr std::size_t <symbol>_size`, the file's length at build time.
# The header lands in ${CMAKE_CURRENT_BINARY_DIR}/embedded/ and that folder is
# added to <target>'s include path.

set(_slm_embed_script ${CMAKE_CURRENT_LIST_DIR}/EmbedHeader.cmake)

function(slm_embed_binary target symbol file)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(header ${out_dir}/${symbol}.h)
  set(asm ${out_dir}/${symbol}.S)
  if(WIN32)
    set(section ".section .rdata,\"dr\"")
    set(type_line "")
    set(note_line "")
  else()
    set(section ".section .rodata")
    set(type_line ".type ${symbol}, @object")
    set(note_line ".section .note.GNU-stack,\"\",@progbits")
  endif()
  file(MAKE_DIRECTORY ${out_dir})
  file(CONFIGURE OUTPUT ${asm} CONTENT
"${section}
.balign 16
.globl ${symbol}
${type_line}
${symbol}:
.incbin \"@file@\"
${note_line}
" @ONLY)
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${header} -DSYMBOL=${symbol}
            -P ${_slm_embed_script}
    DEPENDS ${file} ${_slm_embed_script} ${ARG_DEPENDS}
    COMMENT "Embedding ${file} as ${symbol}"
    VERBATIM)
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS "${file};${header}")
  target_sources(${target} PRIVATE ${asm} ${header})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
