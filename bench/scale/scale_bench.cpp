// Costs per item as a machine grows: creating files with long names in one folder
// (each gets a short name), exporting one key's values (`machine reg export`) and
// scheduling moves until reboot. Each is run at 100, 1,000 and 10,000 items on a new
// NT machine under WORK_DIR and prints, one line each:
//   <step> <items> <microseconds per item>
// Costs of a run are left out: the machine's database does not sync the disk at its
// checkpoints (in use it does), and an export counts less the export of the key empty.
// Usage: scale_bench WORK_DIR [LARGEST [STEP]]  (LARGEST: 10000 unless given; STEP:
// only the step of that name)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sqlite3.h>

#include "rtl/module.h"
#include "win/file_entries.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/machine.h"
#include "win/machine_db.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/registry_export.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "scale_bench: %s failed (error %u)\n", what, static_cast<unsigned>(win::GetLastError()));
    std::exit(1);
  }
}

std::string Numbered(const char* pattern, int i) {
  char name[128];
  std::snprintf(name, sizeof name, pattern, i);
  return name;
}

double CreateFiles(int n) {
  Check(win::CreateDirectory("C:\\Many", nullptr), "CreateDirectory");
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    const std::string name = Numbered("C:\\Many\\A file with a long name %05d.txt", i);
    win::HANDLE h = win::CreateFile(name.c_str(), win::GENERIC_WRITE, 0, nullptr, win::CREATE_NEW, 0, nullptr);
    Check(h != win::INVALID_HANDLE_VALUE, "CreateFile");
    win::CloseHandle(h);
  }
  // Each size pays for getting its own writes into the database, the rows still
  // waiting among them.
  win::WriteNewEntries();
  win::FlushMachineDb();
  return Seconds(start);
}

// The fastest of three exports of the key into a file, as `machine reg export KEY >
// FILE` writes it, so that the first one's preparation of its queries is no cost.
double FastestExport() {
  double fastest = 1e9;
  for (int run = 0; run < 3; ++run) {
    std::ofstream out(win::CurrentMachine().Root() + "/export.reg", std::ios::binary);
    const auto start = std::chrono::steady_clock::now();
    Check(win::ExportRegistryKey("HKEY_LOCAL_MACHINE\\Software\\Many", out) && out.flush(), "ExportRegistryKey");
    fastest = std::min(fastest, Seconds(start));
  }
  return fastest;
}

// The export of the key with n values less that of the key empty: a cost of each
// export, not of each value.
double ExportValues(int n) {
  win::HKEY key = nullptr;
  Check(win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, "Software\\Many", 0, nullptr, 0, win::KEY_ALL_ACCESS, nullptr,
                            &key, nullptr) == win::ERROR_SUCCESS,
        "RegCreateKeyEx");
  const double empty = FastestExport();
  for (int i = 0; i < n; ++i) {
    const std::string name = Numbered("Value %05d", i), data = Numbered("C:\\Program Files\\Product\\file%05d.dll", i);
    Check(win::RegSetValueEx(key, name.c_str(), 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(data.c_str()),
                             static_cast<win::DWORD>(data.size() + 1)) == win::ERROR_SUCCESS,
          "RegSetValueEx");
  }
  win::RegCloseKey(key);
  return FastestExport() - empty;
}

double DelayedMoves(int n) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    const std::string from = Numbered("C:\\Temp\\new%05d.dll", i), to = Numbered("C:\\Windows\\System\\old%05d.dll", i);
    Check(win::MoveFileEx(from.c_str(), to.c_str(), win::MOVEFILE_DELAY_UNTIL_REBOOT | win::MOVEFILE_REPLACE_EXISTING),
          "MoveFileEx");
  }
  win::FlushMachineDb();
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scale_bench WORK_DIR [LARGEST [STEP]]\n");
    return 2;
  }
  const int largest = argc > 2 ? std::atoi(argv[2]) : 10000;
  const std::string only = argc > 3 ? argv[3] : "";
  try {
    rtl::ModuleChain modules({rtl::Module(), win::Module()});
    struct Step {
      const char* name;
      double (*run)(int);
    } steps[] = {{"short-names", CreateFiles}, {"reg-export", ExportValues}, {"delayed-moves", DelayedMoves}};
    for (const Step& step : steps)
      for (int n = 100; n <= largest && (only.empty() || only == step.name); n *= 10) {
        const std::string root = std::string(argv[1]) + "/" + step.name + "-" + std::to_string(n);
        std::filesystem::remove_all(root);
        win::InitMachine(root, "nt4");
        win::FlushMachineDb();  // what the machine's making wrote is no cost of the step
        // Unlike in use, checkpoints here copy their pages without syncing: a sync costs
        // about the same whatever it holds, once a run at 100 items but once every few
        // thousand at 10,000, and would show as a cost per item falling with size.
        Check(sqlite3_exec(win::MachineDb(), "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) == SQLITE_OK,
              "PRAGMA synchronous");
        const double seconds = step.run(n);
        win::CloseMachine();
        std::printf("%s %d %.2f\n", step.name, n, 1e6 * seconds / n);
        std::fflush(stdout);
        std::filesystem::remove_all(root);
      }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "scale_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
