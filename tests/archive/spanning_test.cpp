/*
 * Tests splitting a compressed archive across floppy-sized disk files and reading it back. The
 * Spanning fixture makes drive A: a disk of fixed capacity and, through UseFloppyChanger, answers
 * each OnNewDisk call by moving disk files between A: and a pile in C:\store, so files.1 can come
 * back to the drive at the end. SortDisks then splits the finished set into C:\first and C:\later,
 * so a reader has to be pointed at a second folder. Tests run Compress, then UseFloppyChanger,
 * then Span, then SortDisks, in that order, and check the bytes of disk 1, new-disk failures and
 * aborts, read-only sources, the OpenDiskFile retry count and the 255-disk limit.
 */
#include <gtest/gtest.h>

#include "tests/archive/archive_fixture.h"
#include "win/files.h"

namespace archive_tests {
namespace {

using archive::TlzhFileStats;
using archive::TVornCompress;

// Reads four bytes from `at` on as a little-endian signed value; bytes 0C 00 00 00 give 12. The
// caller keeps at + 4 within s.
int32_t Int32At(const std::string& s, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t{static_cast<uint8_t>(s[at + i])} << (8 * i);
  return static_cast<int32_t>(u);
}

// Copying is allowed so the move works between drives, and an existing target is replaced, since
// disk files keep their names as they move back and forth.
void MoveTo(const std::string& from, const std::string& to) {
  ASSERT_TRUE(win::MoveFileEx(from.c_str(), to.c_str(), win::MOVEFILE_COPY_ALLOWED | win::MOVEFILE_REPLACE_EXISTING))
      << from << " -> " << to;
}

// Drive A: is a floppy of a few thousand bytes; C:\store is the pile of disks beside it.
class Spanning : public ArchiveTest {
protected:
  // The capacity text becomes the Capacity setting of drive A: in bytes; TinyDisks passes 9000
  // instead of 10000.
  explicit Spanning(const char* capacity = "10000")
      : ArchiveTest({{"Drives", "A", "drive_a"}, {"Capacity", "A", capacity}}) {}

  // Inserting disk n: whatever is in the drive goes to the pile, disk n comes out of it.
  void UseFloppyChanger() {
    // Each call first empties A: into the pile, then brings disk n back from the pile if it is
    // there. That is how files.1 returns to the drive when it is asked for again at the end.
    vcl::ForceDirectories("C:\\store");
    vc_->OnNewDisk = [this](TVornCompress*, int disk, AnsiString& path) {
      ++newDiskCalls_;
      EXPECT_EQ("A:", path);
      for (const std::string& name : List("A:")) MoveTo("A:\\" + name, "C:\\store\\" + name);
      const std::string wanted = "C:\\store\\files." + std::to_string(disk);
      if (vcl::FileExists(wanted)) MoveTo(wanted, "A:\\files." + std::to_string(disk));
    };
  }
  // The finished set: disk 1 in C:\first, the others in C:\later.
  int SortDisks() {
    // The last disk written is still in the drive, so it goes to the pile before sorting. The
    // count returned is the number of disk files in the set.
    for (const std::string& name : List("A:")) MoveTo("A:\\" + name, "C:\\store\\" + name);
    vcl::ForceDirectories("C:\\first");
    vcl::ForceDirectories("C:\\later");
    int disks = 0;
    for (const std::string& name : List("C:\\store")) {
      MoveTo("C:\\store\\" + name, (name == "files.1" ? "C:\\first\\" : "C:\\later\\") + name);
      ++disks;
    }
    return disks;
  }
  void Span() { vc_->SpanToDisks("A:", "files.1"); }

