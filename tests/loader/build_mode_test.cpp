// Build mode whole: an installation program built with -b from BUILD.INF, its
// distribution read back by a reader of the published formats, then installed as a
// user would: setup.exe run through the machine, from the web, from floppies.
#include <gtest/gtest.h>
#include <utime.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "tests/common/wait_for.h"
#include "tests/loader/test_build_toolkit.h"
#include "tools/machine/machine_commands.h"
#include "engine/cmp_TInstall.h"
#include "support/routines_Registry.h"
#include "tools/machine/toolkit.h"
#include "vcl/sysutils_files.h"
#include "win/handles.h"
#include "win/processes.h"
#include "win/restart.h"

namespace {

using tests::HostText;

namespace fs = std::filesystem;

void PutHost(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int32_t Int32At(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return static_cast<int32_t>(v);
}

double DoubleAt(const std::string& b, size_t at) {
  double d;
  std::memcpy(&d, b.data() + at, sizeof d);
  return d;
}

// One entry of an archive in layout A, read by the published record layout.
struct Entry {
  std::string fileName, version, data;
  double date;
  int32_t id;
};

std::vector<Entry> ReadArchive(const std::string& bytes, size_t start = 0) {
  std::vector<Entry> entries;
  const int32_t count = Int32At(bytes, start);
  EXPECT_EQ(bytes[start + 4], 0) << "layout A";
  size_t header = start + 5;
  for (int32_t i = 0; i < count; ++i) {
    Entry e;
    e.date = DoubleAt(bytes, header + 8);
    e.fileName = bytes.substr(header + 25, static_cast<uint8_t>(bytes[header + 24]));
    e.version = bytes.substr(header + 153, static_cast<uint8_t>(bytes[header + 152]));
    e.id = Int32At(bytes, header + 148);
    const int32_t size = Int32At(bytes, header + 132);
    const size_t dataStart = start + Int32At(bytes, header + 136);
    const size_t dataEnd = start + Int32At(bytes, header + 20);
    std::string packed = bytes.substr(dataStart, dataEnd - dataStart + 1);
    e.data.resize(static_cast<size_t>(size));
    uLongf length = static_cast<uLongf>(size);
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(e.data.data()), &length,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
              Z_OK)
        << e.fileName;
    EXPECT_EQ(length, static_cast<uLongf>(size));
    entries.push_back(e);
    header = start + Int32At(bytes, header + 128);
  }
  return entries;
}

std::string BaseName(const std::string& windowsPath) { return windowsPath.substr(windowsPath.rfind('\\') + 1); }

const Entry& Named(const std::vector<Entry>& entries, const std::string& name) {
  for (const Entry& e : entries)
    if (BaseName(e.fileName) == name) return e;
  static const Entry none{};
  ADD_FAILURE() << "no entry " << name;
  return none;
}

std::string HostSha256(const std::string& path) {
  std::string command = "/usr/bin/sha256sum '" + path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  char out[65] = {};
  if (pipe) {
    if (std::fread(out, 1, 64, pipe) != 64) out[0] = 0;
    ::pclose(pipe);
  }
  return out;
}

constexpr double k1980 = 29221.0;  // 1 January 1980 as a date-time value

class BuildModeTest : public ::testing::Test {
protected:
  void SetUp() override {
    tests::InstallToolkitWithTestBuildLoader();
    PutHost(Host("C:\\Product\\readme.txt"), readme_);
    PutHost(Host("C:\\Product\\data.bin"), data_);
    // A source dated at the epoch, as build hosts often have them.
    ::utimbuf epoch{0, 0};
    ASSERT_EQ(::utime(Host("C:\\Product\\data.bin").c_str(), &epoch), 0);
    fs::create_directories(Host("C:\\Dev"));
    fs::copy_file(SETUP_PROGRAM_PATH, Host("C:\\Dev") + "/setup_program.exe");
    PutHost(Host("C:\\Dev") + "/BUILD.INF", "C:\\Dist\r\n");
  }

  std::string Host(const std::string& winPath) {
    std::string host = machine_.Host(winPath);
    EXPECT_NE(host, "") << winPath;
    return host;
  }

  struct File {
    std::string name, fileName, lines;  // lines: further properties
  };

