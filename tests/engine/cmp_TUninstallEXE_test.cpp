/*
 * Tests for TUninstallEXE. Processing it installs the uninstaller and writes an uninstall record
 * whose key ends in the trimmed product name, and a command line that can rebuild that key.
 * Without a driver nothing is written and IEUninstallEXE is thrown. The tests also read the
 * component from text, refuse a definition that turns Uninstall off, and take the toolkit's
 * uninstaller at design time. Freeing the component clears the driver's AddUninstallOnCreate flag.
 */
#include <string>
#include <vector>

#include "engine/cmp_TFileContainer.h"
#include "engine/cmp_TUninstallEXE.h"
#include "engine/routines_InstallState.h"
#include "rtl/exceptions.h"
#include "support/routines_Registry.h"
#include "tests/engine/engine_fixture.h"
#include "vcl/reader.h"
#include "vcl/streams.h"
#include "vcl/sysutils_files.h"
#include "win/processes.h"

namespace {

using namespace engine;
using tests::Put;

AnsiString Read(const AnsiString& key, const AnsiString& name) {
  return support::RegReadString(support::hkLocalMachine, key, name, "<none>");
}

using UninstallEXETest = tests::EngineTest;

TEST_F(UninstallEXETest, InstalledUninstallerRegistersTheProductUnderItsTrimmedName) {
  // The product name carries leading and trailing blanks; the record key and DisplayName must use
  // it trimmed.
  TCustomInstall* driver = Driver("  Kelbonar 2000 Demo  ");
  // With no archive type, the archive file is taken as the literal path given.
  driver->SetArchiveFileType(nullptr);
  driver->SetArchiveFile("C:\\build\\main.1");
  TInstallDirectory* misc = TInstallDirectory::Create(Form);
  misc->SetName("idMiscellaneous");
  misc->SetContainer(driver);
  Put("C:\\toolkit\\uninstall.exe", "MZ uninstaller");
  auto* uninstaller = static_cast<TUninstallEXE*>(TCustomInstallFile::CreateInContainer(
      TUninstallEXE::StaticClass(), Form, "C:\\toolkit\\uninstall.exe", misc));
  uninstaller->SetName("ifUninstallEXE");
  uninstaller->SetArchiveFileType(nullptr);
  uninstaller->SetArchiveFile("C:\\build\\main.1");
  uninstaller->SetDestDirType(nullptr);
  uninstaller->SetDestDir("C:\\Program Files\\Kelbonar 2000 Demo");
  uninstaller->AddToArchive = archive::lzcOnlyAdd;
  uninstaller->SetState(ifsCompress);
  uninstaller->ReadInfoFromArchive();

  uninstaller->Process();

  const AnsiString path = "C:\\Program Files\\Kelbonar 2000 Demo\\uninstall.exe";
  EXPECT_TRUE(vcl::FileExists(path));
  const AnsiString record = AnsiString(kUninstallKey) + "Kelbonar 2000 Demo";
  EXPECT_EQ(Read(record, "DisplayName"), "Kelbonar 2000 Demo");
  AnsiString command = Read(record, "UninstallString");
  // The command is the quoted exe path followed by the bare product name. A name such as "Kelbonar
  // 2000 Demo" splits into three arguments, which the loop below rejoins with single blanks to
  // rebuild the record key.
  EXPECT_EQ(command, "\"" + path + "\" Kelbonar 2000 Demo");
  // The uninstaller joins its parameters with blanks and opens the key they name.
  std::vector<std::string> args = win::SplitCommandLine(command);
  ASSERT_GE(args.size(), 2u);
  EXPECT_EQ(args[0], path);
  std::string joined = args[1];
  for (size_t i = 2; i < args.size(); ++i) joined += " " + args[i];
  EXPECT_EQ(AnsiString(kUninstallKey) + joined, record);
  // The uninstaller is not among the files to remove.
  EXPECT_EQ(Read(record + "\\Files", "File1"), "<none>");
}

TEST_F(UninstallEXETest, WithoutAnInstallDriverNothingIsWritten) {
  TUninstallEXE* uninstaller = TUninstallEXE::Create(Form);
  uninstaller->SetName("ifUninstallEXE");
  try {
    uninstaller->WriteUninstallInfo("\\Software\\Record");
    ADD_FAILURE();
  } catch (const IEUninstallEXE& e) {
    EXPECT_EQ(e.Message(),
              "ifUninstallEXE could not write information about the uninstall to the registry because there was "
              "no TInstall component");
  }
  EXPECT_EQ(Read("\\Software\\Record", "UninstallString"), "<none>");
}

// Properties left out of the text take their defaults: Net and Uninstall true, ActiveX false, rank
// rtFile.
TEST_F(UninstallEXETest, ReadFromADefinition) {
  ReadIntoForm(
      "object Form1: TForm\n"
      "  object ifUninstallEXE: TUninstallEXE\n"
      "    DestName = 'uninstall.exe'\n"
      "    FileName = 'uninstall.exe'\n"
      "    Order = -1\n"
      "    UniqueID = 0\n"
      "  end\n"
      "end\n");
  auto* stored = static_cast<TUninstallEXE*>(Form->FindComponent("ifUninstallEXE"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->FileName(), "uninstall.exe");
  EXPECT_EQ(stored->DestName(), "uninstall.exe");
  EXPECT_EQ(stored->Order, -1);
  EXPECT_EQ(stored->UniqueID, 0);
  EXPECT_TRUE(stored->GetNet());  // omitted: the default
  EXPECT_TRUE(stored->Uninstall);
  EXPECT_FALSE(stored->GetActiveX());
  EXPECT_EQ(stored->RegisteredType(), rtFile);

  // The uninstaller cannot be made to skip the record.
  vcl::TMemoryStream* refused = vcl::TMemoryStream::Create();
  refused->WriteString(
      "object Form1: TForm\n"
      "  object Other: TUninstallEXE\n"
      "    Uninstall = False\n"
      "  end\n"
      "end\n");
  refused->SetPosition(0);
  EXPECT_THROW(vcl::ReadComponentText(*refused, Form), rtl::Exception);
  refused->Free();
}

// At design time, a new uninstaller looks for the toolkit; with no marker file it gets no file
// name.
TEST_F(UninstallEXETest, DesignTimeTakesTheToolkitsUninstallerAndLeavingClearsTheDriversFlag) {
  Form->SetDesigning(true);
  TUninstallEXE* bare = TUninstallEXE::Create(Form);  // no toolkit directory: no file
  EXPECT_EQ(bare->FileName(), "");

  // The marker file, uninstall.exe and the library Search Path entry together let the next
  // component find the toolkit. IncludeFromDir comes back without the trailing backslash.
  vcl::ForceDirectories("C:\\Toolkit\\Lib");
  vcl::FileClose(vcl::FileCreate(AnsiString("C:\\Toolkit\\Lib\\") + kToolkitMarkerFile));
  Put("C:\\Toolkit\\Lib\\uninstall.exe", "MZ");
  support::RegWriteString(support::hkCurrentUser, kEnvironmentLibraryKey, "Search Path", "C:\\Toolkit\\Lib\\");
  TUninstallEXE* found = TUninstallEXE::Create(Form);
  EXPECT_EQ(found->IncludeFromDir(), "C:\\Toolkit\\Lib");
  EXPECT_EQ(found->FileName(), "uninstall.exe");
  EXPECT_EQ(found->DestName(), "uninstall.exe");
  Form->SetDesigning(false);

  // The driver is created after the uninstaller, and its flag stays set only while an uninstaller
  // exists; freeing it clears the flag.
  TCustomInstall* driver = Driver();
  EXPECT_TRUE(driver->BuildInfo()->AddUninstallOnCreate);
  vcl::Free(found);
  EXPECT_FALSE(driver->BuildInfo()->AddUninstallOnCreate);
}

}  // namespace
