# Writes the header of an embedded file: its symbol and its length.
file(SIZE "${INPUT}" size)
file(WRITE "${OUTPUT}.tmp"
"#pragma once
// Generated from ${INPUT}; do not edit.
#include <cstddef>
extern \"C\" const unsigned char ${SYMBOL}[];
inline constexpr std::size_t ${SYMBOL}_size = ${size};
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