  // The definition: two files in the driver's archive (or the files given),
  // distributed as asked; with netData the data file is a net file; driverLines go
  // to the driver.
  void Define(const std::string& distributeType, const std::string& netHost = "", bool netData = false,
              const std::string& driverLines = "",
              const std::vector<File>& files = {{"Readme", "readme.txt", ""}, {"Data", "data.bin", ""}}) {
    std::string text =
        "object SetupProgramForm: TSetupProgramForm\n"
        "  object Install1: TInstall\n"
        "    DestDir = '\\Test Product'\n"
        "    DestDirType = psProgramFiles\n"
        "    DistributeType = " + distributeType + "\n" +
        (netHost.empty() ? "" : "    NetLocation = Location1\n") +
        "    Information.ProductName = 'Test Product'\n" + driverLines +
        "    PresetupFiles.Strings = (\n"
        "      'C:\\Product\\data.bin'\n"
        "      'C:\\Product\\readme.txt')\n"
        "  end\n";
    if (!netHost.empty())
      text += "  object Location1: TCustomNetInstallLocation\n"
              "    LoginInformation.Hostname = '" + netHost + "'\n"
              "    LoginInformation.Protocol = ipHTTP\n"
              "  end\n";
    for (const File& file : files)
      text += "  object " + file.name + ": TInstallFile\n"
              "    Container = Install1\n"
              "    ArchiveFileType = psContainerArchiveFile\n"
              "    DestDirType = psContainerDestDir\n"
              "    FileName = '" + file.fileName + "'\n"
              "    IncludeFromDir = 'C:\\Product'\n" +
              (netData && file.name == "Data" ? "    Net = True\n" : "") + file.lines +
              "  end\n";
    text += "end\n";
    definition_ = machine_.Root() + "/definition.txt";
    PutHost(definition_, text);
    ::setenv("TEST_SETUP_DEFINITION", definition_.c_str(), 1);
  }


  void BuildDistribution() {
    ASSERT_EQ(tests::RunToEnd("\"C:\\Dev\\setup_program.exe\" -b"), 0u);
    EXPECT_EQ(Messages(), "") << "the build reported a failure";
  }

  // `machine run`, as a user starts setup.exe; its status is the installation's.
  void MachineRun(const std::vector<std::string>& words, int status = 0) {
    std::vector<std::string> args{"run"};
    args.insert(args.end(), words.begin(), words.end());
    std::ostringstream out, err;
    EXPECT_EQ(machine_tool::RunMachineCommand(args, out, err), status) << err.str();
  }

  std::string Messages() { return HostText(machine_.Root() + "/messages.log"); }

  // The installation program ended: its install record is gone.
  bool InstallEnded() {
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Tamberly\\Install", 0, win::KEY_READ, &key) != 0)
      return true;
    win::RegCloseKey(key);
    return false;
  }

  std::string Installed(const std::string& name) {
    return HostText(Host("C:\\Program Files\\Test Product\\" + name));
  }

  // The net sub-folder of the build directory, where filelist.lst lies.
  std::string NetFolder() {
    for (const auto& entry : fs::directory_iterator(Host("C:\\Dist")))
      if (entry.is_directory()) return entry.path().string() + "/HTTP Root directory";
    return "";
  }

  // Every folder and file below the folder, with the files' contents.
  std::map<std::string, std::string> Snapshot(const std::string& winDir) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(Host(winDir)))
      found[entry.path().string()] = entry.is_directory() ? "<folder>" : HostText(entry.path().string());
    return found;
  }

  tests::TempMachine machine_;
  std::string definition_;
  const std::string readme_ = "Read me first.\r\n";
  const std::string data_ = tests::PatternBytes(30000);
};

