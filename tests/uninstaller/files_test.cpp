#include "tests/uninstaller/fixture.h"
#include <filesystem>

#include "support/routines_API.h"

using tests::kRecord;
using tests::kSharedDLLs;

namespace {

class Files : public tests::UninstallerTest {};

TEST_F(Files, SharedCountsDecideWhetherToAskAndDelete) {
  std::string shared = MakeFile("C:\\Prod\\Shared Library.dll");
  std::string single = MakeFile("C:\\Prod\\single.dll");
  std::string plain = MakeFile("C:\\Prod\\plain.txt");
  support::RegWriteInteger(support::hkLocalMachine, kSharedDLLs, support::ShortPathOf(shared), 3);
  support::RegWriteInteger(support::hkLocalMachine, kSharedDLLs, single, 1);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "Entries", "3");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", shared);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File2", single);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files1", "File1", plain);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files3", "File1", plain);
  std::string singleShort = support::ShortPathOf(single);  // the name the count is found under
  Script({"Yes"});
  form_->RemoveFiles();
  EXPECT_TRUE(vcl::FileExists(shared));
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, support::ShortPathOf(shared), 0), 2);
  EXPECT_FALSE(vcl::FileExists(single));
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, single, -1), -1);
  EXPECT_FALSE(vcl::FileExists(plain));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Uninstall has determined that the file " + singleShort +
                                                 " is no longer used by an application. Is it o.k. to delete it?\tYes"});
  EXPECT_FALSE(tests::KeyExists(kRecord + "\\Files"));
  EXPECT_FALSE(tests::KeyExists(kRecord + "\\Files1"));
  EXPECT_TRUE(tests::KeyExists(kRecord + "\\Files3"));  // after the gap
  EXPECT_EQ(form_->Directories()->Count(), 1);
  EXPECT_EQ(form_->Directories()->Strings(0), "C:\\PROD");
  form_->RemoveDirectories();
  EXPECT_TRUE(vcl::DirectoryExists("C:\\Prod"));  // still holds the shared file
}

TEST_F(Files, UnansweredQuestionFailsAtOnceNamingIt) {
  std::string file = MakeFile("C:\\Prod\\one.dll");
  support::RegWriteInteger(support::hkLocalMachine, kSharedDLLs, file, 1);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", file);
  try {
    form_->RemoveFiles();
    FAIL() << "no error";
  } catch (const win::EScriptError& e) {
    EXPECT_NE(e.Message().find("Uninstall has determined that the file"), std::string::npos) << e.Message();
  }
  EXPECT_TRUE(vcl::FileExists(file));
}

TEST_F(Files, InProcessServerIsUnregisteredThenAskedAboutAndDeleted) {
  std::string server = "C:\\Prod\\server.dll";
  vcl::ForceDirectories("C:\\Prod");
  std::filesystem::copy_file(TEST_SERVER_PATH, machine_.Host(server));
  std::string marker = machine_.Root() + "/unregistered";
  ::setenv("UNREGISTER_MARKER", marker.c_str(), 1);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\ActiveX", "Entries", "2");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\ActiveX", "File1", server + ";0");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\ActiveX", "File2", "C:\\Prod\\gone.ocx");
  Script({"Yes", "No"});
  form_->RemoveActiveX();
  ::unsetenv("UNREGISTER_MARKER");
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_FALSE(vcl::FileExists(server));
  EXPECT_EQ(Messages().size(), 2u);  // the missing file without a kind is asked about too
  EXPECT_FALSE(tests::KeyExists(kRecord + "\\ActiveX"));
}

}  // namespace
