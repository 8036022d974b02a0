// Costs per file of an installation and of its uninstallation as the product grows.
// For each count (100, 1,000, 10,000 files) a new NT machine is made under WORK_DIR;
// the files are compressed into the main archive, installed by the install driver
// into one folder, then removed by the uninstaller from the record the run wrote.
// An installation holds at most 2,000 files, so a larger count is installed as
// products of 2,000 files each, one after the other, into the same machine.
// Beside the install, unzip extracts a zip file of the same files (zip -9), and
// beside the uninstall, rm -rf removes a copy of the installed files, each timed in
// the same run. Each program's run ends with a checkpoint of the journal, as the
// machine's last connection makes when it closes (the program's own, or that of the
// `machine` command that started it). That comes after the person has dismissed the
// program's last message, so it is timed apart ("checkpoint"), and the next program
// starts with the journal checkpointed, though its file keeps its size where a last
// close would remove it. Prints, one line each:
//   <build|install|unzip|uninstall|rm|checkpoint> <files> <microseconds per file>
//   rss-MB <files> <peak resident size of the process>
//   wal-MB <files> <size of the machine database's journal at the end>
// Usage: install_bench WORK_DIR [LARGEST]  (LARGEST: 10000 unless given)
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/cmp_TVornCompress.h"
#include "archive/module.h"
#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/module.h"
#include "inet/module.h"
#include "support/module.h"
#include "translator/module.h"
#include "uninstaller/Unit1.h"
#include "uninstaller/module.h"
#include "vcl/application.h"
#include "vcl/module.h"
#include "vcl/resources.h"
#include "vcl/sysutils_files.h"
#include "win/file_entries.h"
#include "win/files.h"
#include "win/ini_text.h"
#include "win/machine.h"
#include "win/machine_db.h"
#include "win/module.h"
#include "win/processes.h"
#include "win/registry.h"
#include "win/system_info.h"

namespace {

constexpr int kFilesPerProduct = archive::TVornCompress::MaxID + 1;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "install_bench: %s\n", what.c_str());
  std::exit(1);
}

// The program's Windows command line, as a parent would pass it.
void SetCommandLine(const std::string& line) {
  ::setenv("TAMBERLY_COMMAND_LINE", line.c_str(), 1);
  win::TakeCommandLineFromParent();
}

// Opens a new NT machine at root, with the folder values `machine init` writes.
void NewMachine(const std::string& root) {
  std::filesystem::create_directories(root);
  win::IniText ini;
  ini.Parse(win::BuiltInProfileText("nt4"));
  std::ofstream(root + "/machine.ini", std::ios::binary) << ini.Text();
  ::setenv("TAMBERLY_MACHINE", root.c_str(), 1);
  win::CloseMachine();
  win::CurrentMachine();
  win::WriteProfileRegistry();
  win::FlushMachineDb();  // what the machine's making wrote is no cost of the steps
}

// The host path of a Windows path of the machine.
std::string Host(const std::string& path) {
  std::string host;
  if (!win::HostPathOf(path, host)) Fail("no host path for " + path);
  return host;
}

std::string ProductName(int product) { return "Bench Product " + std::to_string(product); }

// Runs a host program to its end.
void RunHost(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail(args[0] + " failed");
}

// The seconds of the checkpoint that ends a program's run.
double EndRun() {
  const auto start = std::chrono::steady_clock::now();
  win::FlushMachineDb();
  return Seconds(start);
}

struct StepSeconds {
  double build = 0, install = 0;
};

// The seconds unzip takes to extract the product's source files from a zip file of
// them into a new folder. The folder stays until the count ends: files deleted just
// before would make the next product's install, and unzip's, allocate their inodes
// past recently freed ones, a cost of the benchmark's own cleaning.
double Unzip(const std::string& work, int product) {
  const std::string zipFile = work + "/p" + std::to_string(product) + ".zip",
                    dir = work + "/unzipped" + std::to_string(product);
  RunHost({"sh", "-c", "cd '" + Host("C:\\src") + "' && zip -q -9 '" + zipFile + "' p" + std::to_string(product) + "f*"});
  const auto start = std::chrono::steady_clock::now();
  RunHost({"unzip", "-q", "-o", zipFile, "-d", dir});
  const double seconds = Seconds(start);
  std::filesystem::remove(zipFile);
  return seconds;
}

// Compresses files of the product into C:\Setup<product>\files.1 (the build) and
// installs them with the driver, as the program's first activation would; the
// seconds of each.
StepSeconds Install(int product, int files) {
  const std::string setup = "C:\\Setup" + std::to_string(product);
  char module[win::MAX_PATH] = {};
  win::GetModuleFileName(nullptr, module, sizeof module);
  SetCommandLine("\"" + std::string(module) + "\" \"-s" + setup + "\"");
  vcl::TForm* form = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
  engine::TCustomInstall* driver = engine::TCustomInstall::Create(form);
  driver->SetName("Install1");
  driver->Information()->ProductName = ProductName(product);
  driver->ParseCommandLine();
  driver->SourceDir = driver->SwitchValues[engine::swSourceDir];
  driver->SetDestDir("\\" + ProductName(product));
  vcl::ForceDirectories(setup);
  vcl::ForceDirectories("C:\\src");
  // The sources are written beside the machine, as a developer's files are there before
  // a build: finding the host path of a name not there yet lists the folder, which the
  // build, opening files that exist by their own names, never needs.
  const std::string sourceDir = Host("C:\\src");
  win::WriteNewEntries();  // the rows of the folders made here are no cost of the build
  StepSeconds seconds;
  for (int i = 0; i < files; ++i) {
    const std::string name = "p" + std::to_string(product) + "f" + std::to_string(i) + ".txt";
    const std::string source = "C:\\src\\" + name;
    std::ofstream(sourceDir + "/" + name, std::ios::binary) << "content of " << source << "\n";
    engine::TCustomInstallFile* file = engine::TCustomInstallFile::CreateInContainer(
        engine::TInstallFile::StaticClass(), form, source, driver);
    file->SetName("F" + std::to_string(i));
    file->AddToArchive = archive::lzcOnlyAdd;
    const auto start = std::chrono::steady_clock::now();
    file->SetState(engine::ifsCompress);
    seconds.build += Seconds(start);
  }
  bool failed = false;
  vcl::Application->OnException = [&](vcl::TObject*, rtl::Exception& e) {
    std::fprintf(stderr, "install_bench: %s\n", e.Message().c_str());
    failed = true;
  };
  const auto start = std::chrono::steady_clock::now();
  vcl::Application->Dispatch([driver] { driver->Process(); });
  seconds.install = Seconds(start);
  vcl::Free(form);
  vcl::Application->OnException = nullptr;
  if (failed) Fail("the installation failed");
  return seconds;
}