TEST_F(BuildModeTest, ABuildWritesSetupExeWhichInstallsThroughTheLoader) {
  Define("dtTraditional");
  BuildDistribution();
  const std::string loader = HostText(Host(tests::ToolkitLoaderPath()));
  const std::string setupExe = HostText(Host("C:\\Dist\\setup.exe"));
  const std::string setup1 = HostText(Host("C:\\Dist\\setup.1"));
  const std::string files1 = HostText(Host("C:\\Dist\\files.1"));
  ASSERT_EQ(setupExe.size(), loader.size() + setup1.size() + files1.size() + 56);

  // The loader, the two archives and the extraction info, as the layout table has them.
  EXPECT_EQ(setupExe.compare(0, loader.size(), loader), 0);
  const std::string trailer = setupExe.substr(setupExe.size() - 56);
  EXPECT_EQ(trailer.substr(0, 16), std::string("\x0E" "SELFEXTRACTING", 15) + '\0');
  EXPECT_EQ(Int32At(trailer, 16), static_cast<int32_t>(loader.size()));
  EXPECT_EQ(Int32At(trailer, 20), static_cast<int32_t>(loader.size() + setup1.size() - 1));
  EXPECT_EQ(Int32At(trailer, 24), static_cast<int32_t>(loader.size() + setup1.size()));
  EXPECT_EQ(Int32At(trailer, 28), static_cast<int32_t>(setupExe.size() - 57));
  EXPECT_EQ(trailer.substr(32), std::string(24, '\0'));
  EXPECT_TRUE(setupExe.substr(loader.size(), setup1.size()) == setup1);

  // setup.1 holds the program, then the presetup files in list order (and no digest
  // list without net distribution).
  std::vector<Entry> setup = ReadArchive(setup1);
  ASSERT_EQ(setup.size(), 3u);
  EXPECT_EQ(BaseName(setup[0].fileName), "setup_program.exe");
  EXPECT_TRUE(setup[0].data == HostText(SETUP_PROGRAM_PATH));
  EXPECT_EQ(BaseName(setup[1].fileName), "data.bin");
  EXPECT_EQ(BaseName(setup[2].fileName), "readme.txt");
  EXPECT_EQ(setup[2].data, readme_);

  // files.1, read inside setup.exe at its offset: both files, the epoch date moved to 1980.
  std::vector<Entry> files = ReadArchive(setupExe, loader.size() + setup1.size());
  ASSERT_EQ(files.size(), 2u);
  const Entry& readme = Named(files, "readme.txt");
  const Entry& data = Named(files, "data.bin");
  EXPECT_EQ(readme.data, readme_);
  EXPECT_TRUE(data.data == data_);
  EXPECT_EQ(data.date, k1980);
  EXPECT_FALSE(fs::exists(Host("C:\\Dist\\filelist.lst")));

  MachineRun({"C:\\Dist\\setup.exe"});
  ASSERT_TRUE(tests::WaitFor([&] { return InstallEnded() && Installed("data.bin") == data_; })) << Messages();
  EXPECT_EQ(Installed("readme.txt"), readme_);
  EXPECT_EQ(Messages(), "");
}

TEST_F(BuildModeTest, AWebBuildListsItsFilesAndTheInstallationRefusesAChangedArchive) {
  tests::TemporaryDirectory served;
  auto server = tests::StartHttpServer(served.Path());
  const std::string host = "127.0.0.1:" + std::to_string(server->Port());
  Define("dtWeb", host);
  BuildDistribution();

  // The net sub-folder of the build directory: filelist.lst and the driver's archive.
  std::string net;
  for (const auto& entry : fs::directory_iterator(Host("C:\\Dist")))
    if (entry.is_directory()) net = entry.path().string() + "/HTTP Root directory";
  ASSERT_TRUE(fs::exists(net + "/filelist.lst")) << net;
  const std::string list = HostText(net + "/filelist.lst");
  ASSERT_EQ(list.size(), 4u + 2 * 80);
  EXPECT_EQ(Int32At(list, 0), 2);
  std::map<std::string, std::string> records;
  for (size_t at = 4; at < list.size(); at += 80) {
    const std::string name = list.substr(at + 16, list.find('\0', at + 16) - at - 16);
    records[name] = list.substr(at, 80);
  }
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Int32At(records["Data"], 0), static_cast<int32_t>(data_.size()));
  EXPECT_EQ(DoubleAt(records["Data"], 8), k1980);
  EXPECT_EQ(Int32At(records["Readme"], 0), static_cast<int32_t>(readme_.size()));
  EXPECT_EQ(records["Readme"][56], '\0') << "no version";
  std::vector<Entry> archived = ReadArchive(HostText(net + "/Install1.1"));
  ASSERT_EQ(archived.size(), 2u);
  EXPECT_TRUE(Named(archived, "data.bin").data == data_);
  EXPECT_FALSE(fs::exists(Host("C:\\Dist\\files.1"))) << "every file of a web build is a net file";

  // setup.1 ends with the digest list of the net archive and the file list.
  std::vector<Entry> setup = ReadArchive(HostText(Host("C:\\Dist\\setup.1")));
  ASSERT_EQ(setup.size(), 4u);
  EXPECT_EQ(BaseName(setup[3].fileName), "digests.lst");
  // Each entry of setup.1 has a key of its own, none of them a product file's id.
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(setup[static_cast<size_t>(i)].id, i) << setup[static_cast<size_t>(i)].fileName;
  EXPECT_EQ(setup[3].data, HostSha256(net + "/Install1.1") + " Install1.1\r\n" + HostSha256(net + "/filelist.lst") +
                               " filelist.lst\r\n");
  const std::string trailer = HostText(Host("C:\\Dist\\setup.exe")).substr(fs::file_size(Host("C:\\Dist\\setup.exe")) - 56);
  EXPECT_EQ(Int32At(trailer, 24), 0) << "no files.1 appended";
  EXPECT_EQ(Int32At(trailer, 28), 0);

  // The server holds the list as built and an archive changed by one byte.
  std::string changed = HostText(net + "/Install1.1");
  changed[changed.size() / 2] ^= 1;
  served.Write("filelist.lst", list);
  served.Write("Install1.1", changed);
  MachineRun({"C:\\Dist\\setup.exe"}, 1);
  ASSERT_TRUE(tests::WaitFor([&] { return Messages().find("does not match its digest") != std::string::npos; })) << Messages();
  EXPECT_NE(Messages().find("The download Install1.1 does not match its digest in"), std::string::npos) << Messages();
  EXPECT_FALSE(fs::exists(machine_.Host("C:\\Program Files\\Test Product\\readme.txt")));
  EXPECT_FALSE(fs::exists(machine_.Host("C:\\Program Files\\Test Product\\data.bin")));

  // With the archive as built the same setup.exe installs.
  served.Write("Install1.1", HostText(net + "/Install1.1"));
  fs::remove(machine_.Root() + "/messages.log");
  MachineRun({"C:\\Dist\\setup.exe"});
  ASSERT_TRUE(tests::WaitFor([&] { return InstallEnded() && fs::exists(machine_.Host("C:\\Program Files\\Test Product\\data.bin")); }))
      << Messages();
  EXPECT_TRUE(Installed("data.bin") == data_);
  EXPECT_EQ(Installed("readme.txt"), readme_);
}

