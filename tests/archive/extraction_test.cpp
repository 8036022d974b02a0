/*
 * Tests extracting and copying files with TVornCompress: every Extraction test starts from an
 * archive of a ten-byte small.txt and a 100000-byte big.bin. Extract opens the archive, finds each
 * named entry, inflates it into a temporary file in the target folder, and gives that file its
 * name and date only once it is complete. The tests cover whether the archive stays open within a
 * call and across a keep-open run, checks handed on from one call to the next, overwrite rules and
 * their events, target names confined to the extract folder, cancelling, failure policy, corrupt
 * or cut archives, full disks with their handler, and CopyPlainFile's block copy.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/routines_OverwriteDecision.h"
#include "support/cmp_TVersion.h"
#include "tests/archive/archive_fixture.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/removable_media.h"

namespace archive_tests {
namespace {

using archive::TlzhFileStats;
using archive::TVornCompress;

// kOld is earlier than kNew, so owDate replaces a target dated kOld with an entry dated kNew.
const rtl::TDateTime kOld = rtl::EncodeDate(1999, 5, 6) + rtl::EncodeTime(7, 8, 10, 0);
const rtl::TDateTime kNew = rtl::EncodeDate(2003, 1, 2) + rtl::EncodeTime(3, 4, 6, 0);
const char* const kArchive = "C:\\out\\files.1";

class Extraction : public ArchiveTest {
protected:
  void SetUp() override {
    Put("C:\\src\\small.txt", "0123456789", kNew);
    // Half random and half repeated bytes, so the entry is large enough for several status reports
    // and still compresses.
    Put("C:\\src\\big.bin", RandomBytes(50000, 4) + std::string(50000, 'b'), kNew);
    Compress(kArchive, {"C:\\src\\small.txt", "C:\\src\\big.bin"});
  }
  // Whether nobody holds the file: it opens for this process alone.
  static bool Free(const std::string& path) {
    const win::HANDLE h = win::CreateFile(path.c_str(), win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0, nullptr);
    if (h == win::INVALID_HANDLE_VALUE) return false;
    win::CloseHandle(h);
    return true;
  }
  std::vector<std::string> events_;
  // Logs each before, replace and status report as "what bytes percent", with " done" appended to
  // the final report.
  void Record() {
    auto note = [this](const char* what) {
      return [this, what](TVornCompress*, const TlzhFileStats& s) {
        events_.push_back(std::string(what) + " " + std::to_string(s.FileBytesDone) + " " +
                          std::to_string(s.FilePercentDone) + (s.FileFinished ? " done" : ""));
      };
    };
    vc_->OnBeforeExtracting = note("before");
    vc_->OnReplace = note("replace");
    vc_->OnStatus = note("status");
  }
};

TEST_F(Extraction, GivesEveryFileBackWithItsDate) {
  // Lookup ignores case and anything after ';', and the nested destination folder is made as
  // needed.
  Extract(kArchive, {"C:\\src\\small.txt", "c:\\SRC\\BIG.BIN;ignored"}, "C:\\dest\\deep\\er");
  EXPECT_EQ("0123456789", Get("C:\\dest\\deep\\er\\small.txt"));
  EXPECT_EQ(Get("C:\\src\\big.bin"), Get("C:\\dest\\deep\\er\\big.bin"));
  EXPECT_DOUBLE_EQ(kNew, DateOf("C:\\dest\\deep\\er\\big.bin"));
  EXPECT_EQ(std::vector<std::string>({"big.bin", "small.txt"}), List("C:\\dest\\deep\\er"));
  // After the call, the file list is empty and DestFileName is cleared.
  EXPECT_EQ(0, vc_->FilesToProcess()->Count());
  EXPECT_EQ("", vc_->DestFileName);
}

// One call keeps the archive open for its entries and makes sure of the folder once;
// the next call looks again, and nothing stays open after either.
TEST_F(Extraction, EachCallOpensTheArchiveAndMakesTheFolderAnew) {
  Extract(kArchive, {"C:\\src\\small.txt", "C:\\src\\big.bin"}, "C:\\dest\\a");
  EXPECT_TRUE(Free(kArchive));
  ASSERT_TRUE(vcl::DeleteFile("C:\\dest\\a\\small.txt") && vcl::DeleteFile("C:\\dest\\a\\big.bin"));
  // Removing the folder between calls shows that the second call makes it again instead of
  // trusting the first call's check.
  ASSERT_TRUE(vcl::RemoveDir("C:\\dest\\a"));
  Extract(kArchive, {"C:\\src\\big.bin", "C:\\src\\small.txt"}, "C:\\dest\\a");
  EXPECT_FALSE(vc_->Abort);
  EXPECT_EQ(std::vector<std::string>({"big.bin", "small.txt"}), List("C:\\dest\\a"));
  EXPECT_EQ(Get("C:\\src\\big.bin"), Get("C:\\dest\\a\\big.bin"));
  // The failing call also releases the archive.
  EXPECT_NE("", MessageOf([&] { Extract(kArchive, {"C:\\src\\small.txt", "C:\\src\\none.txt"}, "C:\\dest\\a"); }));
  EXPECT_TRUE(Free(kArchive));
}

// A check handed on stands for the lookup of the next call's first target, and only of
// that very path: a wrong one shows, since an old file said to be there must open.
TEST_F(Extraction, ACheckHandedOnServesTheNextCallsFirstTargetOnce) {
  Put("C:\\dest\\kept.txt", "kept");
  // Claims that the first target already exists; with the default rule, extraction tries to open
  // that old file, which is not there, so the call fails and writes nothing.
  vc_->TargetChecked("C:\\dest\\small.txt", true);
  EXPECT_NE("", MessageOf([&] { Extract(kArchive, {"C:\\src\\small.txt"}, "C:\\dest"); }));
  EXPECT_EQ(std::vector<std::string>({"kept.txt"}), List("C:\\dest"));
  // The claim is consumed by one call, so this call checks again and extracts.
  Extract(kArchive, {"C:\\src\\small.txt"}, "C:\\dest");  // the check was used up
  EXPECT_EQ("0123456789", Get("C:\\dest\\small.txt"));
  // A claim for a path other than the next call's first target is not used.
  vc_->TargetChecked("C:\\dest\\other.txt", true);
  Extract(kArchive, {"C:\\src\\big.bin"}, "C:\\dest\\new");
  EXPECT_EQ(Get("C:\\src\\big.bin"), Get("C:\\dest\\new\\big.bin"));
  // small.txt is this call's second target, so the claim does not stand for it.
  vc_->TargetChecked("C:\\dest\\new\\small.txt", true);
  Extract(kArchive, {"C:\\src\\big.bin", "C:\\src\\small.txt"}, "C:\\dest\\new");
  EXPECT_EQ("0123456789", Get("C:\\dest\\new\\small.txt"));
}

// A run keeps the archive open from one call to the next, as long as the calls read
// that archive, none of them fails, its directory is not read anew, and the run goes on.
TEST_F(Extraction, ARunReadsOnFromTheArchiveItKeepsOpenUntilItEnds) {
  Put("C:\\src\\small.txt", "another archive's");
  Compress("C:\\other\\files.1", {"C:\\src\\small.txt"});
  // With keep-open on, the archive stays held after a call; it is released when a call reads
  // another archive, when a call fails, or when the run ends.
  vc_->SetKeepArchiveOpen(true);
  Extract(kArchive, {"C:\\src\\small.txt"}, "C:\\dest\\1");
  EXPECT_FALSE(Free(kArchive));
  Extract(kArchive, {"C:\\src\\big.bin"}, "C:\\dest\\1");
  EXPECT_EQ(Get("C:\\src\\big.bin"), Get("C:\\dest\\1\\big.bin"));
  Extract("C:\\other\\files.1", {"C:\\src\\small.txt"}, "C:\\dest\\2");
  EXPECT_EQ("another archive's", Get("C:\\dest\\2\\small.txt"));
  // Extracting from the other archive closed this one.
  EXPECT_TRUE(Free(kArchive));
  Extract(kArchive, {"C:\\src\\small.txt"}, "C:\\dest\\3");
  EXPECT_EQ("0123456789", Get("C:\\dest\\3\\small.txt"));
  EXPECT_NE("", MessageOf([&] { Extract(kArchive, {"C:\\src\\none.txt"}, "C:\\dest\\3"); }));
  EXPECT_TRUE(Free(kArchive)) << "kept after a failure";
  Extract(kArchive, {"C:\\src\\small.txt"}, "C:\\dest\\4");
  // Another program, heeding no share mode, puts the other archive in its place: once
  // the directory is read anew, the entries come from the new file.
  const std::string host = machine_.Host(kArchive);
  // Copying and renaming on the host bypasses the simulated share modes, so the held handle does
  // not stop the replacement.
  std::filesystem::copy_file(machine_.Host("C:\\other\\files.1"), host + ".new");
  std::filesystem::rename(host + ".new", host);
  // Reading the headers again drops the open handle, so the next extraction reads the new file.
  vc_->ReadHeaders();
  Extract(kArchive, {"C:\\src\\small.txt"}, "C:\\dest\\5");
  EXPECT_EQ("another archive's", Get("C:\\dest\\5\\small.txt"));
  vc_->SetKeepArchiveOpen(false);
  EXPECT_TRUE(Free(kArchive)) << "kept after the run";
}

// A removable drive's medium may change between two calls of a run (a disk prompt of
// another archive's): each call reads the archive of the medium in the drive.
TEST_F(Extraction, ARunReadsTheArchiveOfTheMediumInTheDrive) {
  const auto copyToMedium = [](const std::string& archive, int medium) {
    ASSERT_TRUE(win::InsertMedium("A:", medium));
    ASSERT_TRUE(win::CopyFile(archive.c_str(), "A:\\files.1", win::FALSE));
  };
  copyToMedium(kArchive, 1);
  // The second medium's archive differs from the first only in the bytes of an entry.
  Put("C:\\src\\small.txt", "abcdefghij", kNew);
  Compress("C:\\other\\files.1", {"C:\\src\\small.txt", "C:\\src\\big.bin"});
  // Equal sizes mean the media differ only in content, so a handle or directory kept from the
  // first medium would give the first medium's bytes.
  ASSERT_EQ(Get(kArchive).size(), Get("C:\\other\\files.1").size());
  copyToMedium("C:\\other\\files.1", 2);
  ASSERT_TRUE(win::InsertMedium("A:", 1));
  vc_->SetKeepArchiveOpen(true);
  Extract("A:\\files.1", {"C:\\src\\small.txt"}, "C:\\dest\\1");
  ASSERT_TRUE(win::InsertMedium("A:", 2));
  // The second call reads the medium now in the drive, not the archive kept open from the first.
  Extract("A:\\files.1", {"C:\\src\\small.txt"}, "C:\\dest\\2");
  EXPECT_EQ("0123456789", Get("C:\\dest\\1\\small.txt"));
  EXPECT_EQ("abcdefghij", Get("C:\\dest\\2\\small.txt"));
}

TEST_F(Extraction, ReportsOfATenByteEntry) {
  Record();
  Extract(kArchive, {"C:\\src\\small.txt"}, "C:\\dest");
  // A ten-byte entry reports once at 0 before, once with all 10 bytes, and once more as done.
  EXPECT_EQ(std::vector<std::string>({"before 0 0", "status 10 100", "status 10 100 done"}), events_);
}

TEST_F(Extraction, OverwriteRulesAndHandlers) {
  struct Case {
    const char* name;
    support::TOverwriteType rule;
    bool targetExists, skipInBefore, skipInReplace, replaced;
    std::vector<std::string> events;
  };
  // owNever with an existing target reports no replace and a done status at 0; owDate replaces
  // because kNew is newer than kOld; a skip in either handler leaves the target as it was.
  const std::vector<Case> cases{
      {"new target, owNever", support::owNever, false, false, false, true,
       {"before 0 0", "status 10 100", "status 10 100 done"}},
      {"owNever keeps", support::owNever, true, false, false, false, {"before 0 0", "status 0 0 done"}},
      {"owAlways replaces", support::owAlways, true, false, false, true,
       {"before 0 0", "replace 0 0", "status 10 100", "status 10 100 done"}},
      {"newer date replaces", support::owDate, true, false, false, true,
       {"before 0 0", "replace 0 0", "status 10 100", "status 10 100 done"}},
      {"skip before", support::owAlways, false, true, false, false, {"before 0 0", "status 0 0 done"}},
      {"skip on replace", support::owAlways, true, false, true, false,
       {"before 0 0", "replace 0 0", "status 0 0 done"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vcl::DeleteFile("C:\\dest\\small.txt");
    if (c.targetExists) Put("C:\\dest\\small.txt", "old", kOld);
    events_.clear();
    Record();
    if (c.skipInBefore) {
      // The recorded handler is wrapped so the event is still logged before SkipFile is set.
      auto before = vc_->OnBeforeExtracting;
      vc_->OnBeforeExtracting = [before](TVornCompress* v, const TlzhFileStats& s) {
        before(v, s);
        v->SkipFile = true;
      };
    }
    if (c.skipInReplace) {
      auto replace = vc_->OnReplace;
      vc_->OnReplace = [replace](TVornCompress* v, const TlzhFileStats& s) {
        replace(v, s);
        v->SkipFile = true;
      };
    }
    vc_->Overwrite = c.rule;
    Extract(kArchive, {"C:\\src\\small.txt"}, "C:\\dest");
    EXPECT_EQ(c.events, events_);
    const bool exists = vcl::FileExists("C:\\dest\\small.txt");
    if (c.replaced) {
      EXPECT_EQ("0123456789", Get("C:\\dest\\small.txt"));
    } else if (c.targetExists) {
      EXPECT_EQ("old", Get("C:\\dest\\small.txt"));
      EXPECT_DOUBLE_EQ(kOld, DateOf("C:\\dest\\small.txt"));
    } else {
      EXPECT_FALSE(exists);
    }
  }
}

// As in the loader, which does not start the archive library: no version reader is
// hooked in, owAlways still replaces and any other rule decides nothing.
TEST_F(Extraction, WithoutTheVersionReaderOnlyOwAlwaysIsDecided) {
  // Restored when the test leaves, since the decisions set here apply to every later extraction,
  // not just to vc_.
  static const archive::OverwriteDecisions versions{&support::TVersionResource::IsFileNewer,
                                                    &support::TVersionResource::IsFileNewerByName};
  archive::SetOverwriteDecisions(nullptr);
  vcl::ScopeGuard rehook([] { archive::SetOverwriteDecisions(&versions); });
  Put("C:\\dest\\small.txt", "old", kOld);
  vc_->Overwrite = support::owNever;
  // With no decisions hooked in, owNever cannot be decided and the call fails, leaving the old
  // file.
  EXPECT_EQ("EVornCompress: Error comparing file versions in TVornCompress: small.txt in files.1",
            MessageOf([&] { Extract(kArchive, {"C:\\src\\small.txt"}, "C:\\dest"); }));
  EXPECT_EQ("old", Get("C:\\dest\\small.txt"));
  vc_->Overwrite = support::owAlways;
  Extract(kArchive, {"C:\\src\\small.txt"}, "C:\\dest");
  EXPECT_EQ("0123456789", Get("C:\\dest\\small.txt"));
}

TEST_F(Extraction, TargetNamesStayInTheExtractDirectory) {
  struct Case {
    const char* destName;
    const char* lands;  // "" when refused
  };
  // Only the file part of DestFileName is kept and the file lands in ExtractDirectory; names with
  // no file part ("..", "." or a trailing backslash) are refused and set Abort.
  const std::vector<Case> cases{
      {"D:\\elsewhere\\renamed.txt", "renamed.txt"},
      {"..\\..\\up.txt", "up.txt"},
      {"sub/../../slash.txt", "slash.txt"},
      {"C:drive.txt", "drive.txt"},
      {"C:\\dir\\..", ""},
      {"C:\\dir\\.", ""},
      {"C:\\dir\\", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destName);
    // Set again on every pass because each ExtractFiles call empties the file list.
    vc_->SetCompressedFile(kArchive);
    vc_->ExtractDirectory = "C:\\dest\\in";
    SetFiles({"C:\\src\\small.txt"});
    vc_->OnBeforeExtracting = [&](TVornCompress* v, const TlzhFileStats&) { v->DestFileName = c.destName; };
    const std::string error = MessageOf([&] { vc_->ExtractFiles(); });
    if (*c.lands) {
      EXPECT_EQ("", error);
      EXPECT_EQ("0123456789", Get(std::string("C:\\dest\\in\\") + c.lands));
    } else {
      EXPECT_NE(std::string::npos, error.find("is not a valid target name")) << error;
      EXPECT_TRUE(vc_->Abort);
    }
  }
  EXPECT_EQ(std::vector<std::string>({"drive.txt", "renamed.txt", "slash.txt", "up.txt"}), List("C:\\dest\\in"));
  // Nothing escaped into the parent folder.
  EXPECT_TRUE(List("C:\\dest").empty());
}

TEST_F(Extraction, AMissingEntryStopsAfterTheEarlierOnes) {
  const std::string error = MessageOf([&] { Extract(kArchive, {"C:\\src\\small.txt", "C:\\src\\none.txt"}, "C:\\dest"); });
  EXPECT_EQ("EVornCompress: The file <C:\\src\\none.txt> was not found in the archive <C:\\out\\files.1>", error);
  EXPECT_TRUE(vc_->Abort);
  // The entry before the missing one is already extracted when the error stops the call.
  EXPECT_EQ("0123456789", Get("C:\\dest\\small.txt"));
  EXPECT_EQ(0, vc_->FilesToProcess()->Count());
}

TEST_F(Extraction, AnArchiveInsideAnotherFileAtItsOffset) {
  Put("C:\\out\\setup.exe", std::string(40000, 'M') + Get(kArchive));
  // The archive starts 40000 bytes into the file, after the filler, and its stored positions are
  // read relative to that offset.
  vc_->Offset = 40000;
  Extract("C:\\out\\setup.exe", {"C:\\src\\big.bin", "C:\\src\\small.txt"}, "C:\\dest");
  EXPECT_EQ(Get("C:\\src\\big.bin"), Get("C:\\dest\\big.bin"));
  EXPECT_EQ("0123456789", Get("C:\\dest\\small.txt"));
}

TEST_F(Extraction, CancellingKeepsTheOldFileAndLeavesNoPartOfTheNew) {
  Put("C:\\dest\\big.bin", "old contents", kOld);
  bool aborted = false;
  vc_->OnAborted = [&](vcl::TObject*) { aborted = true; };
  vc_->OnStatus = [](TVornCompress* v, const TlzhFileStats& s) {
    if (s.FileBytesDone > 8000) v->Abort = true;
  };
  // A cancel is not an error: the call returns normally, fires OnAborted and leaves Abort set.
  EXPECT_EQ("", MessageOf([&] { Extract(kArchive, {"C:\\src\\big.bin"}, "C:\\dest"); }));
  EXPECT_TRUE(aborted);
  EXPECT_TRUE(vc_->Abort);
  EXPECT_EQ("old contents", Get("C:\\dest\\big.bin"));
  EXPECT_DOUBLE_EQ(kOld, DateOf("C:\\dest\\big.bin"));
  // The partly written temporary file is removed and the old target keeps its contents and date.
  EXPECT_EQ(std::vector<std::string>({"big.bin"}), List("C:\\dest"));
}

// A process killed mid-write must find no partial file under the target's name.
TEST_F(Extraction, ANewTargetShowsUnderItsNameOnlyWhenComplete) {
  struct Case {
    const char* name;
    std::function<void()> write;
  };
  const std::vector<Case> cases{
      {"extraction", [&] { Extract(kArchive, {"C:\\src\\big.bin"}, "C:\\dest"); }},
      {"copy", [&] { vc_->CopyPlainFile("C:\\src\\big.bin", "C:\\dest\\big.bin"); }},
  };
  vcl::ForceDirectories("C:\\dest");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vcl::DeleteFile("C:\\dest\\big.bin");
    int reports = 0;
    vc_->OnStatus = [&](TVornCompress*, const TlzhFileStats&) {
      ++reports;
      const std::vector<std::string> files = List("C:\\dest");
      // During every report the folder is empty, since the new file is still under a temporary
      // name that List does not show.
      EXPECT_EQ(0u, files.size()) << files[0];  // the new file has no name yet
    };
    c.write();
    EXPECT_LT(0, reports);
    EXPECT_EQ(Get("C:\\src\\big.bin"), Get("C:\\dest\\big.bin"));
    EXPECT_EQ(std::vector<std::string>({"big.bin"}), List("C:\\dest"));
  }
}

// A killed extraction's temporary file goes with the next extraction into its folder;
// one that another extraction still writes (open without sharing) stays.
TEST_F(Extraction, TemporaryFilesOfAKilledExtractionGoWithTheNextOne) {
  // Leftover temporary files follow the ~vc….TMP pattern; one that can be opened is removed, while
  // the one held open without sharing cannot be and stays.
  Put("C:\\left\\~vc1A2B.TMP", "half an extraction");
  Put("C:\\left\\~vc3C4D.TMP", "being written");
  const win::HANDLE held = win::CreateFile("C:\\left\\~vc3C4D.TMP", win::GENERIC_WRITE, 0, nullptr,
                                           win::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, win::INVALID_HANDLE_VALUE);
  Extract(kArchive, {"C:\\src\\small.txt"}, "C:\\left");
  win::CloseHandle(held);
  EXPECT_EQ(std::vector<std::string>({"small.txt", "~vc3C4D.TMP"}), List("C:\\left"));
}

TEST_F(Extraction, FailurePolicy) {
  for (const FailureCase& c : FailureCases()) {
    SCOPED_TRACE(c.name);
    bool aborted = false;
    vc_->OnAborted = [&](vcl::TObject*) { aborted = true; };
    vc_->OnStatus = [&](TVornCompress*, const TlzhFileStats& s) {
      // Throwing at every partial report hits big.bin's first one; a propagated message gains ":
      // big.bin in files.1".
      if (!s.FileFinished) c.raise();
    };
    EXPECT_EQ(c.propagates ? "Exception: boom: big.bin in files.1" : "", MessageOf([&] { Extract(kArchive, {"C:\\src\\big.bin"}, "C:\\d"); }));
    EXPECT_EQ(c.abortAfter, vc_->Abort);
    EXPECT_EQ(c.abortedEvent, aborted);
    EXPECT_EQ(0, vc_->FilesToProcess()->Count());
    // No file, not even a temporary one, remains in the target folder.
    EXPECT_TRUE(List("C:\\d").empty());
  }
}

// Rewrites one field of the first header record of the archive.
void Patch32(const std::string& path, size_t at, int32_t value) {
  Owned<vcl::TFileStream> f(vcl::TFileStream::Create(path, vcl::fmOpenReadWrite));
  f->SetPosition(static_cast<int64_t>(at));
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  f->WriteBuffer(b, 4);
}

TEST_F(Extraction, CorruptEntriesFailWithoutLeavingFiles) {
  Put("C:\\src\\zeros.bin", std::string(1 << 20, '\0'));
  Compress("C:\\out\\z.1", {"C:\\src\\zeros.bin"});
  // An entry that claims 10 bytes but inflates to a megabyte.
  Patch32("C:\\out\\z.1", 5 + 132, 10);
  Put("C:\\dest\\zeros.bin", "precious", kOld);
  EXPECT_EQ("EVornCompress: The decompressed file's size does not match with the actual size of the file.  The "
            "file is C:\\src\\zeros.bin",
            MessageOf([&] { Extract("C:\\out\\z.1", {"C:\\src\\zeros.bin"}, "C:\\dest"); }));
  EXPECT_EQ("precious", Get("C:\\dest\\zeros.bin"));

  // Flipped data bytes are zlib's error, in its own words.
  std::string a = Get(kArchive);
  // The 40 XORed bytes fall inside big.bin's data stream, so inflating it fails zlib's check.
  for (size_t i = 0; i < 40; ++i) a[5 + 176 + 10 + 176 + 100 + i] ^= 0x55;
  Put("C:\\out\\bad.1", a);
  EXPECT_EQ("Exception: error (incorrect data check): big.bin in bad.1",
            MessageOf([&] { Extract("C:\\out\\bad.1", {"C:\\src\\big.bin"}, "C:\\dest"); }));
  // Only the untouched precious file remains; neither failed extraction left anything.
  EXPECT_EQ(std::vector<std::string>({"zeros.bin"}), List("C:\\dest"));
}

// A name's control characters reach no message raw.
TEST_F(Extraction, AFailureShowsControlCharactersOfANameEscaped) {
  // Control characters in a name appear in messages in caret form: 0x01 as ^A and 0x07 as ^G.
  EXPECT_EQ("EVornCompress: The file <C:\\src\\^Abell^G.txt> was not found in the archive <C:\\out\\files.1>",
            MessageOf([&] { Extract(kArchive, {"C:\\src\\\x01" "bell\a.txt"}, "C:\\dest"); }));
}

TEST_F(Extraction, AnEntryEndingEarlyIsTheSizeError) {
  // EndPos cut short: the stream ends before the file does.
  Put("C:\\out\\cut.1", Get(kArchive));
  // EndPos 186 with data starting at 181 leaves bytes 181 to 186, six bytes, too few for
  // small.txt's stream.
  Patch32("C:\\out\\cut.1", 5 + 20, 5 + 176 + 5);  // first entry: only 6 data bytes
  EXPECT_NE(std::string::npos, MessageOf([&] { Extract("C:\\out\\cut.1", {"C:\\src\\small.txt"}, "C:\\dest"); })
                                   .find("size does not match"));
  EXPECT_TRUE(List("C:\\dest").empty());
}

TEST_F(Extraction, AFileCutInsideTheLastEntryStillGivesTheEarlierOnes) {
  const std::string whole = Get(kArchive);
  // Cutting 2000 bytes shortens only big.bin's stream, since small.txt's record and data lie
  // before it.
  Put("C:\\out\\cut.1", whole.substr(0, whole.size() - 2000));
  vc_->SetCompressedFile("C:\\out\\cut.1");
  // Both records are still read, so the count is 2 even though the second entry's data is
  // incomplete.
  EXPECT_EQ(2, vc_->FileCount());
  Extract("C:\\out\\cut.1", {"C:\\src\\small.txt"}, "C:\\dest");
  EXPECT_EQ("0123456789", Get("C:\\dest\\small.txt"));
  EXPECT_EQ("EVornCompress: The decompressed file's size does not match with the actual size of the file.  The "
            "file is C:\\src\\big.bin",
            MessageOf([&] { Extract("C:\\out\\cut.1", {"C:\\src\\big.bin"}, "C:\\dest"); }));
  EXPECT_EQ(std::vector<std::string>({"small.txt"}), List("C:\\dest"));
}

}  // namespace
}  // namespace archive_tests

namespace archive_tests {
namespace {

using archive::TlzhFileStats;
using archive::TVornCompress;

// Drive D: holds 60,000 bytes.
class SmallDrive : public ArchiveTest {
protected:
  // The fixture's machine maps D: to a host folder and caps it at 60000 bytes.
  SmallDrive() : ArchiveTest({{"Drives", "D", "drive_d"}, {"Capacity", "D", "60000"}}) {}
  void SetUp() override {
    Put("C:\\src\\data.bin", RandomBytes(30000, 5), kNew);
    Compress("C:\\out\\files.1", {"C:\\src\\data.bin"});
  }
};

TEST_F(SmallDrive, ADriveTooSmallForOldAndNewKeepsTheOld) {
  Put("D:\\data.bin", std::string(25000, 'o'), kOld);
  // 25000 + 10000 = 35000 bytes used leaves 25000 free, less than the 30000 new bytes, which must
  // fit alongside the old file until the swap.
  Put("D:\\ballast", std::string(10000, 'x'));
  EXPECT_EQ("EvcDiskFull: The disk is full: data.bin in files.1",
            MessageOf([&] { Extract("C:\\out\\files.1", {"C:\\src\\data.bin"}, "D:\\"); }));
  EXPECT_TRUE(vc_->Abort);
  EXPECT_EQ(std::string(25000, 'o'), Get("D:\\data.bin"));
  // The old file is kept and no temporary file is left.
  EXPECT_EQ(std::vector<std::string>({"ballast", "data.bin"}), List("D:"));
}

TEST_F(SmallDrive, FullDiskHandlerThatMakesRoomLetsTheRestBeWritten) {
  // 40000 used leaves 20000 free; deleting the ballast once frees enough.
  Put("D:\\ballast", std::string(40000, 'x'));
  int calls = 0;
  vc_->OnFullDisk = [&](vcl::TObject*) {
    ++calls;
    vcl::DeleteFile("D:\\ballast");
  };
  Extract("C:\\out\\files.1", {"C:\\src\\data.bin"}, "D:\\");
  EXPECT_EQ(1, calls);
  EXPECT_EQ(Get("C:\\src\\data.bin"), Get("D:\\data.bin"));

  // A handler that frees nothing does not turn the shortfall into a short file.
  vcl::DeleteFile("D:\\data.bin");
  Put("D:\\ballast", std::string(40000, 'x'));
  vc_->OnFullDisk = [&](vcl::TObject*) { ++calls; };
  EXPECT_EQ("EvcDiskFull: The disk is full: data.bin in files.1",
            MessageOf([&] { Extract("C:\\out\\files.1", {"C:\\src\\data.bin"}, "D:\\"); }));
  // A handler that frees nothing is called once and then the call fails with no file left behind.
  EXPECT_EQ(2, calls);
  EXPECT_EQ(std::vector<std::string>({"ballast"}), List("D:"));
}

// A handler that frees a little each time is called as often as the room runs out.
TEST_F(SmallDrive, FullDiskHandlerIsCalledUntilTheRoomSuffices) {
  // Ten files of 4000 bytes leave 20000 free; each call frees 4000, giving 24000 and 28000 free,
  // still short, and 32000 after the third, which is enough for 30000.
  for (int i = 0; i < 10; ++i) Put("D:\\ballast" + std::to_string(i), std::string(4000, 'x'));
  int calls = 0;
  vc_->OnFullDisk = [&](vcl::TObject*) { vcl::DeleteFile("D:\\ballast" + std::to_string(calls++)); };
  Extract("C:\\out\\files.1", {"C:\\src\\data.bin"}, "D:\\");
  EXPECT_EQ(3, calls);
  EXPECT_EQ(Get("C:\\src\\data.bin"), Get("D:\\data.bin"));
}

class PlainCopy : public ArchiveTest {
protected:
  void SetUp() override {
    Put("C:\\src\\two.bin", RandomBytes(16384, 6), kNew);
    vcl::ForceDirectories("C:\\dest");
  }
};

TEST_F(PlainCopy, CopiesInBlocksAndDatesAfterTheLast) {
  std::vector<std::string> reports;
  vc_->OnStatus = [&](TVornCompress*, const TlzhFileStats& s) {
    reports.push_back(std::to_string(s.FileBytesDone) + " " + std::to_string(s.FilePercentDone) +
                      (s.FileFinished ? " done" : "") + " " + s.FileName);
  };
  vc_->CopyPlainFile("C:\\src\\two.bin", "C:\\dest\\copy.bin");
  const std::string src = " C:\\src\\two.bin";
  // 16384 bytes are copied in two 8192-byte blocks at 50 and 100 percent, then a report after the
  // copy, then the done report.
  EXPECT_EQ(std::vector<std::string>({"8192 50" + src, "16384 100" + src, "16384 100" + src, "16384 100 done" + src}),
            reports);
  EXPECT_EQ(Get("C:\\src\\two.bin"), Get("C:\\dest\\copy.bin"));
  EXPECT_DOUBLE_EQ(kNew, DateOf("C:\\dest\\copy.bin"));
  // The copy sets ExtractDirectory to the target's folder, including the trailing backslash.
  EXPECT_EQ("C:\\dest\\", vc_->ExtractDirectory);
}

TEST_F(PlainCopy, ACancelledCopyIsAnErrorAndLeavesTheOldTarget) {
  Put("C:\\dest\\copy.bin", "old", kOld);
  vc_->OnStatus = [](TVornCompress* v, const TlzhFileStats&) { v->Abort = true; };
  bool abortedEvent = false;
  vc_->OnAborted = [&](vcl::TObject*) { abortedEvent = true; };
  // Unlike Extract, a cancelled copy raises EvcAborted and does not fire OnAborted.
  EXPECT_EQ("EvcAborted: Operation aborted by user",
            MessageOf([&] { vc_->CopyPlainFile("C:\\src\\two.bin", "C:\\dest\\copy.bin"); }));
  EXPECT_FALSE(abortedEvent);
  EXPECT_EQ("old", Get("C:\\dest\\copy.bin"));
  EXPECT_DOUBLE_EQ(kOld, DateOf("C:\\dest\\copy.bin"));
  EXPECT_EQ(std::vector<std::string>({"copy.bin"}), List("C:\\dest"));
}

TEST_F(PlainCopy, OverwriteRules) {
  Put("C:\\dest\\copy.bin", "old", kOld);
  vc_->Overwrite = support::owNever;
  int replaces = 0, reports = 0;
  vc_->OnReplace = [&](TVornCompress*, const TlzhFileStats& s) {
    ++replaces;
    EXPECT_EQ("", s.FileName);  // a cleared record
  };
  vc_->OnStatus = [&](TVornCompress*, const TlzhFileStats&) { ++reports; };
  // owNever with an existing target returns at once: no replace event and no status reports.
  vc_->CopyPlainFile("C:\\src\\two.bin", "C:\\dest\\copy.bin");
  EXPECT_EQ("old", Get("C:\\dest\\copy.bin"));
  EXPECT_EQ(0, replaces + reports);

  vc_->Overwrite = support::owAlways;
  // The renamed target keeps only its file part and lands in the original folder, leaving copy.bin
  // untouched.
  vc_->OnReplace = [&](TVornCompress* v, const TlzhFileStats&) { v->DestFileName = "X:\\other\\renamed.bin"; };
  vc_->CopyPlainFile("C:\\src\\two.bin", "C:\\dest\\copy.bin");
  EXPECT_EQ("old", Get("C:\\dest\\copy.bin"));
  EXPECT_EQ(Get("C:\\src\\two.bin"), Get("C:\\dest\\renamed.bin"));

  EXPECT_EQ("EVornCompress: Cannot open the file C:\\src\\none", MessageOf([&] { vc_->CopyPlainFile("C:\\src\\none", "C:\\dest\\n"); }));
  // A failed copy does not set Abort.
  EXPECT_FALSE(vc_->Abort);  // no failure policy of its own
}

}  // namespace
}  // namespace archive_tests
