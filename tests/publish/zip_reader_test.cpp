/*
 * Drives read_zip_entry with archives from build_zip, which reports where the end record and each
 * local and central header start. Tests patch single fields at standard ZIP offsets to reach each
 * error path. An entry comes back as a value when it is found, as nullopt when its name is absent,
 * and as a named error string when the container is damaged.
 */
#include "publish/zip_reader.hpp"

#include "support/test_support.hpp"
#include "support/zip_builder.hpp"

namespace penwick::publish {
namespace {

using testing::build_zip;
using testing::FailsWith;
using testing::put_u16;
using testing::put_u32;

using Read = std::expected<std::optional<std::string>, std::string>;

Read found(std::string text) { return std::optional<std::string>(std::move(text)); }

// Names match byte for byte: case, the separator and a bare directory prefix all miss. Of two
// entries with the same name, the first one wins.
TEST(ZipReader, FindsStoredAndDeflatedEntriesByExactName) {
  const auto zip = build_zip({{"word/a.xml", "stored 文", false}, {"word/b.xml", std::string(5000, 'x')},
                              {"word/b.xml", "second of the name"}});
  EXPECT_EQ(read_zip_entry(zip.bytes, "word/a.xml"), found("stored 文"));
  EXPECT_EQ(read_zip_entry(zip.bytes, "word/b.xml"), found(std::string(5000, 'x')));  // the first of two
  EXPECT_EQ(read_zip_entry(zip.bytes, "Word/a.xml"), Read(std::nullopt));
  EXPECT_EQ(read_zip_entry(zip.bytes, "word\\a.xml"), Read(std::nullopt));
  EXPECT_EQ(read_zip_entry(zip.bytes, "word/"), Read(std::nullopt));
}

// Offset 10 of the end record is the total entry count. Setting it to 1 hides "b", and 0 hides
// every entry, even though the headers remain.
TEST(ZipReader, CountsOnlyTheHeadersTheEndRecordAnnounces) {
  auto zip = build_zip({{"a", "1"}, {"b", "2"}});
  put_u16(zip.bytes, zip.end_record + 10, 1);
  EXPECT_EQ(read_zip_entry(zip.bytes, "a"), found("1"));
  EXPECT_EQ(read_zip_entry(zip.bytes, "b"), Read(std::nullopt));
  put_u16(zip.bytes, zip.end_record + 10, 0);
  EXPECT_EQ(read_zip_entry(zip.bytes, "a"), Read(std::nullopt));
}

// Reading goes by the central directory, so a wrong local-header signature does not stop the
// entry, and an archive comment does not hide the end record.
TEST(ZipReader, ReadsThroughADamagedLocalSignatureAndAComment) {
  auto zip = build_zip({{"a", "text"}}, "a comment");
  put_u32(zip.bytes, zip.local_headers[0], 0xDEADBEEF);
  EXPECT_EQ(read_zip_entry(zip.bytes, "a"), found("text"));
}

// Patches to the second central header use the standard field offsets: +10 method, +16 CRC, +20
// compressed size, +24 uncompressed size, +28 name length and +42 local header offset. End record
// +16 is the directory offset. The fourth build_zip field declares a size that differs from the
// real data, and every such mismatch ends in checksum_mismatch.
TEST(ZipReader, EveryDamageAnswersItsOwnError) {
  const auto sound = build_zip({{"other", "x"}, {"a", "some text for the entry"}});
  const std::size_t header = sound.central_headers[1];
  struct Case {
    const char* what;
    std::string bytes;
    std::string_view error;
  };
  auto patched = [&](auto patch) {
    std::string bytes = sound.bytes;
    patch(bytes);
    return bytes;
  };
  const std::vector<Case> cases{
      {"empty", "", invalid_container},
      {"three bytes", "PK\x05", invalid_container},
      {"plain text", "no container here, only words", invalid_container},
      // A later signature inside the comment's last 19 bytes hides the real record.
      {"signature near the end", build_zip({{"a", "x"}}, std::string("xxxxPK\x05\x06", 8) + "0123456789").bytes,
       invalid_zip},
      {"directory past the end", patched([&](std::string& b) { put_u32(b, sound.end_record + 16, 0x7FFFFFF0); }),
       invalid_directory},
      {"header without signature", patched([&](std::string& b) { put_u32(b, header, 0); }), invalid_directory},
      {"name past the end", patched([&](std::string& b) { put_u16(b, header + 28, 0xFFFF); }), invalid_filename},
      {"too large", patched([&](std::string& b) { put_u32(b, header + 24, zip_entry_limit + 1); }),
       section_too_large},
      {"local header past the end", patched([&](std::string& b) { put_u32(b, header + 42, 0xFFFFFFF0); }),
       invalid_zip},
      {"data past the end", patched([&](std::string& b) { put_u32(b, header + 20, 0x00FFFFFF); }),
       truncated_container},
      {"unknown method", patched([&](std::string& b) { put_u16(b, header + 10, 12); }), unsupported_compression},
      {"wrong checksum", patched([&](std::string& b) { put_u32(b, header + 16, 1); }), checksum_mismatch},
      {"entry longer than declared",
       build_zip({{"a", std::string(100000, 'z'), true, 99999}}).bytes, checksum_mismatch},
      {"entry shorter than declared", build_zip({{"a", "abc", true, 4}}).bytes, checksum_mismatch},
      {"stored sizes disagree", build_zip({{"a", "abc", false, 2}}).bytes, checksum_mismatch},
      {"deflated stream cut short",
       patched([&](std::string& b) { put_u32(b, header + 20, 3); }), checksum_mismatch},
      {"UTF-16 text", build_zip({{"a", std::string("\xFF\xFEh\0", 4)}}).bytes,
       "invalid utf-8 sequence of 1 bytes from index 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(read_zip_entry(c.bytes, "a"), FailsWith(std::string(c.error)));
  }
}

TEST(ZipReader, ACorruptDeflateStreamAnswersTheInflatersMessage) {
  auto zip = build_zip({{"a", "text"}});
  // Offset 31 is the 30-byte local header plus the one-byte name, so this overwrites the first
  // byte of deflate data.
  zip.bytes[zip.local_headers[0] + 31] = '\xFF';  // block type 3 does not exist
  EXPECT_THAT(read_zip_entry(zip.bytes, "a"), FailsWith("invalid block type"));
}

// An entry of exactly zip_entry_limit bytes reads in full. "b" declares one byte more and is
// refused with section_too_large even though its data is empty.
TEST(ZipReader, AcceptsAnEntryOfExactlyTheLimit) {
  constexpr std::size_t chunk = 1 << 20;
  const auto zip = build_zip({testing::repeated_entry("a", std::string(chunk, 'a'), zip_entry_limit / chunk),
                              {"b", "", true, zip_entry_limit + 1}});
  const auto read = read_zip_entry(zip.bytes, "a");
  ASSERT_THAT(read, testing::Succeeds());
  EXPECT_EQ(read->has_value() ? (*read)->size() : 0, zip_entry_limit);
  EXPECT_THAT(read_zip_entry(zip.bytes, "b"), FailsWith(section_too_large));
}

}  // namespace
}  // namespace penwick::publish