// A run that fails after its download keeps the archive for the next run; changed
// meanwhile, the kept copy is refused and deleted before anything reads it, and the
// run after that downloads it again.
TEST_F(BuildModeTest, AKeptDownloadThatWasChangedIsDownloadedAgain) {
  tests::TemporaryDirectory served;
  auto server = tests::StartHttpServer(served.Path());
  Define("dtWeb", "127.0.0.1:" + std::to_string(server->Port()));
  BuildDistribution();
  for (const auto& entry : fs::recursive_directory_iterator(Host("C:\\Dist")))
    if (entry.is_regular_file() && entry.path().parent_path().filename() == "HTTP Root directory")
      served.Write(entry.path().filename().string(), HostText(entry.path().string()));
  // A folder in the way of data.bin fails the first run after the download.
  const std::string product = "C:\\Program Files\\Test Product";
  fs::create_directories(Host(product + "\\data.bin"));
  MachineRun({"C:\\Dist\\setup.exe"}, 1);
  win::CloseMachine();
  const std::string kept = support::RegReadString(support::hkLocalMachine,
                                                  "SOFTWARE\\Tamberly\\Install\\Install0\\Install1", "LocalFile", "");
  ASSERT_NE(kept, "") << Messages();
  ASSERT_TRUE(fs::exists(Host(kept)));

  // The kept archive is changed by one byte.
  std::string changed = HostText(Host(kept));
  changed[changed.size() / 2] ^= 1;
  PutHost(Host(kept), changed);
  fs::remove(Host(product + "\\data.bin"));
  fs::remove(machine_.Root() + "/messages.log");
  MachineRun({"C:\\Dist\\setup.exe"}, 1);
  EXPECT_NE(Messages().find("The download Install1.1 does not match its digest"), std::string::npos) << Messages();
  EXPECT_FALSE(fs::exists(Host(kept)));
  EXPECT_FALSE(fs::exists(Host(product + "\\readme.txt")));

  MachineRun({"C:\\Dist\\setup.exe"});
  EXPECT_EQ(Installed("readme.txt"), readme_);
  EXPECT_TRUE(Installed("data.bin") == data_);
}

