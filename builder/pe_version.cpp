/*
 * Digs the version text out of a PE image held in memory. The path runs from the DOS header to the
 * PE headers and section table, then down three levels of resource directories to the version
 * resource, whose nested blocks are searched for a FileVersion string. If that gives nothing, the
 * binary version numbers in the root block are used. Offsets come from the file itself, so ranges
 * are checked before they are read, and a broken structure ends in false.
 */
#include "builder/pe_version.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "builder/ansi_text.h"

namespace builder {

namespace {

constexpr std::uint32_t kResourceTypeVersion = 16;
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BDu;

// Bounds-checked little-endian reads over the whole file.
struct Bytes {
  const std::string& b;
  // Written as a subtraction so that a huge n cannot wrap the sum at + n. The reads below check
  // nothing themselves, so callers must ask this first or stay within a limit that has passed it.
  bool has(std::size_t at, std::size_t n) const { return at <= b.size() && n <= b.size() - at; }
  std::uint32_t u16(std::size_t at) const {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8;
  }
  std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
};

// Filled by position in readFileVersion, so the order of these fields must match the braces there.
struct Section {
  std::uint32_t va, size, raw, rawSize;
};

// File offset of `rva`, or 0 when no section holds it.
std::size_t fileOffset(const std::vector<Section>& sections, std::uint32_t rva) {
  for (const Section& s : sections) {
    const std::uint32_t extent = s.size > s.rawSize ? s.size : s.rawSize;
    // An address past rawSize exists only in memory and has no file bytes, so it counts as not
    // found. With va 0x5000 and raw 0x2000, rva 0x5010 gives 0x2010.
    if (rva >= s.va && rva - s.va < extent && rva - s.va < s.rawSize) return s.raw + (rva - s.va);
  }
  return 0;
}

// The first entry of a resource directory, optionally the one with integer
// id `id`; returns its offset field (high bit: a subdirectory).
bool directoryEntry(const Bytes& in, std::size_t dir, bool anyId, std::uint32_t id,
                    std::uint32_t* target) {
  if (!in.has(dir, 16)) return false;
  // A directory is a 16-byte header with two counts at its end, followed by 8-byte entries, the
  // named ones before those with ids.
  const std::uint32_t named = in.u16(dir + 12), ids = in.u16(dir + 14);
  for (std::uint32_t i = 0; i < named + ids; ++i) {
    const std::size_t e = dir + 16 + 8 * static_cast<std::size_t>(i);
    if (!in.has(e, 8)) return false;
    const std::uint32_t name = in.u32(e);
    // A set high bit means the field points to a name, so it must not be compared with an id.
    if (anyId || (!(name & 0x80000000u) && name == id)) {
      *target = in.u32(e + 4);
      return true;
    }
  }
  return false;
}

std::size_t align4(std::size_t v) { return (v + 3) & ~static_cast<std::size_t>(3); }

// A UTF-16 text starting at `at`, up to a zero or `end`; as UTF-8.
std::string wideText(const Bytes& in, std::size_t at, std::size_t end, std::size_t* after) {
  std::string out;
  // Reading stops at `end` even without a terminator; `after` then lies behind the last unit read,
  // otherwise behind the zero.
  while (at + 2 <= end) {
    std::uint32_t c = in.u16(at);
    at += 2;
    if (c == 0) break;
    appendUtf8(c, out);
  }
  if (after) *after = at;
  return out;
}

// One block of the version resource: length, value length, type, key,
// value, children.
struct Block {
  std::size_t start = 0, end = 0, value = 0, children = 0;
  std::uint32_t valueLength = 0, type = 0;
  std::string key;
};

// `limit` must lie within the file, since it is the only bound checked here.
bool readBlock(const Bytes& in, std::size_t at, std::size_t limit, Block* b) {
  if (at + 6 > limit) return false;
  const std::uint32_t length = in.u16(at);
  // A length below the 6 header bytes is refused, which also guarantees that eachChild moves
  // forward with each block.
  if (length < 6 || at + length > limit) return false;
  b->start = at;
  b->end = at + length;
  b->valueLength = in.u16(at + 2);
  b->type = in.u16(at + 4);
  std::size_t after = 0;
  b->key = wideText(in, at + 6, b->end, &after);
  // The value starts on the next multiple of 4. A FileVersion block at offset 0 has 6 header bytes
  // and 24 bytes of key with its zero, so the key ends at 30 and the value starts at 32.
  b->value = align4(after);
  // Type 1 marks text, whose length is counted in 16-bit units instead of bytes.
  const std::size_t valueBytes = b->type == 1 ? 2 * static_cast<std::size_t>(b->valueLength) : b->valueLength;
  b->children = align4(b->value + valueBytes);
  return true;
}

// Walks the children of `parent`, calling `visit` until it returns true.
template <typename Visit>
bool eachChild(const Bytes& in, const Block& parent, Visit visit) {
  for (std::size_t at = parent.children; at + 6 <= parent.end;) {
    Block child;
    if (!readBlock(in, at, parent.end, &child)) return false;
    if (visit(child)) return true;
    // The padding between siblings is not part of a block's length, so it is skipped here.
    at = align4(child.end);
  }
  return false;
}

bool versionFromResource(const Bytes& in, std::size_t at, std::size_t size, std::string* version) {
  Block root;
  if (!in.has(at, size) || !readBlock(in, at, at + size, &root) || root.key != "VS_VERSION_INFO") return false;
  std::string found;
  eachChild(in, root, [&](const Block& info) {
    if (info.key != "StringFileInfo") return false;
    // The inner result is passed outward: a hit stops all three walks, while a table without the
    // string lets the search go on to the next one.
    return eachChild(in, info, [&](const Block& table) {
      return eachChild(in, table, [&](const Block& entry) {
        if (entry.key != "FileVersion") return false;
        found = wideText(in, entry.value, entry.end, nullptr);
        return true;
      });
    });
  });
  if (found.empty() && root.valueLength >= 52 && in.has(root.value, 52) &&
      in.u32(root.value) == kFixedInfoSignature) {
    const std::uint32_t ms = in.u32(root.value + 8), ls = in.u32(root.value + 12);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
    found = buf;
  }
  // Many resource compilers pad the text with spaces.
  while (!found.empty() && found.back() == ' ') found.pop_back();
  if (found.empty()) return false;
  std::string ansi;
  if (!utf8ToAnsi(found, &ansi, nullptr)) return false;
  *version = ansi;
  return true;
}

}  // namespace

bool readFileVersion(const std::string& image, std::string* version) {
  const Bytes in{image};
  if (!in.has(0, 64) || image[0] != 'M' || image[1] != 'Z') return false;
  // The 64 bytes checked above include this field, which holds the offset of the PE signature.
  const std::size_t pe = in.u32(0x3C);
  if (!in.has(pe, 24) || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return false;
  const std::uint32_t sectionCount = in.u16(pe + 6), optionalSize = in.u16(pe + 20);
  const std::size_t opt = pe + 24;
  if (!in.has(opt, 2)) return false;
  const std::uint32_t magic = in.u16(opt);
  // The data directories start 16 bytes later in PE32+ (magic 0x20B) than in PE32. The resource
  // directory is entry 2, at 8 bytes each.
  const std::size_t directories = opt + (magic == 0x20B ? 112 : 96);
  const std::size_t resourceEntry = directories + 2 * 8;
  // An optional header may end before this entry; the bytes there would then belong to the section
  // table.
  if (resourceEntry + 8 > opt + optionalSize || !in.has(resourceEntry, 8)) return false;
  const std::uint32_t resourceRva = in.u32(resourceEntry);
  if (resourceRva == 0) return false;
  std::vector<Section> sections;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::size_t h = opt + optionalSize + 40 * static_cast<std::size_t>(i);
    if (!in.has(h, 40)) return false;
    sections.push_back({in.u32(h + 12), in.u32(h + 8), in.u32(h + 20), in.u32(h + 16)});
  }
  const std::size_t root = fileOffset(sections, resourceRva);
  if (root == 0) return false;
  std::uint32_t level = 0;
  // The levels are type, name and language. The first two must lead to subdirectories and the
  // third to a data entry; the first name and language are taken. Offsets at all levels count from
  // the resource root, not from the current directory.
  if (!directoryEntry(in, root, false, kResourceTypeVersion, &level) || !(level & 0x80000000u)) return false;
  if (!directoryEntry(in, root + (level & 0x7FFFFFFFu), true, 0, &level) || !(level & 0x80000000u))
    return false;
  if (!directoryEntry(in, root + (level & 0x7FFFFFFFu), true, 0, &level) || (level & 0x80000000u))
    return false;
  const std::size_t dataEntry = root + level;
  if (!in.has(dataEntry, 16)) return false;
  // Unlike the directory offsets, the data entry holds an RVA, so it goes through the section
  // table again.
  const std::size_t data = fileOffset(sections, in.u32(dataEntry));
  if (data == 0) return false;
  return versionFromResource(in, data, in.u32(dataEntry + 4), version);
}

}  // namespace builder
