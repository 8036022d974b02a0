#include "archive/zlib_Streams.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/exceptions_Tamberly.h"

namespace {

using archive::TCompressionStream;
using archive::TInflateJob;

std::string Random(size_t n, unsigned seed = 7) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

std::string Bytes(vcl::TMemoryStream& m, int64_t from = 0) {
  return std::string(reinterpret_cast<const char*>(m.Memory()) + from, static_cast<size_t>(m.Size() - from));
}

std::string Uncompress(const std::string& z, size_t expected) {
  std::vector<Bytef> out(expected + 1);
  uLongf len = static_cast<uLongf>(out.size());
  EXPECT_EQ(Z_OK, uncompress(out.data(), &len, reinterpret_cast<const Bytef*>(z.data()), z.size()));
  return std::string(reinterpret_cast<const char*>(out.data()), len);
}

// Compresses data into a memory stream behind a 3-byte prefix; counts the progress
// calls and notes the destination's size at each.
struct Compressed {
  std::string Data;
  std::vector<int64_t> ProgressSizes;
};
Compressed Compress(const std::string& data, archive::TCompressionLevel level) {
  vcl::TMemoryStream* dest = vcl::TMemoryStream::Create();
  dest->WriteString("abc");
  Compressed result;
  TCompressionStream* z = TCompressionStream::Create(level, dest);
  z->OnProgress = [&](vcl::TObject*) { result.ProgressSizes.push_back(dest->Size()); };
  z->WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  vcl::Free(z);
  EXPECT_EQ("abc", Bytes(*dest).substr(0, 3));
  result.Data = Bytes(*dest, 3);
  vcl::Free(dest);
  return result;
}

TEST(CompressionStream, EmptyInputGivesTheZlibStreamOfNoBytes) {
  const Compressed c = Compress("", archive::colMax);
  EXPECT_LT(c.Data.size(), 16u);
  EXPECT_EQ(0x78, static_cast<uint8_t>(c.Data[0]));
  EXPECT_EQ("", Uncompress(c.Data, 0));
  EXPECT_TRUE(c.ProgressSizes.empty());
}

TEST(CompressionStream, RoundTripsAtEveryLevel) {
  const std::string text = Random(70000) + std::string(200000, 'x');
  for (auto level : {archive::colNone, archive::colFastest, archive::colDefault, archive::colMax}) {
    SCOPED_TRACE(static_cast<int>(level));
    const Compressed c = Compress(text, level);
    EXPECT_EQ(text, Uncompress(c.Data, text.size()));
    if (level == archive::colNone) {
      // Stored blocks: the input plus a few bytes per block and the framing.
      EXPECT_GE(c.Data.size(), text.size());
      EXPECT_LT(c.Data.size(), text.size() + 200);
    }
  }
}

TEST(CompressionStream, ProgressFollowsEachFullBufferOnly) {
  // A repeated byte compresses far below one buffer: no progress at all.
  EXPECT_TRUE(Compress(std::string(300000, 'a'), archive::colMax).ProgressSizes.empty());
  // Incompressible data flushes whole 64 KiB buffers, each followed by one report.
  const Compressed c = Compress(Random(200000), archive::colMax);
  ASSERT_EQ(3u, c.ProgressSizes.size());
  for (size_t i = 0; i < c.ProgressSizes.size(); ++i)
    EXPECT_EQ(3 + 65536 * static_cast<int64_t>(i + 1), c.ProgressSizes[i]);
}

TEST(CompressionStream, PositionCountsInputAndOtherQueriesFail) {
  vcl::TMemoryStream* dest = vcl::TMemoryStream::Create();
  TCompressionStream* z = TCompressionStream::Create(archive::colMax, dest);
  const std::string data = Random(5000);
  z->WriteBuffer(data.data(), 5000);
  EXPECT_EQ(5000, z->Position());
  char c;
  for (auto call : std::vector<std::function<void()>>{[&] { z->Size(); }, [&] { z->Read(&c, 1); },
                                                       [&] { z->Seek(1, vcl::soFromCurrent); },
                                                       [&] { z->Seek(0, vcl::soFromBeginning); }}) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ("Invalid stream operation", e.Message());
    }
  }
  vcl::Free(z);
  EXPECT_EQ(data, Uncompress(Bytes(*dest), data.size()));
  vcl::Free(dest);
}

// A destination that takes only so many bytes.
class TLimitedStream : public vcl::TMemoryStream {
  VCL_CLASS(TLimitedStream, vcl::TMemoryStream)
public:
  int64_t Write(const void* buffer, int64_t count) override {
    count = std::min(count, Limit - Position());
    return count > 0 ? inherited::Write(buffer, count) : 0;
  }
  int64_t Limit = 0;
};
VCL_CLASS_IMPLEMENT(TLimitedStream);