TEST_F(BuildModeTest, TheFloppyTransferAsksForEachDiskAndTheFloppiesInstall) {
  Define("dtTraditional");
  BuildDistribution();
  // A floppy that holds the loader and setup.1 with a little room: files.1 spans
  // onto a second disk.
  const uint64_t head = fs::file_size(Host(tests::ToolkitLoaderPath())) +
                        fs::file_size(Host("C:\\Dist\\setup.1"));
  win::IniText ini;
  ini.Parse(HostText(machine_.Root() + "/machine.ini"));
  ini.Write("Capacity", "A", std::to_string(head + 20000));
  PutHost(machine_.Root() + "/machine.ini", ini.Text());
  const std::string script = machine_.Root() + "/script.txt";
  PutHost(script, "disk 2\ndisk 1\n");
  ::setenv("TAMBERLY_SCRIPT", script.c_str(), 1);
  MachineRun({"C:\\Dist\\setup.exe", "*TODISK"});
  ASSERT_TRUE(tests::WaitFor([&] { return Messages().find("Please insert disk 1") != std::string::npos; })) << Messages();
  EXPECT_EQ(Messages(), "Please insert disk 2\tdisk 2\nPlease insert disk 1\tdisk 1\n");
  // The transfer removes the temporary copy of the installation program, as a run does.
  EXPECT_TRUE(tests::WaitFor([&] { return tests::LoaderCopies(Host("C:\\WINDOWS\\TEMP")) == 0; }));
  const std::string media = machine_.Root() + "/drive_a/";
  ASSERT_TRUE(tests::WaitFor([&] { return fs::exists(media + "2/files.2"); }));
  const std::string setupExe = HostText(Host("C:\\Dist\\setup.exe"));
  const int32_t setup1Start = Int32At(setupExe, setupExe.size() - 40);
  EXPECT_TRUE(HostText(media + "1/setup.exe") == setupExe.substr(0, static_cast<size_t>(setup1Start)));
  EXPECT_TRUE(HostText(media + "1/setup.1") == HostText(Host("C:\\Dist\\setup.1")));
  const std::string disk1 = HostText(media + "1/files.1");
  EXPECT_EQ(Int32At(disk1, 0), 2);
  EXPECT_EQ(disk1[4], 1) << "layout B";
  EXPECT_GT(fs::file_size(media + "2/files.2"), 0u);

  // The user installs from the floppies, changing disks when asked.
  fs::remove(machine_.Root() + "/messages.log");
  PutHost(script, "disk 2\n");
  std::ostringstream out, err;
  ASSERT_EQ(machine_tool::RunMachineCommand({"insert", "A:", "1"}, out, err), 0) << err.str();
  MachineRun({"A:\\setup.exe"});
  ASSERT_TRUE(tests::WaitFor([&] { return InstallEnded() && fs::exists(machine_.Host("C:\\Program Files\\Test Product\\data.bin")); }))
      << Messages();
  ::unsetenv("TAMBERLY_SCRIPT");
  EXPECT_TRUE(Installed("data.bin") == data_);
  EXPECT_EQ(Installed("readme.txt"), readme_);
  EXPECT_EQ(Messages(), "Please insert disk #2\tdisk 2\n");
}

TEST_F(BuildModeTest, ATraditionalNetBuildKeepsLocalFilesInSetupExeAndFetchesNetFiles) {
  tests::TemporaryDirectory served;
  auto server = tests::StartHttpServer(served.Path());
  Define("dtTraditionalNet", "127.0.0.1:" + std::to_string(server->Port()), true);
  BuildDistribution();
  std::string net;
  for (const auto& entry : fs::directory_iterator(Host("C:\\Dist")))
    if (entry.is_directory()) net = entry.path().string() + "/HTTP Root directory";
  // The local file in files.1, the net file in the driver's net archive, both listed.
  std::vector<Entry> local = ReadArchive(HostText(Host("C:\\Dist\\files.1")));
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(BaseName(local[0].fileName), "readme.txt");
  std::vector<Entry> remote = ReadArchive(HostText(net + "/Install1.1"));
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_EQ(BaseName(remote[0].fileName), "data.bin");
  const std::string list = HostText(net + "/filelist.lst");
  EXPECT_EQ(Int32At(list, 0), 2);
  EXPECT_EQ(list.size(), 4u + 2 * 80);

  served.Write("filelist.lst", list);
  served.Write("Install1.1", HostText(net + "/Install1.1"));
  MachineRun({"C:\\Dist\\setup.exe"});
  ASSERT_TRUE(tests::WaitFor([&] { return InstallEnded() && fs::exists(machine_.Host("C:\\Program Files\\Test Product\\data.bin")); }))
      << Messages();
  EXPECT_TRUE(Installed("data.bin") == data_);
  EXPECT_EQ(Installed("readme.txt"), readme_);
  EXPECT_EQ(Messages(), "");
}

