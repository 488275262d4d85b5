// slm-payload-version INSTALLER HEADER [VERSION]
//
// Reads the product version ("ProductVersion" of the first string table in the
// version resource) of a Windows executable, PE32 or PE32+, and writes a C++
// header defining it as slm::kPayloadProductVersion. The Windows face's
// `app_version` answers with it, so the version shown can never differ from
// the one the embedded installer carries. VERSION, the one the build was
// given, stands in for a file without a version resource (most NSIS scripts
// set none) and must equal the resource's where there is one. Fails, and
// fails the build, when the two differ or when there is neither.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void fail(const std::string& why) {
  throw std::runtime_error(why);
}

std::uint16_t u16(const Bytes& data, std::size_t at) {
  if (at + 2 > data.size()) fail("truncated file");
  return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

std::uint32_t u32(const Bytes& data, std::size_t at) {
  return u16(data, at) | static_cast<std::uint32_t>(u16(data, at + 2)) << 16;
}

struct Section {
  std::uint32_t address;
  std::uint32_t size;
  std::uint32_t file_offset;
};

// Where the image's sections lie in the file, and where its resources start.
struct Image {
  std::vector<Section> sections;
  std::uint32_t resource_address = 0;

  std::size_t offset_of(std::uint32_t address) const {
    for (const Section& s : sections)
      if (address >= s.address && address - s.address < s.size)
        return s.file_offset + (address - s.address);
    fail("address outside every section");
  }
};

constexpr std::uint16_t kPe32Magic = 0x10b;
constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::uint32_t kResourceDirectory = 2;

Image read_image(const Bytes& data) {
  if (u16(data, 0) != 0x5a4d) fail("no MZ header");
  const std::size_t pe = u32(data, 0x3c);
  if (u32(data, pe) != 0x00004550) fail("no PE signature");
  const std::size_t coff = pe + 4;
  const std::uint16_t section_count = u16(data, coff + 2);
  const std::uint16_t optional_size = u16(data, coff + 16);
  const std::size_t optional = coff + 20;

  const std::uint16_t magic = u16(data, optional);
  if (magic != kPe32Magic && magic != kPe32PlusMagic) fail("unknown optional header");
  const std::size_t directories = optional + (magic == kPe32Magic ? 96 : 112);
  const std::uint32_t directory_count = u32(data, directories - 4);

  Image image;
  if (directory_count > kResourceDirectory)
    image.resource_address = u32(data, directories + 8 * kResourceDirectory);
  const std::size_t table = optional + optional_size;
  for (std::size_t i = 0; i < section_count; ++i) {
    const std::size_t header = table + 40 * i;
    const std::uint32_t virtual_size = u32(data, header + 8);
    const std::uint32_t raw_size = u32(data, header + 16);
    image.sections.push_back(
        {u32(data, header + 12), std::max(virtual_size, raw_size), u32(data, header + 20)});
  }
  return image;
}

constexpr std::uint32_t kVersionResourceType = 16;
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;

// The entry of the resource directory at `directory` with `id`, or the first
// one when `id` is empty: its offset within the resources.
std::optional<std::uint32_t> directory_entry(const Bytes& data, std::size_t resources,
                                             std::uint32_t directory,
                                             std::optional<std::uint32_t> id) {
  const std::size_t at = resources + directory;
  const std::size_t entries = std::size_t{u16(data, at + 12)} + u16(data, at + 14);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t entry = at + 16 + 8 * i;
    if (!id || u32(data, entry) == *id) return u32(data, entry + 4);
  }
  return std::nullopt;
}

// The version resource (type, then its first name, then its first language),
// or nothing when the image has none.
std::optional<std::pair<std::size_t, std::size_t>> version_resource(const Bytes& data,
                                                                    const Image& image) {
  if (image.resource_address == 0) return std::nullopt;
  const std::size_t resources = image.offset_of(image.resource_address);
  std::optional<std::uint32_t> entry = directory_entry(data, resources, 0, kVersionResourceType);
  if (!entry) return std::nullopt;
  for (int level = 0; level < 2; ++level) {
    if ((*entry & kSubdirectoryBit) == 0) fail("malformed resource directory");
    entry = directory_entry(data, resources, *entry & ~kSubdirectoryBit, std::nullopt);
    if (!entry) fail("empty version resource");
  }
  if ((*entry & kSubdirectoryBit) != 0) fail("malformed resource directory");
  const std::size_t data_entry = resources + *entry;
  return std::pair{image.offset_of(u32(data, data_entry)), std::size_t{u32(data, data_entry + 4)}};
}

