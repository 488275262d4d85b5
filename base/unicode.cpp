#include "base/unicode.h"

namespace slm {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Walks UTF-16 units, handing each code point (or nothing for an unpaired
// surrogate) to `emit`.
template <class Emit>
void for_each_utf16_code_point(std::u16string_view units, Emit emit) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t unit = units[i];
    if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      emit(std::optional<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      emit(std::optional<char32_t>());
    } else {
      emit(std::optional<char32_t>(unit));
    }
  }
}

}  // namespace

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

DecodedCodePoint decode_utf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  constexpr DecodedCodePoint kIllFormed{kReplacement, 1, false};
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length;
  char32_t cp;
  char32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return kIllFormed;
  }
  if (text.size() < length) return kIllFormed;
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation(byte(i))) return kIllFormed;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kIllFormed;
  return {cp, length, true};
}

bool is_well_formed_utf8(std::string_view text) {
  while (!text.empty()) {
    DecodedCodePoint d = decode_utf8(text);
    if (!d.well_formed) return false;
    text.remove_prefix(d.length);
  }
  return true;
}

std::optional<std::string> utf8_from_utf16(std::u16string_view units) {
  std::string out;
  bool well_formed = true;
  for_each_utf16_code_point(units, [&](std::optional<char32_t> cp) {
    if (cp)
      append_utf8(out, *cp);
    else
      well_formed = false;
  });
  if (!well_formed) return std::nullopt;
  return out;
}

std::string utf8_from_utf16_lossy(std::u16string_view units) {
  std::string out;
  for_each_utf16_code_point(
      units, [&](std::optional<char32_t> cp) { append_utf8(out, cp.value_or(kReplacement)); });
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    const DecodedCodePoint d = decode_utf8(bytes);
    append_utf8(out, d.code_point);
    bytes.remove_prefix(d.length);
  }
  return out;
}

std::u16string utf16_from_utf8(std::string_view text) {
  std::u16string out;
  while (!text.empty()) {
    DecodedCodePoint d = decode_utf8(text);
    if (d.code_point >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((d.code_point - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((d.code_point - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(d.code_point);
    }
    text.remove_prefix(d.length);
  }
  return out;
}

}  // namespace slm