TEST_F(BuildModeTest, ADebugRunOfAWebBuildTakesTheDigestListFromTheBuildAndRestartsWithIt) {
  tests::TemporaryDirectory served;
  auto server = tests::StartHttpServer(served.Path());
  Define("dtWeb", "127.0.0.1:" + std::to_string(server->Port()), false, "    Reboot = True\n");
  BuildDistribution();
  for (const auto& entry : fs::directory_iterator(NetFolder()))
    served.Write(entry.path().filename().string(), HostText(entry.path().string()));

  // The developer runs the program where it was built, with the build directory.
  tests::RunToEnd("\"C:\\Dev\\setup_program.exe\" -d \"-sC:\\Dist\"");
  win::CloseMachine();  // see what the program wrote
  EXPECT_EQ(Messages(), "");
  EXPECT_TRUE(Installed("data.bin") == data_);
  EXPECT_EQ(Installed("readme.txt"), readme_);
  EXPECT_TRUE(win::RebootRequested());
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, engine::kRunOnceKey, "TamberlyUnfinished", ""),
            "\"C:\\Dev\\setup_program.exe\" -r \"-sC:\\Dist\"");

  // The restart finishes the run from the build directory.
  std::ostringstream out, err;
  EXPECT_EQ(machine_tool::RunMachineCommand({"boot"}, out, err), 0) << err.str();
  EXPECT_TRUE(InstallEnded()) << Messages();
  EXPECT_EQ(Messages(), "");
}

TEST_F(BuildModeTest, TheFirstLineOfBuildInfIsTheBuildDirectoryAndAFileIsRefused) {
  Define("dtTraditional");
  // Empty: the current directory.
  ASSERT_TRUE(vcl::ForceDirectories("C:\\Here"));
  const rtl::AnsiString current = vcl::GetCurrentDir();
  ASSERT_TRUE(vcl::SetCurrentDir("C:\\Here"));
  PutHost(Host("C:\\Dev") + "/BUILD.INF", "\r\nC:\\Dist\r\n");
  tests::RunToEnd("\"C:\\Dev\\setup_program.exe\" -b");
  vcl::SetCurrentDir(current);
  EXPECT_EQ(Messages(), "");
  std::vector<Entry> files = ReadArchive(HostText(Host("C:\\Here\\files.1")));
  EXPECT_EQ(files.size(), 2u);
  EXPECT_TRUE(fs::exists(Host("C:\\Here\\setup.exe")));
  EXPECT_FALSE(fs::exists(machine_.Host("C:\\Dist")));

  // A file, such as one of the product's own: nothing is written beside it.
  const auto product = Snapshot("C:\\Product");
  PutHost(Host("C:\\Dev") + "/BUILD.INF", "C:\\Product\\readme.txt\r\n");
  tests::RunToEnd("\"C:\\Dev\\setup_program.exe\" -b");
  EXPECT_EQ(Messages(), "The build directory C:\\Product\\readme.txt is a file\tOK\n");
  EXPECT_EQ(Snapshot("C:\\Product"), product);
}

TEST_F(BuildModeTest, AFailedBuildLeavesTheBuildDirectoryAsItWas) {
  Define("dtTraditional");
  BuildDistribution();
  const auto built = Snapshot("C:\\Dist");
  const std::string thirtyNine(39, 'N');
  struct Case {
    const char* distributeType;
    std::vector<File> files;
    std::string message;
  } cases[] = {
      {"dtTraditional", {{"Readme", "readme.txt", ""}, {"Gone", "gone.txt", ""}}, "gone.txt"},
      {"dtTraditional",
       {{"Readme", "readme.txt", "    UniqueID = 7\n"}, {"Data", "data.bin", "    UniqueID = 7\n"}},
       "The install files Readme and Data share the unique id 7\tOK\n"},
      // The remote file list keeps 39 characters of a name.
      {"dtWeb",
       {{thirtyNine + "A", "readme.txt", ""}, {"Data", "data.bin", ""}, {thirtyNine + "b", "data.bin", ""}},
       "The install files " + thirtyNine + "A and " + thirtyNine +
           "b have names that agree in their first 39 characters, all of a name that the remote file list holds\tOK\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Define(c.distributeType, "127.0.0.1:1", false, "", c.files);
    fs::remove(machine_.Root() + "/messages.log");
    tests::RunToEnd("\"C:\\Dev\\setup_program.exe\" -b");
    EXPECT_NE(Messages().find(c.message), std::string::npos) << Messages();
    EXPECT_TRUE(Snapshot("C:\\Dist") == built);
  }
}

}  // namespace
