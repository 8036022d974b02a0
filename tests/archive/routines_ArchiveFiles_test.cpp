#include "archive/routines_ArchiveFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "vcl/streams.h"

namespace {

using archive::TGatheredWrites;
using archive::TReadAhead;

// A file whose bytes from BadFrom on cannot be read: a read that reaches them fails
// whole, as on a damaged disk. Counts the reads made of it.
class TDamagedStream : public vcl::TMemoryStream {
  VCL_CLASS(TDamagedStream, vcl::TMemoryStream)
public:
  int64_t Read(void* buffer, int64_t count) override {
    ++Reads;
    if (Position() + count > BadFrom) return 0;
    return inherited::Read(buffer, count);
  }
  int64_t BadFrom = INT64_MAX;
  int Reads = 0;
};
VCL_CLASS_IMPLEMENT(TDamagedStream);

class ReadAhead : public ::testing::Test {
protected:
  ReadAhead() : stream_(TDamagedStream::Create()) {
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) data_.push_back(static_cast<char>(random()));
    stream_->WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
    stream_->Reads = 0;
  }
  ~ReadAhead() override { vcl::Free(stream_); }

  // count bytes from position on, asked for as a reader of the archive asks: on until
  // a read gives nothing.
  std::string Take(int64_t position, int64_t count) {
    std::string out;
    while (count > 0) {
      char buffer[4096];
      const int64_t n = ahead_.Read(*stream_, position, reinterpret_cast<uint8_t*>(buffer), std::min<int64_t>(count, sizeof buffer));
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
      position += n;
      count -= n;
    }
    return out;
  }

  std::string data_;
  TDamagedStream* stream_;
  TReadAhead ahead_;
};

TEST_F(ReadAhead, SmallReadsInOrderShareTheReadsOfTheStream) {
  for (int64_t at = 0; at < 100000; at += 1000) ASSERT_EQ(data_.substr(at, 1000), Take(at, 1000)) << at;
  EXPECT_EQ(2, stream_->Reads);
  EXPECT_EQ(data_.substr(5, 10), Take(5, 10));  // back before the block: read again
  EXPECT_EQ(3, stream_->Reads);
  EXPECT_EQ(data_.substr(199500), Take(199500, 1000));  // the end of the stream
  EXPECT_EQ("", Take(200000, 10));
}

TEST_F(ReadAhead, ReadsAheadNoFurtherThanTheReaderWants) {
  uint8_t buffer[100];
  ASSERT_EQ(100, ahead_.Read(*stream_, 1000, buffer, 100, 300));
  EXPECT_EQ(data_.substr(1000, 100), std::string(reinterpret_cast<char*>(buffer), 100));
  EXPECT_EQ(1300, stream_->Position());  // the wanted bytes only, not a whole block
  EXPECT_EQ(data_.substr(1100, 200), Take(1100, 200));  // served from them
  EXPECT_EQ(1, stream_->Reads);
  EXPECT_EQ(data_.substr(1300, 10), Take(1300, 10));
  EXPECT_EQ(2, stream_->Reads);
  // Fewer wanted than asked for still reads what is asked for.
  ASSERT_EQ(100, ahead_.Read(*stream_, 5000, buffer, 100, 10));
  EXPECT_EQ(data_.substr(5000, 100), std::string(reinterpret_cast<char*>(buffer), 100));
}

TEST_F(ReadAhead, AFailureBeyondTheBytesAskedForDoesNotFailTheRead) {
  stream_->BadFrom = 30000;
  EXPECT_EQ(data_.substr(0, 1000), Take(0, 1000));
  EXPECT_EQ(data_.substr(28000, 2000), Take(28000, 2000));
  EXPECT_EQ("", Take(29500, 1000));  // the bytes asked for are unreadable themselves
  stream_->BadFrom = INT64_MAX;
  EXPECT_EQ(data_.substr(29500, 1000), Take(29500, 1000));  // nothing of the failure was kept
}

// A file that notes where each write's bytes came from and takes no more than Room
// bytes in all, as a full disk.
class TNotingStream : public vcl::TMemoryStream {
  VCL_CLASS(TNotingStream, vcl::TMemoryStream)
public:
  int64_t Write(const void* buffer, int64_t count) override {
    Writes.push_back({static_cast<const uint8_t*>(buffer), count});
    const int64_t n = std::min(count, Room);
    Room -= n;
    return inherited::Write(buffer, n);
  }
  std::vector<std::pair<const uint8_t*, int64_t>> Writes;
  int64_t Room = INT64_MAX;
};
VCL_CLASS_IMPLEMENT(TNotingStream);

class GatheredWrites : public ::testing::Test {
protected:
  GatheredWrites() : stream_(TNotingStream::Create()) {
    for (int i = 0; i < 40000; ++i) data_.push_back(static_cast<uint8_t>(i * 7));
    writes_.Start(*stream_, [&](const uint8_t* data, int64_t count) {
      pieces_.push_back(count);
      stream_->Write(data, count);
    });
  }
  ~GatheredWrites() override { vcl::Free(stream_); }

  std::string Written() const {
    return std::string(reinterpret_cast<const char*>(stream_->Memory()), static_cast<size_t>(stream_->Size()));
  }
  std::string Data(size_t from, size_t count) const {
    return std::string(reinterpret_cast<const char*>(data_.data()) + from, count);
  }

  std::vector<uint8_t> data_;
  TNotingStream* stream_;
  TGatheredWrites writes_;
  std::vector<int64_t> pieces_;  // the pieces the piece writer was given
};

TEST_F(GatheredWrites, PiecesInPlaceOneBehindTheOtherGoUncopiedInOneWrite) {
  for (size_t at = 0; at < 20000; at += 4000) writes_.AddInPlace(data_.data() + at, 4000);
  writes_.AddInPlace(data_.data() + 30000, 100);  // not behind the others: they go first
  writes_.Add(data_.data() + 35000, 50);          // a copied piece comes after those in place
  writes_.Flush();
  ASSERT_EQ(3u, stream_->Writes.size());
  EXPECT_EQ(std::make_pair(static_cast<const uint8_t*>(data_.data()), int64_t{20000}), stream_->Writes[0]);
  EXPECT_EQ(std::make_pair(static_cast<const uint8_t*>(data_.data() + 30000), int64_t{100}), stream_->Writes[1]);
  EXPECT_NE(data_.data() + 35000, stream_->Writes[2].first);
  EXPECT_EQ(Data(0, 20000) + Data(30000, 100) + Data(35000, 50), Written());
  EXPECT_TRUE(pieces_.empty());
}

TEST_F(GatheredWrites, AShortWriteInPlaceGoesOnFromThePieceThatDidNotFit) {
  for (size_t at = 0; at < 16000; at += 4000) writes_.AddInPlace(data_.data() + at, 4000);
  stream_->Room = 9000;
  EXPECT_NO_THROW(writes_.Flush());
  // The third piece lacked 3,000 bytes; the fourth is written on its own.
  EXPECT_EQ(std::vector<int64_t>({3000, 4000}), pieces_);
  EXPECT_EQ(Data(0, 9000), Written());
}

}  // namespace
