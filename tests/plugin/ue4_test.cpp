// The ue4 scanner: both record layouts, the trailer's two orders, the block count and the hash,
// encrypted entries with their nested blocks, and the guards on sizes, block sizes and tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "test_host.h"

namespace unreal_test {
namespace {

// Not zero, so the scanner has to step up to the entry, and every expected position includes these
// bytes.
constexpr int64_t kAt = 13;  // every entry follows this many filler bytes

// The defaults give a command with both a key and a method, so a case names them only when it
// tests their absence or another method.
struct Ue4Case {
  std::string what;
  Ue4Entry entry;
  std::vector<Stream> expected;
  bool key = true;
  std::u16string method = u"zlib";
};

Bytes Input(const Ue4Entry& entry) {
  Bytes bytes = Filler(kAt);
  Append(bytes, entry.Build());
  Append(bytes, Filler(31));
  return bytes;
}

// Each call makes a fresh library and host, so the key is the first resource registered and its id
// is kKey. A size below 0 means the whole input.
std::vector<Stream> ScanUe4(const Bytes& bytes, bool key, const std::u16string& method,
                            int64_t size = -1, bool hash_fails = false) {
  PluginLibrary plugin;
  TestHost host;
  // The method is the codec's main parameter, hence the empty name. An empty method leaves the
  // scanner with nothing to report for plain entries.
  Command command = {{u"ue4", {{u"", method}}}};
  if (key) command[0].params.push_back({u"k0x", u"00112233"});
  EXPECT_EQ(host.Init(plugin, command), 1);
  host.hash_fails = hash_fails;
  GuardedBuffer input(bytes);
  return Streams(host.Scan(plugin, input, size < 0 ? input.size() : size));
}

void RunUe4Cases(const std::vector<Ue4Case>& cases) {
  for (const Ue4Case& c : cases)
    EXPECT_EQ(ScanUe4(Input(c.entry), c.key, c.method), c.expected) << c.what;
}

// The record's length depends on layout and block count: a wide one with a single block takes 57 +
// 16 = 73 bytes, so its data starts at 13 + 73 = 86.
int64_t Start(const Ue4Entry& e) {
  return kAt + e.RecordLength();
}

TEST(Ue4Scanner, ReportsBlocksOrEncryptedEntries) {
  // 5000 decoded bytes in blocks of 4096 make two blocks, the second with 5000 - 4096 = 904.
  const Ue4Entry wide{.stored = 2000, .decoded = 5000, .blocks = {1000, 1000}, .block_size = 4096};
  Ue4Entry narrow = wide;
  narrow.narrow = true;
  // Swapping the trailer's two fields keeps the record's length, so the expected streams below can
  // use Start(wide).
  Ue4Entry trailer_last = wide;
  trailer_last.flags_first = false;
  // With the key, blocks are padded to 16 bytes: the first takes 1008 for its 1000, so the second
  // nested block lies at 1008 and both fill 2016. Without the key the entry is read as a plain
  // one, whose second block follows at 1000.
  const Ue4Entry encrypted = EncryptedTwoBlockEntry();
  // Method 0 means there is nothing to decompress, so such an entry is reported only when it is
  // encrypted and a key is given.
  const Ue4Entry stored_only{.method = 0, .stored = 700, .decoded = 700, .flags = 0};
  Ue4Entry stored_encrypted = stored_only;
  stored_encrypted.flags = 1;
  RunUe4Cases({
      {"wide",
       wide,
       {MethodStream(u"zlib", Start(wide), 1000, 4096),
        MethodStream(u"zlib", Start(wide) + 1000, 1000, 904)}},
      {"narrow",
       narrow,
       {MethodStream(u"zlib", Start(narrow), 1000, 4096),
        MethodStream(u"zlib", Start(narrow) + 1000, 1000, 904)}},
      {"block size before flags",
       trailer_last,
       {MethodStream(u"zlib", Start(wide), 1000, 4096),
        MethodStream(u"zlib", Start(wide) + 1000, 1000, 904)}},
      {"method string as given",
       wide,
       {MethodStream(u"Kraken:l4", Start(wide), 1000, 4096),
        MethodStream(u"Kraken:l4", Start(wide) + 1000, 1000, 904)},
       true,
       u"Kraken:l4"},
      {"encrypted",
       encrypted,
       {AesStream(u"ue4", Start(encrypted), 2016, kKey,
                  {{0, 1000, 4096, u"zlib"}, {1008, 1008, 3904, u"zlib"}})}},
      {"flagged encrypted without a key",
       encrypted,
       {MethodStream(u"zlib", Start(encrypted), 1000, 4096),
        MethodStream(u"zlib", Start(encrypted) + 1000, 1008, 3904)},
       false},
      {"encrypted without a method",
       encrypted,
       {AesStream(u"ue4", Start(encrypted), 2016, kKey)},
       true,
       u""},
      {"plain without a method", wide, {}, true, u""},
      {"stored entry", stored_only, {}},
      {"stored encrypted entry",
       stored_encrypted,
       {AesStream(u"ue4", Start(stored_encrypted), 700, kKey)}},
      {"stored encrypted entry without a key", stored_encrypted, {}, false},
  });
}

TEST(Ue4Scanner, NeedsSizesOfAtLeast256) {
  const Ue4Entry s100{.stored = 100, .decoded = 400, .blocks = {100}, .block_size = 400};
  // The stored size passes the limit of 256 here; the entry fails because it decodes to less than
  // it stores.
  const Ue4Entry s300_d200{.stored = 300, .decoded = 200, .blocks = {300}, .block_size = 200};
  // Exactly at the limit, and so accepted.
  const Ue4Entry s256{.stored = 256, .decoded = 400, .blocks = {256}, .block_size = 400};
  // ceil(500 / 255) is 2, which matches the two blocks, so it is the block size alone that rules
  // the entry out.
  const Ue4Entry block_255{.stored = 300, .decoded = 500, .blocks = {150, 150}, .block_size = 255};
  // A key does not lift the limit on the block size when the entry also has a method.
  const Ue4Entry encrypted_block_255{.stored = 304,
                                     .decoded = 500,
                                     .blocks = {150, 150},
                                     .block_align = 16,
                                     .flags = 1,
                                     .block_size = 255};
  RunUe4Cases({
      {"S 100", s100, {}},
      {"S 300, D 200", s300_d200, {}},
      {"S 256", s256, {MethodStream(u"zlib", kAt + 73, 256, 400)}},
      {"block size 255", block_255, {}},
      {"encrypted block size 255", encrypted_block_255, {}},
  });
}

TEST(Ue4Scanner, ReadsTheTrailerInEitherOrder) {
  // 01 00 00 01 00: flags 1, then 65536. B (from the first byte) is far above 0x100000, so the
  // block size is A = 65536, and the flags byte is the first.
  const std::vector<int32_t> five(5, 100);
  // ceil(300000 / 65536) is 5, matching the five blocks. Each stores 100 bytes padded to 112,
  // which gives the 560 stored bytes.
  const Ue4Entry flags_first{.stored = 5 * 112,
                             .decoded = 300000,
                             .blocks = five,
                             .block_align = 16,
                             .trailer = {{0x01, 0x00, 0x00, 0x01, 0x00}}};
  // Offsets advance by the padded 112 while the stored size stays 100. The last block decodes to
  // what is left, 300000 - 262144 = 37856.
  std::vector<Nested> nested;
  for (int i = 0; i < 5; ++i)
    nested.push_back({112 * i, 100, i < 4 ? 65536 : 300000 - 4 * 65536, u"zlib"});
  // 00 00 01 00 00: 65536, then flags 0. With D >= 65536 the block size is 65536 (B) and the
  // flags byte the last; with D below it the block size is A = 256 and the flags byte the first.
  const Ue4Entry size_first{.stored = 600,
                            .decoded = 70000,
                            .blocks = {300, 300},
                            .trailer = {{0x00, 0x00, 0x01, 0x00, 0x00}}};
  // With a block size of 256, ceil(60000 / 256) is 235, and 235 blocks of 2 bytes make the 470
  // stored bytes. If the trailer were read as 65536, one block would be expected and the entry
  // refused.
  const std::vector<int32_t> small_blocks(235, 2);
  const Ue4Entry size_first_small{.stored = 470,
                                  .decoded = 60000,
                                  .blocks = small_blocks,
                                  .trailer = {{0x00, 0x00, 0x01, 0x00, 0x00}}};
  std::vector<Stream> small;
  for (int i = 0; i < 235; ++i) {
    // These blocks are not encrypted, so they follow each other without padding. The last decodes
    // to 60000 - 59904 = 96 bytes.
    small.push_back(MethodStream(u"zlib", Start(size_first_small) + 2 * i, 2,
                                 i < 234 ? 256 : 60000 - 234 * 256));
  }
  RunUe4Cases({
      {"flags first", flags_first, {AesStream(u"ue4", Start(flags_first), 560, kKey, nested)}},
      {"size first",
       size_first,
       {MethodStream(u"zlib", Start(size_first), 300, 65536),
        MethodStream(u"zlib", Start(size_first) + 300, 300, 4464)}},
      {"size first, small D", size_first_small, small},
  });
}

TEST(Ue4Scanner, RejectsWrongCountsFlagsAndHashes) {
  const std::vector<int32_t> four(4, 100);
  const Ue4Entry four_blocks{.stored = 400, .decoded = 300000, .blocks = four, .block_size = 65536};
  // The entries below are copies of this one with a single field changed, so that field is the
  // cause of the refusal. The scan at the end shows that the unchanged entry is accepted.
  const Ue4Entry good{.stored = 600, .decoded = 600, .blocks = {600}, .block_size = 600};
  Ue4Entry count_below_0 = good;
  count_below_0.count_field = -1;
  Ue4Entry count_32769 = good;
  // One above the largest block count the scanner takes, 32768.
  count_32769.count_field = 32769;
  Ue4Entry flags_2 = good;
  flags_2.flags = 2;
  Ue4Entry bad_hash = good;
  bad_hash.bad_hash = true;
  RunUe4Cases({
      // ceil(300000 / 65536) is 5.
      {"4 blocks for 5", four_blocks, {}},
      {"count -1", count_below_0, {}},
      {"count 32769", count_32769, {}},
      {"flags 2", flags_2, {}},
      {"hash", bad_hash, {}},
  });
  EXPECT_EQ(ScanUe4(Input(good), true, u"zlib").size(), 1u);
  // Only the low byte of HashBuffer's answer counts.
  EXPECT_TRUE(ScanUe4(Input(good), true, u"zlib", -1, true).empty());
}

TEST(Ue4Scanner, GuardsBlockSizesAndTables) {
  // Flags 1 and a block size of 0 or below: the count test would divide by it.
  const Ue4Entry zero_size{.stored = 608,
                           .decoded = 1000,
                           .blocks = {600},
                           .block_align = 16,
                           .trailer = {{0x01, 0, 0, 0, 0}}};
  // Read from its second byte the trailer is the lowest 32-bit value, and from its first byte 1;
  // the negative one becomes the block size.
  const Ue4Entry negative_size{.stored = 608,
                               .decoded = 1000,
                               .blocks = {600},
                               .block_align = 16,
                               .trailer = {{0x01, 0, 0, 0, 0x80}}};
  // Blocks that do not fit the entry's stored bytes.
  const Ue4Entry overlong{
      .stored = 1500, .decoded = 8000, .blocks = {1000, 1000}, .block_size = 4096};
  // The first block is padded to 1008, and 1008 + 1000 exceeds 1500. The table is then dropped,
  // but the data is still reported as one aes stream without nested blocks.
  Ue4Entry overlong_encrypted = overlong;
  overlong_encrypted.flags = 1;
  overlong_encrypted.block_align = 16;
  // ceil(800 / 800) is 1, so the count fits and the negative size is what matters. It rules out
  // the plain entry, while the encrypted one loses just its nested block.
  const Ue4Entry negative_block{.stored = 600, .decoded = 800, .blocks = {-16}, .block_size = 800};
  Ue4Entry negative_encrypted = negative_block;
  negative_encrypted.flags = 1;
  RunUe4Cases({
      {"block size 0", zero_size, {}},
      {"block size below 0", negative_size, {}},
      {"blocks past the entry", overlong, {}},
      {"encrypted blocks past the entry",
       overlong_encrypted,
       {AesStream(u"ue4", Start(overlong), 1500, kKey)}},
      {"negative block", negative_block, {}},
      {"encrypted negative block",
       negative_encrypted,
       {AesStream(u"ue4", Start(negative_block), 600, kKey)}},
  });
}

TEST(Ue4Scanner, LeavesOutBlocksOfNoStoredBytes) {
  // Three blocks of 4096 decoded bytes at most; the empty ones still use up their share of D.
  const Ue4Entry plain{.stored = 1000, .decoded = 9000, .blocks = {0, 1000, 0}, .block_size = 4096};
  // An empty block takes no room even with padding, so the nested block starts at offset 0.
  const Ue4Entry encrypted{.stored = 1008,
                           .decoded = 9000,
                           .blocks = {0, 1000, 0},
                           .block_align = 16,
                           .flags = 1,
                           .block_size = 4096};
  RunUe4Cases({
      {"plain", plain, {MethodStream(u"zlib", Start(plain), 1000, 4096)}},
      {"encrypted",
       encrypted,
       {AesStream(u"ue4", Start(encrypted), 1008, kKey, {{0, 1000, 4096, u"zlib"}})}},
  });
}

TEST(Ue4Scanner, ReadsNothingPastTheAvailableBytes) {
  const Ue4Entry entry{.stored = 600, .decoded = 600, .blocks = {600}, .block_size = 600};
  const Bytes whole = Input(entry);
  const Stream found = MethodStream(u"zlib", Start(entry), 600, 600);
  // Data one byte short of the entry's size.
  Bytes cut(whole.begin(), whole.begin() + Start(entry) + 599);
  // The stored data must be readable in full before it is hashed, so one missing byte is enough to
  // refuse the entry.
  EXPECT_TRUE(ScanUe4(cut, true, u"zlib").empty());
  // The record cut inside its block count (the guard page is right behind it).
  for (int64_t keep : {49, 50, 51}) {
    // The count takes bytes 48 to 51 of a wide record, so 1, 2 or 3 of its 4 bytes are left.
    // Keeping 49 is the least for which the entry's start is tried at all: 13 + 49 - 48 = 14 lies
    // just above 13.
    Bytes record(whole.begin(), whole.begin() + kAt + keep);
    EXPECT_TRUE(ScanUe4(record, true, u"zlib").empty()) << keep;
  }
  // Starts lie below size - 48; the entry itself may reach up to the available size.
  EXPECT_EQ(ScanUe4(whole, true, u"zlib", kAt + 49), std::vector<Stream>{found});
  // 13 + 48 - 48 = 13 is no longer above the entry's start, so it is not tried; one byte more, as
  // in the line before, and it is found.
  EXPECT_TRUE(ScanUe4(whole, true, u"zlib", kAt + 48).empty());
}

}  // namespace
}  // namespace unreal_test
