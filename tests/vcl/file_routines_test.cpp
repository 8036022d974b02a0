/*
 * Checks the file-name, file, directory, search, stream and ini-file routines against a
 * TempMachine, whose drives map to host folders that the tests also reach directly through
 * machine.Host and machine.Root. Each test makes its own machine, so files and the current
 * directory start fresh. Several tests change host files without going through the routines, to
 * show that the routines read the disk as it is now. Expected strings fix the exact bytes,
 * including CRLF line ends and the case a name was stored with.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/temp_machine.h"
#include "vcl/file_stream.h"
#include "vcl/ini_files.h"
#include "vcl/sysutils_files.h"
#include "win/last_error.h"

namespace {

using tests::HostText;

using tests::TempMachine;
using namespace vcl;

// Each row is one name and the five parts it splits into: a root directory keeps its backslash
// (C:\setup gives C:\), a dot in a folder name never starts the extension, only the last dot
// counts (.gz), and a UNC server and share count as the drive.
TEST(FileNames, SplitAtTheLastDelimiter) {
  struct Case {
    const char *name, *path, *dir, *file, *ext, *drive;
  } cases[] = {
      {"C:\\Program Files\\App\\setup.exe", "C:\\Program Files\\App\\", "C:\\Program Files\\App", "setup.exe", ".exe", "C:"},
      {"C:\\setup", "C:\\", "C:\\", "setup", "", "C:"},
      {"C:readme.txt", "C:", "C:", "readme.txt", ".txt", "C:"},
      {"archive.tar.gz", "", "", "archive.tar.gz", ".gz", ""},
      {"C:\\dir.d\\noext", "C:\\dir.d\\", "C:\\dir.d", "noext", "", "C:"},
      {"\\\\server\\share\\dir\\f.txt", "\\\\server\\share\\dir\\", "\\\\server\\share\\dir", "f.txt", ".txt",
       "\\\\server\\share"},
  };
  for (const Case& c : cases) {
    // The name is streamed into each failure message so a failing row can be told apart.
    EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
    EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
    EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
    EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
    EXPECT_EQ(ExtractFileDrive(c.name), c.drive) << c.name;
  }
  // ChangeFileExt replaces from the last dot of the file part, appends when there is none, and
  // ignores the dot in dir.d.
  EXPECT_EQ(ChangeFileExt("C:\\dir.d\\MAIN.DLL", ".1"), "C:\\dir.d\\MAIN.1");
  EXPECT_EQ(ChangeFileExt("C:\\dir.d\\MAIN", ".1"), "C:\\dir.d\\MAIN.1");
  EXPECT_EQ(ChangeFileExt("files.1", ".2"), "files.2");
}

TEST(FileNames, TrailBytesAreNoDelimiters) {
  // The machine runs with the code page named, so splitting reads each lead byte and its trail
  // byte as one character.
  TempMachine machine("win98", {{"Windows", "AnsiCodePage", "932"}});
  // 0x95 0x5C is one character in code page 932; its second byte is no backslash.
  std::string name = "C:\\dir\\\x95\x5C.txt";
  EXPECT_EQ(ExtractFileName(name), "\x95\x5C.txt");
  // The path ends in the two-byte character, so the only delimiter found is the one after C:.
  EXPECT_EQ(ExtractFilePath("C:\\\x95\x5C"), "C:\\");
  EXPECT_EQ(ExtractFileDir("C:\\\x95\x5C\\x.txt"), "C:\\\x95\x5C");
}

TEST(FileRoutines, ExistenceDatesAndDirectories) {
  TempMachine machine;
  // Listed outermost first, without the drive root; the trailing separator makes no difference, as
  // the check without one below shows.
  EXPECT_EQ(MissingDirectories("C:\\One\\Two\\"), (std::vector<AnsiString>{"C:\\One", "C:\\One\\Two"}));
  EXPECT_TRUE(ForceDirectories("C:\\One\\Two\\Three\\"));
  EXPECT_EQ(MissingDirectories("C:\\One\\Two"), std::vector<AnsiString>{});
  EXPECT_EQ(MissingDirectories("C:\\"), std::vector<AnsiString>{});
  // Lookup ignores case.
  EXPECT_TRUE(DirectoryExists("c:\\one\\two\\three"));
  EXPECT_FALSE(FileExists("C:\\One\\Two"));  // a directory is no file
  // An empty name throws rather than returning false, while a drive with no mapping just returns
  // false.
  EXPECT_THROW(ForceDirectories(""), rtl::Exception);
  EXPECT_FALSE(ForceDirectories("Q:\\unmapped"));

  win::HANDLE h = FileCreate("C:\\One\\dated.bin");
  ASSERT_NE(h, win::INVALID_HANDLE_VALUE);
  // DOS date packing: year minus 1980 from bit 25 (20 gives 2000), month from bit 21, day from bit
  // 16, hour from bit 11, minute from bit 5, and seconds halved in the low five bits (10 gives 20
  // s).
  int age = (20 << 25) | (6 << 21) | (15 << 16) | (13 << 11) | (45 << 5) | 10;  // 2000-06-15 13:45:20
  // 0 means success; FileGetDate on the still open handle reads the same packed value back.
  EXPECT_EQ(FileSetDate(h, age), 0);
  EXPECT_EQ(FileGetDate(h), age);
  FileClose(h);
  EXPECT_TRUE(FileExists("C:\\ONE\\DATED.BIN"));
  EXPECT_EQ(FileAge("C:\\One\\dated.bin"), age);
  EXPECT_EQ(FileAge("C:\\One\\missing.bin"), -1);
  // A pattern is searched for; a name ending in a separator names no file.
  EXPECT_EQ(FileAge("C:\\One\\d*.b?n"), age);
  EXPECT_FALSE(FileExists("C:\\One\\dated.bin\\"));
  EXPECT_FALSE(FileExists("C:\\One\\*.none"));

  EXPECT_TRUE(RenameFile("C:\\One\\dated.bin", "C:\\One\\renamed.bin"));
  EXPECT_FALSE(FileExists("C:\\One\\dated.bin"));
  // Fails because C:\One still holds Two.
  EXPECT_FALSE(RemoveDir("C:\\One"));
  EXPECT_TRUE(DeleteFile("C:\\One\\renamed.bin"));
  // A second delete of the same name reports failure.
  EXPECT_FALSE(DeleteFile("C:\\One\\renamed.bin"));
  EXPECT_TRUE(SetCurrentDir("C:\\One\\Two"));
  EXPECT_EQ(GetCurrentDir(), "C:\\One\\Two");
  // Relative names resolve against the current directory set above: .. from C:\One\Two is C:\One.
  EXPECT_EQ(ExpandFileName("..\\x.txt"), "C:\\One\\x.txt");
}

// A file dated where a DOS date cannot reach has no age, and exists all the same.
TEST(FileRoutines, AFileDatedOutsideDosDatesExists) {
  TempMachine machine;
  // 1970 lies before the 1980 start of DOS dates, and 2110 lies past 2107, the last year a
  // seven-bit offset from 1980 reaches.
  for (int year : {1970, 2110}) {
    SCOPED_TRACE(year);
    FileClose(FileCreate("C:\\dated.bin"));
    // The host file's time is set directly, since FileSetDate takes a packed DOS date that cannot
    // hold these years.
    std::filesystem::last_write_time(machine.Host("C:\\dated.bin"),
                                     std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(
                                         std::chrono::sys_days{std::chrono::year{year} / std::chrono::June / 1})));
    EXPECT_EQ(FileAge("C:\\dated.bin"), -1);
    EXPECT_TRUE(FileExists("C:\\dated.bin"));
  }
}

// What another program did to a folder looked at before is seen at once: removed, it
// is made again; replaced by a file, it is a file.
TEST(FileRoutines, AFolderChangedByAnotherProgramIsSeenAsItIsNow) {
  TempMachine machine;
  // Made through the routines first, so both folders have been looked at before they change.
  ASSERT_TRUE(ForceDirectories("C:\\Dest\\Sub"));
  const std::string dest = machine.Host("C:\\Dest"), sub = machine.Host("C:\\Dest\\Sub");
  // Removed on the host, not through the routines.
  std::filesystem::remove_all(dest);
  EXPECT_FALSE(DirectoryExists("C:\\Dest\\Sub"));
  EXPECT_EQ(MissingDirectories("C:\\Dest\\Sub"), (std::vector<AnsiString>{"C:\\Dest", "C:\\Dest\\Sub"}));
  EXPECT_TRUE(ForceDirectories("C:\\Dest\\Sub"));
  EXPECT_TRUE(std::filesystem::is_directory(sub));
  std::filesystem::remove(sub);
  // A plain file now stands where Sub was.
  std::ofstream(sub) << "a file now";
  EXPECT_FALSE(DirectoryExists("C:\\Dest\\Sub"));
  EXPECT_TRUE(FileExists("C:\\Dest\\Sub"));
  // ForceDirectories fails rather than replacing a file that blocks the path.
  EXPECT_FALSE(ForceDirectories("C:\\Dest\\Sub"));
}

TEST(FileRoutines, FindFirstSkipsWhatIsNotAskedFor) {
  TempMachine machine;
  ASSERT_TRUE(ForceDirectories("C:\\List\\Sub"));
  for (const char* name : {"C:\\List\\plain.txt", "C:\\List\\hidden.txt"}) FileClose(FileCreate(name));
  // 0 means success.
  ASSERT_EQ(FileSetAttr("C:\\List\\hidden.txt", faHidden), 0);
  // Joins the names that FindFirst and FindNext return for one attribute mask; FindClose runs once
  // the loop ends, whatever ended it.
  auto names = [](int attr) {
    std::string result;
    TSearchRec f;
    for (int rc = FindFirst("C:\\List\\*.*", attr, f); rc == 0; rc = FindNext(f))
      result += (result.empty() ? "" : ",") + f.Name;
    FindClose(f);
    return result;
  };
  // A zero mask gives normal files only, faHidden adds hidden files, and faAnyFile adds the folder
  // and the . and .. entries; the strings also fix the order of the results.
  EXPECT_EQ(names(0), "plain.txt");
  EXPECT_EQ(names(faHidden), "hidden.txt,plain.txt");
  EXPECT_EQ(names(faAnyFile), ".,..,hidden.txt,plain.txt,Sub");
  TSearchRec f;
  // A search with no match returns the error code instead of throwing.
  EXPECT_EQ(FindFirst("C:\\List\\*.exe", faAnyFile, f), static_cast<int>(win::ERROR_FILE_NOT_FOUND));
  // A plain name searches for just that one file.
  ASSERT_EQ(FindFirst("C:\\List\\plain.txt", 0, f), 0);
  // A freshly created file carries faArchive and has size 0.
  EXPECT_EQ(f.Attr, faArchive);
  EXPECT_EQ(f.Size, 0);
  EXPECT_EQ(FindNext(f), static_cast<int>(win::ERROR_NO_MORE_FILES));
  FindClose(f);
}

TEST(FileStreams, ModesAndShareModes) {
  TempMachine machine;
  // fmCreate makes the file; SetSize(4) cuts the ten bytes down to 0123, as the host file shows
  // once the stream is freed.
  TFileStream* created = TFileStream::Create("C:\\stream.dat", fmCreate);
  created->WriteString("0123456789");
  EXPECT_EQ(created->Size(), 10);
  created->SetSize(4);
  Free(created);
  EXPECT_EQ(HostText(machine.Host("C:\\stream.dat")), "0123");

  // Each row opens the same file twice with the first stream still open, and says whether the
  // first stream's share mode lets the second open through.
  struct Case {
    uint16_t first, second;
    bool secondOpens;
  } cases[] = {
      {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyNone, true},
      {fmOpenRead | fmShareDenyWrite, fmOpenReadWrite | fmShareDenyNone, false},
      {fmOpenRead | fmShareDenyNone, fmOpenWrite | fmShareDenyNone, true},
      {fmOpenRead | fmShareExclusive, fmOpenRead | fmShareDenyNone, false},
      {fmOpenRead, fmOpenRead, false},  // compatibility mode shares nothing here
      {fmOpenWrite | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false},
  };
  for (const Case& c : cases) {
    TFileStream* first = TFileStream::Create("C:\\stream.dat", c.first);
    TFileStream* second = nullptr;
    try {
      // A differently cased name still reaches the same file, so the share check applies.
      second = TFileStream::Create("c:\\STREAM.DAT", c.second);
    } catch (const rtl::EFOpenError& e) {
      EXPECT_STREQ(e.what(), "Cannot open file c:\\STREAM.DAT");
      EXPECT_EQ(win::GetLastError(), win::ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(second != nullptr, c.secondOpens) << c.first << " then " << c.second;
    Free(second);
    // The first stream is freed so each row starts with the file closed.
    Free(first);
  }
  // Opening a missing file for reading and creating in a missing folder raise different exception
  // classes.
  EXPECT_THROW(TFileStream::Create("C:\\missing.dat", fmOpenRead), rtl::EFOpenError);
  EXPECT_THROW(TFileStream::Create("C:\\no dir\\new.dat", fmCreate), rtl::EFCreateError);
}

TEST(FileStreams, AFullDriveGivesAShortWrite) {
  TempMachine machine("win98", {{"Drives", "A", "floppy"}, {"Capacity", "A", "1000"}});
  // The floppy holds 1000 bytes: 700 fit, then 300 of the next 700, then nothing.
  TFileStream* stream = TFileStream::Create("A:\\files.1", fmCreate);
  std::string block(700, 'x');
  EXPECT_EQ(stream->Write(block.data(), 700), 700);
  EXPECT_EQ(stream->Write(block.data(), 700), 300);  // what was written, so the rest can go to the next disk
  EXPECT_EQ(stream->Write(block.data(), 700), 0);
  // WriteBuffer turns a short write into EWriteError instead of returning a count.
  EXPECT_THROW(stream->WriteBuffer(block.data(), 1), rtl::EWriteError);
  Free(stream);
}

TEST(IniFiles, RoundTripKeepsOtherSectionsAndComments) {
  TempMachine machine;
  // A relative ini name resolves to the machine's WINDOWS folder, so the file is written there on
  // the host first.
  std::string host = machine.Root() + "/drive_c/WINDOWS/product.ini";
  std::ofstream(host, std::ios::binary) << "; product settings\r\n[General]\r\nName=Old\r\nSize=10\r\n\r\n"
                                           "[Paths]\r\n; where it goes\r\nTarget=C:\\App\r\n";
  TIniFile* ini = TIniFile::Create("product.ini");
  // Section and key names match in any case.
  EXPECT_EQ(ini->ReadString("general", "NAME", ""), "Old");
  EXPECT_EQ(ini->ReadInteger("General", "Size", 0), 10);
  // A value that is not a number gives the default.
  EXPECT_EQ(ini->ReadInteger("General", "Name", -1), -1);
  EXPECT_TRUE(ini->ReadBool("Missing", "Flag", true));
  ini->WriteString("GENERAL", "Name", "New");
  ini->WriteInteger("Extra", "Count", 3);
  ini->DeleteKey("General", "Size");
  // UpdateFile writes the changes: comments and the other section stay in place, the deleted key's
  // line goes, and the new section comes last after a blank line.
  ini->UpdateFile();
  EXPECT_EQ(HostText(host), "; product settings\r\n[General]\r\nName=New\r\n\r\n[Paths]\r\n; where it goes\r\n"
                            "Target=C:\\App\r\n\r\n[Extra]\r\nCount=3\r\n");

  // The one list is reused; each Read call replaces its contents.
  TStringList* list = TStringList::Create();
  ini->ReadSections(list);
  EXPECT_EQ(list->CommaText(), "General,Paths,Extra");
  ini->ReadSectionValues("paths", list);
  EXPECT_EQ(list->Text(), "Target=C:\\App\r\n");
  ini->ReadSection("General", list);
  EXPECT_EQ(list->Text(), "Name\r\n");
  EXPECT_TRUE(ini->SectionExists("EXTRA"));
  EXPECT_TRUE(ini->ValueExists("extra", "count"));
  // No UpdateFile follows, yet the erased section is already gone from the file.
  ini->EraseSection("Paths");
  EXPECT_FALSE(ini->SectionExists("Paths"));
  EXPECT_EQ(HostText(host), "; product settings\r\n[General]\r\nName=New\r\n\r\n[Extra]\r\nCount=3\r\n");
  Free(list);
  Free(ini);

  // Creating over a missing folder does not throw; the first write does.
  TIniFile* nowhere = TIniFile::Create("C:\\no dir\\x.ini");
  EXPECT_THROW(nowhere->WriteString("S", "K", "V"), EIniFileException);
  Free(nowhere);
}

}  // namespace