  using AnsiString = rtl::AnsiString;
  // Counted by the UseFloppyChanger handler and by the handlers that single tests install.
  int newDiskCalls_ = 0;
};

TEST_F(Spanning, CompressSpanAndExtractGiveEveryFileBack) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "C:\\corpus\\file" + std::to_string(i) + (i % 3 ? ".txt" : ".bin");
    // Every third file is random bytes of 4000 + 2500 i, which barely compress; the others are 500
    // i copies of one letter plus "end".
    std::string bytes = i % 3 ? std::string(static_cast<size_t>(500 * i), static_cast<char>('a' + i)) + "end"
                              : RandomBytes(static_cast<size_t>(4000 + 2500 * i), static_cast<unsigned>(i));
    Put(name, bytes, rtl::EncodeDate(2000 + i, 1 + i, 1 + 2 * i) + rtl::EncodeTime(i, 2 * i, 2 * i, 0));
    names.push_back(name);
  }
  Compress("C:\\build\\files.1", names, false, 9);
  UseFloppyChanger();
  Span();
  EXPECT_FALSE(vc_->Abort);
  const int disks = SortDisks();
  ASSERT_GE(disks, 4);
  EXPECT_EQ(disks, newDiskCalls_);  // every later disk, then disk 1 again for the final headers

  // Disk 1 holds the prefix and every record back to back.
  const std::string first = Get("C:\\first\\files.1");
  // The prefix holds the entry count and layout byte 1, the all-headers-first layout, and disk 1
  // is filled to exactly its 10000-byte capacity.
  EXPECT_EQ(12, Int32At(first, 0));
  EXPECT_EQ(1, first[4]);
  EXPECT_EQ(10000u, first.size());
  int cut = 0;
  // All 12 records of 176 bytes follow the 5-byte prefix, so the first data byte is at 5 + 2112 =
  // 2117 on disk 1.
  int32_t expectedStart = 5 + 12 * 176;
  int expectedDisk = 1;
  // Walks the records in order. The link at +128 points at the next record. Each entry starts on
  // the disk (+144) where the one before ended (+16), at that entry's end position (+20) plus one.
  // cut counts entries whose data crosses from one disk to another.
  for (int k = 0; k < 12; ++k) {
    const size_t rec = 5 + 176 * static_cast<size_t>(k);
    EXPECT_EQ(static_cast<int32_t>(rec + 176), Int32At(first, rec + 128));
    const int startDisk = static_cast<uint8_t>(first[rec + 144]), endDisk = static_cast<uint8_t>(first[rec + 16]);
    EXPECT_EQ(expectedDisk, startDisk);
    EXPECT_EQ(expectedStart, Int32At(first, rec + 136));
    cut += endDisk != startDisk;
    expectedDisk = endDisk;
    expectedStart = Int32At(first, rec + 20) + 1;
  }
  EXPECT_GE(cut, 3);
  for (const std::string& name : List("C:\\later")) EXPECT_LE(Get("C:\\later\\" + name).size(), 10000u);

  Owned<TVornCompress> reader(TVornCompress::Create(nullptr));
  std::vector<int> asked;
  // The reader first asks for disk 2 with disk 1's folder; after it is told C:\later, that answer
  // serves for disks 3 onwards.
  reader->OnNewDisk = [&](TVornCompress*, int disk, AnsiString& path) {
    asked.push_back(disk);
    EXPECT_EQ("C:\\first", path);
    path = "C:\\later";
  };
  reader->SetCompressedFile("C:\\first\\files.1");
  reader->ExtractDirectory = "C:\\dest";
  Owned<vcl::TStringList> list(vcl::TStringList::Create());
  for (const std::string& name : names) list->Add(name);
  reader->SetFilesToProcess(list.get());
  reader->ExtractFiles();
  EXPECT_FALSE(reader->Abort);
  for (const std::string& name : names) {
    const std::string out = "C:\\dest\\" + vcl::ExtractFileName(name);
    EXPECT_EQ(Get(name), Get(out)) << name;
    EXPECT_DOUBLE_EQ(DateOf(name), DateOf(out)) << name;
  }
  EXPECT_EQ(std::vector<int>{2}, asked);  // the folder answered once holds for the later disks
  EXPECT_EQ("C:\\later\\files." + std::to_string(disks), reader->CompressedFile());
  EXPECT_EQ(11, reader->IndexOfID(9));