TEST(CompressionStream, ShortDestinationRaisesTheWriteError) {
  TLimitedStream* dest = TLimitedStream::Create();
  dest->Limit = 1000;
  TCompressionStream* z = TCompressionStream::Create(archive::colMax, dest);
  const std::string data = Random(100000);
  EXPECT_THROW(z->WriteBuffer(data.data(), static_cast<int64_t>(data.size())), rtl::EWriteError);
  EXPECT_THROW(vcl::Free(z), rtl::Exception);  // finishing fails too, and still frees
  vcl::Free(dest);
}

// Splits a zlib stream over "disks" and inflates it with the job's hooks. Events
// notes each hook in order: "B" a block done, the size of a write, "D" the next disk.
struct InflateRun {
  std::string Output;
  int Blocks = 0;
  std::vector<std::string> Events;
};
InflateRun lastRun;  // what the last Inflate that raised had done
InflateRun Inflate(const std::vector<std::string>& disks, int64_t maxOutput) {
  InflateRun run;
  size_t disk = 0, pos = 0;
  TInflateJob job;
  job.DisksLeft = static_cast<int>(disks.size());
  job.MaxOutput = maxOutput;
  job.Name = "entry.bin";
  job.ReadInput = [&](uint8_t* buffer, int64_t max) -> int64_t {
    const size_t n = std::min<size_t>(static_cast<size_t>(max), disks[disk].size() - pos);
    std::memcpy(buffer, disks[disk].data() + pos, n);
    pos += n;
    return static_cast<int64_t>(n);
  };
  job.NextDisk = [&] {
    ++disk;
    pos = 0;
    run.Events.push_back("D");
  };
  job.BlockDone = [&] {
    ++run.Blocks;
    run.Events.push_back("B");
  };
  job.WriteOutput = [&](const uint8_t* data, int64_t n) {
    EXPECT_LE(n, TInflateJob::OutputBlock);
    run.Output.append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
    run.Events.push_back(std::to_string(n));
  };
  try {
    archive::InflateEntry(job);
  } catch (...) {
    lastRun = run;
    throw;
  }
  return run;
}