std::size_t align4(std::size_t offset) {
  return (offset + 3) & ~std::size_t{3};
}

// One node of a version resource: length, value length, type, a NUL-ended
// UTF-16 key, the value and the children, each part aligned to 4 bytes.
struct Node {
  std::u16string key;
  std::size_t value = 0;  // where the value starts
  std::size_t children = 0;
  std::size_t end = 0;
};

Node read_node(const Bytes& data, std::size_t at, std::size_t limit) {
  Node node;
  const std::uint16_t length = u16(data, at);
  const std::uint16_t value_length = u16(data, at + 2);
  const std::uint16_t type = u16(data, at + 4);
  node.end = at + length;
  if (length < 6 || node.end > limit) fail("malformed version resource");
  std::size_t p = at + 6;
  for (char16_t c; p < node.end && (c = u16(data, p)) != 0; p += 2) node.key += c;
  node.value = align4(p + 2);
  const std::size_t value_bytes = type == 1 ? 2 * std::size_t{value_length} : value_length;
  node.children = std::min(align4(node.value + value_bytes), node.end);
  return node;
}

std::u16string text_at(const Bytes& data, std::size_t at, std::size_t end) {
  std::u16string text;
  for (char16_t c; at + 2 <= end && (c = u16(data, at)) != 0; at += 2) text += c;
  return text;
}

// Calls `visit` with each child of `parent` until it returns true.
template <class Visit>
bool each_child(const Bytes& data, const Node& parent, Visit visit) {
  for (std::size_t at = parent.children; at + 6 <= parent.end;) {
    const Node child = read_node(data, at, parent.end);
    if (visit(child)) return true;
    at = align4(child.end);
  }
  return false;
}

// The version resource's ProductVersion, or nothing when there is no resource.
std::optional<std::u16string> product_version(const Bytes& data) {
  const auto resource = version_resource(data, read_image(data));
  if (!resource) return std::nullopt;
  const auto [at, size] = *resource;
  const Node root = read_node(data, at, at + size);
  if (root.key != u"VS_VERSION_INFO") fail("malformed version resource");
  std::optional<std::u16string> version;
  each_child(data, root, [&](const Node& block) {
    if (block.key != u"StringFileInfo") return false;
    return each_child(data, block, [&](const Node& table) {
      each_child(data, table, [&](const Node& entry) {
        if (entry.key != u"ProductVersion") return false;
        version = text_at(data, entry.value, entry.end);
        return true;
      });
      return true;  // the first string table only
    });
  });
  if (!version || version->empty()) fail("no ProductVersion in the version resource");
  return version;
}

// Printable ASCII without quotes or backslashes: safe in a C++ string literal.
template <class Text>
std::string literal_text(const Text& version) {
  std::string text;
  if (version.empty()) fail("empty version");
  for (auto c : version) {
    const auto unit = static_cast<std::uint32_t>(c);
    if (unit < 0x20 || unit > 0x7e || c == '"' || c == '\\') fail("unexpected character in the version");
    text += static_cast<char>(c);
  }
  return text;
}

Bytes read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read the file");
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The version to embed: the resource's, else the one given; both must agree.
std::string embedded_version(const Bytes& data, const std::string& given) {
  const std::optional<std::u16string> resource = product_version(data);
  if (!resource) {
    if (given.empty())
      fail("no version resource; give the installer's product version to the build with "
           "-DSLM_PRODUCT_VERSION=<version>");
    return literal_text(given);
  }
  const std::string version = literal_text(*resource);
  if (!given.empty() && given != version)
    fail("its version resource says the product version is \"" + version +
         "\" but the build was given -DSLM_PRODUCT_VERSION=" + given +
         "; give the same version or none");
  return version;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: slm-payload-version INSTALLER HEADER [VERSION]\n";
    return 2;
  }
  try {
    const std::string version = embedded_version(read_file(argv[1]), argc == 4 ? argv[3] : "");
    std::ofstream out(argv[2], std::ios::trunc);
    out << "// Generated by slm-payload-version from the embedded installer; do not edit.\n"
           "#pragma once\n#include <string_view>\n\nnamespace slm {\n\n"
           "inline constexpr std::string_view kPayloadProductVersion = \""
        << version << "\";\n\n}  // namespace slm\n";
    out.close();
    if (!out) fail("cannot write the header");
  } catch (const std::exception& e) {
    std::cerr << "slm-payload-version: " << argv[1] << ": " << e.what() << '\n';
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