  // Taken backwards, each entry reads its own disk's bytes, not those read on another.
  Owned<TVornCompress> backwards(TVornCompress::Create(nullptr));
  // Here the handler answers every call, since reading backwards goes from later disks back to
  // disk 1.
  backwards->OnNewDisk = [](TVornCompress*, int disk, AnsiString& path) { path = disk == 1 ? "C:\\first" : "C:\\later"; };
  backwards->SetCompressedFile("C:\\first\\files.1");
  backwards->ExtractDirectory = "C:\\back";
  list->Clear();
  for (auto name = names.rbegin(); name != names.rend(); ++name) list->Add(*name);
  backwards->SetFilesToProcess(list.get());
  backwards->ExtractFiles();
  EXPECT_FALSE(backwards->Abort);
  for (const std::string& name : names)
    EXPECT_EQ(Get(name), Get("C:\\back\\" + vcl::ExtractFileName(name))) << name;
}

TEST_F(Spanning, AnArchiveThatFitsStaysOnOneDisk) {
  Put("C:\\src\\a.txt", "small");
  Compress("C:\\build\\files.1", {"C:\\src\\a.txt"});
  vc_->OnNewDisk = [&](TVornCompress*, int, AnsiString&) { ++newDiskCalls_; };
  Span();
  EXPECT_EQ(0, newDiskCalls_);
  const std::string disk = Get("A:\\files.1");
  // One record: it starts and ends on disk 1, its data starts at 5 + 176 = 181, and its end
  // position is the last byte of the disk file.
  EXPECT_EQ(1, disk[5 + 144]);
  EXPECT_EQ(1, disk[5 + 16]);
  EXPECT_EQ(181, Int32At(disk, 5 + 136));
  EXPECT_EQ(static_cast<int32_t>(disk.size() - 1), Int32At(disk, 5 + 20));
}