std::string ZlibOf(const std::string& data) {
  uLongf len = compressBound(data.size());
  std::string z(len, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
  z.resize(len);
  return z;
}

TEST(InflateEntry, FollowsTheStreamAcrossDisks) {
  const std::string data = Random(30000) + std::string(50000, 'q');
  const std::string z = ZlibOf(data);
  const size_t a = z.size() / 3, b = 2 * z.size() / 3;
  EXPECT_EQ(data, Inflate({z.substr(0, a), z.substr(a, b - a), z.substr(b)}, data.size()).Output);
  // An empty share on a disk (the entry began right at a disk's end) is passed over.
  EXPECT_EQ(data, Inflate({"", z}, data.size()).Output);
}

// The events of one disk file's share as the blocks come: each write of a full block
// after its own block done, the last block shorter, then an empty block before the
// next disk.
std::vector<std::string> DiskShare(size_t bytes, bool last) {
  std::vector<std::string> events;
  for (size_t left = bytes; left > 0; left -= std::min<size_t>(left, TInflateJob::OutputBlock)) {
    events.push_back("B");
    events.push_back(std::to_string(std::min<size_t>(left, TInflateJob::OutputBlock)));
  }
  if (!last) events.insert(events.end(), {"B", "D"});
  return events;
}

TEST(InflateEntry, HandsOnBlocksOfAtMost4096BytesEachAfterItsBlockDone) {
  // Stored blocks: a disk's share of the stream inflates to a known number of bytes.
  const std::string data = Random(150000);
  uLongf len = compressBound(data.size());
  std::string z(len, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(data.data()), data.size(), 0);
  z.resize(len);
  // The first disk ends inside the first stored block: after the zlib header, the block's
  // header and length fields (7 bytes) and `share` of its bytes.
  const size_t length = static_cast<uint8_t>(z[3]) | static_cast<size_t>(static_cast<uint8_t>(z[4])) << 8;
  ASSERT_GT(length, 10000u);
  const size_t share = std::min<size_t>(length, 40000) - 1;
  const InflateRun run = Inflate({z.substr(0, 7 + share), z.substr(7 + share)}, data.size());
  EXPECT_EQ(data, run.Output);
  std::vector<std::string> expected = DiskShare(share, false);
  const std::vector<std::string> rest = DiskShare(data.size() - share, true);
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(expected, run.Events);
}

TEST(InflateEntry, HandsOnTheBlocksOfARunEachBehindTheOneBeforeThenTheRunsEnd) {
  const std::string data = Random(600000);
  const std::string z = ZlibOf(data);
  TInflateJob job;
  job.MaxOutput = static_cast<int64_t>(data.size());
  size_t pos = 0;
  job.ReadInput = [&](uint8_t* buffer, int64_t max) -> int64_t {
    const size_t n = std::min<size_t>(static_cast<size_t>(max), z.size() - pos);
    std::memcpy(buffer, z.data() + pos, n);
    pos += n;
    return static_cast<int64_t>(n);
  };
  job.BlockDone = [] {};
  // Each run as it ends: where its bytes lie, how many; checked against the data.
  const uint8_t* run = nullptr;
  int64_t inRun = 0;
  std::vector<int64_t> runs;
  std::string output;
  job.WriteOutput = [&](const uint8_t* bytes, int64_t n) {
    if (!run) run = bytes;
    EXPECT_EQ(run + inRun, bytes);
    inRun += n;
  };
  job.RunDone = [&] {
    if (inRun > 0) output.append(reinterpret_cast<const char*>(run), static_cast<size_t>(inRun));
    runs.push_back(inRun);
    run = nullptr;
    inRun = 0;
  };
  archive::InflateEntry(job);
  EXPECT_EQ(data.size(), output.size());
  EXPECT_TRUE(data == output);
  const int64_t runSize = archive::TZlibState::OutputSize;
  EXPECT_EQ(std::vector<int64_t>({runSize, runSize, 600000 - 2 * runSize}), runs);
}

TEST(InflateEntry, ACorruptStreamHandsOnTheWholeBlocksBeforeTheFault) {
  // Text whose stream is damaged far into it: zlib fails after a good part of the output.
  std::string text;
  for (int i = 0; text.size() < 200000; ++i) text += "line " + std::to_string(i * 7919 % 100003) + " of the text\r\n";
  std::string z = ZlibOf(text);
  z[z.size() * 3 / 4] ^= 0x55;
  // What zlib gives before it sees the fault, in one call.
  std::string reference(4 * text.size(), '\0');
  z_stream zs{};
  inflateInit(&zs);
  zs.next_in = reinterpret_cast<Bytef*>(z.data());
  zs.avail_in = static_cast<uInt>(z.size());
  zs.next_out = reinterpret_cast<Bytef*>(reference.data());
  zs.avail_out = static_cast<uInt>(reference.size());
  ASSERT_EQ(Z_DATA_ERROR, inflate(&zs, Z_NO_FLUSH));
  const size_t good = zs.total_out / TInflateJob::OutputBlock * TInflateJob::OutputBlock;
  inflateEnd(&zs);
  ASSERT_GT(good, 0u);
  EXPECT_THROW(Inflate({z}, static_cast<int64_t>(reference.size())), rtl::Exception);
  EXPECT_EQ(reference.substr(0, good), lastRun.Output);
  EXPECT_EQ(static_cast<int>(good / TInflateJob::OutputBlock), lastRun.Blocks);
}

TEST(InflateEntry, StopsAtTheStreamEndOrAtTheInputEnd) {
  const std::string data = Random(20000);
  const std::string z = ZlibOf(data);
  // Bytes behind the end of the stream are not looked at.
  EXPECT_EQ(data, Inflate({z + "trailing garbage"}, data.size()).Output);
  // A truncated stream gives what it holds; the size check tells the caller.
  const InflateRun cut = Inflate({z.substr(0, z.size() / 2)}, data.size());
  EXPECT_LT(cut.Output.size(), data.size());
  EXPECT_EQ(data.substr(0, cut.Output.size()), cut.Output);
}

TEST(InflateEntry, MoreOutputThanTheEntrySizeStopsBeforeItIsWritten) {
  const std::string z = ZlibOf(std::string(1 << 20, 'z'));
  try {
    const InflateRun run = Inflate({z}, 10);
    ADD_FAILURE() << "no exception, " << run.Output.size() << " bytes";
  } catch (const support::EVornCompress& e) {
    EXPECT_EQ("The decompressed file's size does not match with the actual size of the file.  The file is entry.bin",
              e.Message());
  }
}

TEST(InflateEntry, CorruptStreamsRaiseInsteadOfLooping) {
  // A stream that asks for a preset dictionary is neither an error to zlib nor the end.
  std::string dict = "dictionary";
  z_stream zs{};
  deflateInit(&zs, 9);
  deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dict.data()), static_cast<uInt>(dict.size()));
  std::string data = "dictionary dictionary", out(256, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);

  std::string badChecksum = ZlibOf("some text");
  badChecksum.back() ^= 1;
  // "error", then zlib's own words.
  const std::pair<std::string, const char*> cases[] = {
      {out, "error (need dictionary)"},
      {std::string("\x78\x9c\xff\xff\xff\xff", 6), "error (invalid block type)"},
      {badChecksum, "error (incorrect data check)"},
  };
  for (const auto& [input, message] : cases) {
    try {
      Inflate({input}, 1000);
      ADD_FAILURE() << "no exception";
    } catch (const support::EVornCompress&) {
      ADD_FAILURE() << "wrong exception";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(message, e.Message());
    }
  }
}

}  // namespace