// The seconds rm -rf takes to remove a copy of the installed folders of the products,
// the copy written to the disk first (sync) as the installed files are: files not yet
// written are freed several times faster.
double RemoveCopies(const std::string& work, int products) {
  const std::string copies = work + "/installed";
  std::filesystem::create_directory(copies);
  for (int p = 0; p < products; ++p)
    RunHost({"cp", "-a", Host("C:\\Program Files\\" + ProductName(p)), copies + "/" + std::to_string(p)});
  ::sync();
  const auto start = std::chrono::steady_clock::now();
  RunHost({"rm", "-rf", copies});
  return Seconds(start);
}

// Removes the product with the uninstaller as Add/Remove Programs starts it; the
// seconds of the removal.
double Uninstall(int product) {
  const std::string dir = "C:\\Program Files\\" + ProductName(product);
  SetCommandLine("uninstall.exe " + ProductName(product));
  vcl::Application->Initialize();
  vcl::Application->CreateForm(uninstaller::Form1);
  bool failed = false;
  vcl::Application->OnException = [&](vcl::TObject*, rtl::Exception& e) {
    std::fprintf(stderr, "install_bench: %s\n", e.Message().c_str());
    failed = true;
  };
  const auto start = std::chrono::steady_clock::now();
  vcl::Application->Dispatch([] { uninstaller::Form1->StartBtnClick(nullptr); });
  const double seconds = Seconds(start);
  vcl::Free(uninstaller::Form1);
  uninstaller::Form1 = nullptr;
  vcl::Application->OnException = nullptr;
  if (failed || vcl::DirectoryExists(dir)) Fail("the uninstallation failed");
  return seconds;
}

// One count in this process: installs then uninstalls files files.
void Measure(const std::string& work, int files) {
  RegisterProgramResources();
  rtl::ModuleChain chain({rtl::Module(), win::Module(), inet::Module(), vcl::Module(), support::Module(),
                          archive::Module(), translator::Module(), engine::Module(), uninstaller::Module()});
  // The uninstaller's closing messages.
  const std::string script = work + "/answers" + std::to_string(files) + ".txt";
  {
    std::ofstream answers(script);
    for (int i = 0; i <= files / kFilesPerProduct; ++i) answers << "answer OK\n";
  }
  ::setenv("TAMBERLY_SCRIPT", script.c_str(), 1);
  NewMachine(work + "/machine" + std::to_string(files));
  double build = 0, install = 0, unzip = 0, uninstall = 0, checkpoint = 0;
  int products = 0;
  for (int left = files; left > 0; left -= kFilesPerProduct) {
    const StepSeconds s = Install(products, std::min(left, kFilesPerProduct));
    build += s.build;
    install += s.install;
    checkpoint += EndRun();
    unzip += Unzip(work, products++);
  }
  const double rm = RemoveCopies(work, products);
  for (int p = 0; p < products; ++p) {
    uninstall += Uninstall(p);
    checkpoint += EndRun();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto perFile = [files](double s) { return s * 1e6 / files; };
  std::printf("build %d %.1f\ninstall %d %.1f\nunzip %d %.1f\n", files, perFile(build), files, perFile(install),
              files, perFile(unzip));
  std::printf("uninstall %d %.1f\nrm %d %.1f\ncheckpoint %d %.1f\n", files, perFile(uninstall), files, perFile(rm),
              files, perFile(checkpoint));
  std::printf("rss-MB %d %.1f\n", files, usage.ru_maxrss / 1024.0);
  const std::string wal = work + "/machine" + std::to_string(files) + "/machine.db-wal";
  std::error_code none;
  const auto walSize = std::filesystem::file_size(wal, none);
  std::printf("wal-MB %d %.1f\n", files, none ? 0.0 : walSize / 1048576.0);
  win::CloseMachine();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Fail("usage: install_bench WORK_DIR [LARGEST]");
  const std::string work = std::filesystem::absolute(argv[1]);
  if (argc > 3) {  // a count, run from a copy
    Measure(work, std::atoi(argv[3]));
    return 0;
  }
  const int largest = argc > 2 ? std::atoi(argv[2]) : 10000;
  // The uninstaller removes the program it runs in, and the driver finds its record
  // by that file: each count runs in a copy of its own.
  for (int files = 100; files <= largest; files *= 10) {
    const std::string copy = work + "/install_bench" + std::to_string(files), count = std::to_string(files);
    std::filesystem::copy_file("/proc/self/exe", copy, std::filesystem::copy_options::overwrite_existing);
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
      ::execl(copy.c_str(), copy.c_str(), work.c_str(), argv[2] ? argv[2] : "10000", count.c_str(), nullptr);
      ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      Fail("the run of " + count + " files failed");
  }
  return 0;
}
