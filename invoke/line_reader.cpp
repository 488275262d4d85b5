/*
 * Pulls bytes from the stream buffer until a newline or the end of input.
 */
#include "invoke/line_reader.h"

namespace slm::invoke {

LineRead read_line(std::streambuf& in, std::string& line, std::size_t limit) {
  using Traits = std::streambuf::traits_type;
  line.clear();
  bool any = false;
  for (int c; !Traits::eq_int_type(c = in.sbumpc(), Traits::eof());) {
    any = true;
    if (c == '\n') break;
    // `<=` admits one byte past the limit, so a size of 5 under a limit of 4 reveals an overlong
    // line.
    if (line.size() <= limit) line.push_back(Traits::to_char_type(c));
  }
  if (!any) return LineRead::end;
  return line.size() > limit ? LineRead::too_long : LineRead::line;
}

}  // namespace slm::invoke
