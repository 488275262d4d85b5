#pragma once
// Request lines read with a bound on what is held: a line beyond the limit is
// skipped, not stored, however long it is.

#include <cstddef>
#include <streambuf>
#include <string>

namespace slm::invoke {

enum class LineRead { line, too_long, end };

// Reads the next line of `in` into `line`, without its '\n' (the last line
// may lack one). A line longer than `limit` bytes answers too_long: at most
// limit + 1 of its bytes are held, the rest is read and dropped up to its
// end. `end` when the input has ended before another line.
LineRead read_line(std::streambuf& in, std::string& line, std::size_t limit);

}  // namespace slm::invoke