TEST_F(Spanning, FailurePolicyAndMissingHandler) {
  Put("C:\\src\\noise.bin", RandomBytes(30000, 8));
  Compress("C:\\build\\files.1", {"C:\\src\\noise.bin"});
  // Without an OnNewDisk handler, a set that needs a second disk fails with this message and Abort
  // is left set.
  EXPECT_EQ("EVornCompress: There was no event handler for the OnNewDisk event, therefore no new disk could be "
            "inserted",
            MessageOf([&] { Span(); }));
  EXPECT_TRUE(vc_->Abort);

  struct Case {
    const char* name;
    std::function<void(TVornCompress*)> handler;
    const char* error;
    bool abortedEvent;
  };
  // Setting Abort in the handler ends spanning without an exception and fires OnAborted. An
  // exception thrown by the handler, EAbort or any other, reaches the caller instead, and
  // OnAborted does not fire.
  const std::vector<Case> cases{
      {"cancel", [](TVornCompress* v) { v->Abort = true; }, "", true},
      {"EAbort propagates", [](TVornCompress*) { throw rtl::EAbort("Operation aborted"); }, "EAbort: Operation aborted",
       false},
      {"prompt raises", [](TVornCompress*) { throw rtl::Exception("no disk"); }, "Exception: no disk", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool aborted = false;
    vc_->OnAborted = [&](vcl::TObject*) { aborted = true; };
    vc_->OnNewDisk = [&](TVornCompress* v, int, AnsiString&) { c.handler(v); };
    // Span must end either by throwing or with Abort set; returning normally without Abort fails
    // the case.
    EXPECT_EQ(c.error, MessageOf([&] {
                Span();
                if (vc_->Abort) return;
                ADD_FAILURE() << "spanning finished";
              }));
    EXPECT_TRUE(vc_->Abort);
    EXPECT_EQ(c.abortedEvent, aborted);
  }
}

TEST_F(Spanning, TheSourceIsOnlyRead) {
  Put("C:\\src\\a.txt", "small");
  Compress("C:\\build\\files.1", {"C:\\src\\a.txt"});
  // The built archive is made read-only and held open with other writers denied, so spanning
  // succeeds only if it opens the source for reading alone.
  ASSERT_EQ(0, vcl::FileSetAttr("C:\\build\\files.1", vcl::faReadOnly));
  Owned<vcl::TFileStream> holder(vcl::TFileStream::Create("C:\\build\\files.1", vcl::fmOpenRead | vcl::fmShareDenyWrite));
  Span();
  EXPECT_FALSE(vc_->Abort);
  EXPECT_TRUE(vcl::FileExists("A:\\files.1"));
}

TEST_F(Spanning, OpenDiskFileAsksFourTimesAtMost) {
  Put("C:\\src\\noise.bin", RandomBytes(30000, 8));
  Compress("C:\\build\\files.1", {"C:\\src\\noise.bin"});
  UseFloppyChanger();
  Span();
  SortDisks();
  vc_->OnNewDisk = nullptr;
  vc_->SetCompressedFile("C:\\first\\files.1");
  EXPECT_EQ(1, vc_->FileCount());
  vcl::TStream* stream = nullptr;
  AnsiString name = "C:\\first\\files.1";
  // With no handler, a failed open names the disk asked for, and the name passed in is already
  // rewritten to files.3 in the same folder.
  EXPECT_EQ("EVornCompress: Could not open the correct disk file 3",
            MessageOf([&] { vc_->OpenDiskFile(stream, 3, archive::TDiskOpenMode::Read, name); }));
  EXPECT_EQ("C:\\first\\files.3", name);

  int calls = 0;
  vc_->OnNewDisk = [&](TVornCompress*, int disk, AnsiString& path) {
    ++calls;
    EXPECT_EQ(3, disk);
    path = "C:\\nowhere\\";
  };
  // A handler that points to a folder without the file is asked four times, then the open fails
  // with the last path tried.
  EXPECT_EQ("EVornCompress: Cannot open the compressed file C:\\nowhere\\files.3",
            MessageOf([&] { vc_->OpenDiskFile(stream, 3, archive::TDiskOpenMode::Read, name); }));
  EXPECT_EQ(4, calls);

  calls = 0;
  vc_->OnNewDisk = [&](TVornCompress* v, int, AnsiString&) {
    ++calls;
    v->Abort = true;
  };
  bool aborted = false;
  vc_->OnAborted = [&](vcl::TObject*) { aborted = true; };
  vc_->ExtractDirectory = "C:\\dest";
  SetFiles({"C:\\src\\noise.bin"});
  // When the handler sets Abort during extraction, it is asked only once, OnAborted fires, and no
  // output file is left.
  vc_->ExtractFiles();
  EXPECT_EQ(1, calls);
  EXPECT_TRUE(aborted);
  EXPECT_FALSE(vcl::FileExists("C:\\dest\\noise.bin"));
  vcl::Free(stream);

  // A single-file archive keeps its name whatever the disk.
  Compress("C:\\build\\odd.xyz", {"C:\\src\\noise.bin"});
  EXPECT_EQ(1, vc_->FileCount());
  AnsiString plain = "C:\\build\\odd.xyz";
  vc_->OpenDiskFile(stream, 1, archive::TDiskOpenMode::Read, plain);
  EXPECT_EQ("C:\\build\\odd.xyz", plain);
  vcl::Free(stream);
}

// Disks of 9,000 bytes: 2.4 MB would need more than 255 of them.
class TinyDisks : public Spanning {
protected:
  // 2.4 MB of random bytes stored uncompressed on 9000-byte disks would need more than 255 of
  // them.
  TinyDisks() : Spanning("9000") {}
};

TEST_F(TinyDisks, NoSetHasMoreThan255Disks) {
  Put("C:\\src\\noise.bin", RandomBytes(2400000, 10));
  vc_->CompressionLevel = archive::colNone;
  Compress("C:\\build\\files.1", {"C:\\src\\noise.bin"});
  UseFloppyChanger();
  EXPECT_NE(std::string::npos, MessageOf([&] { Span(); }).find("more than 255 disks"));
  EXPECT_TRUE(vc_->Abort);
  // 254 calls bring in disks 2 to 255, and the limit stops spanning before any files.256 is made.
  EXPECT_EQ(254, newDiskCalls_);
  EXPECT_FALSE(vcl::FileExists("C:\\store\\files.256"));
  EXPECT_FALSE(vcl::FileExists("A:\\files.256"));
}

}  // namespace
}  // namespace archive_tests
