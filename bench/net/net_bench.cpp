// Downloads one file through a net install location over HTTP or FTP a few times
// and prints every run, in the form the run script reads:
//   <protocol> <seconds> <bytes>
// Usage: net_bench http|ftp HOST:PORT REMOTE_NAME RUNS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/cmp_TNetInstallLocation.h"
#include "archive/module.h"
#include "inet/module.h"
#include "rtl/module.h"
#include "support/module.h"
#include "vcl/module.h"
#include "win/module.h"

namespace {

// Creates one net install location, sets its login to the given protocol and host, and fetches the
// same remote name into one local path RUNS times. Each fetch is timed on the steady clock and
// printed with the byte count that was last reported, then flushed so the reader sees every run as
// it ends.
void Runs(const char* label, archive::TInternetProtocol protocol, const char* host, const char* remote, int runs) {
  long long bytes = 0;
  archive::TCustomNetInstallLocation* loc = archive::TCustomNetInstallLocation::Create(nullptr);
  loc->LoginInformation->Protocol = protocol;
  loc->LoginInformation->Hostname = host;
  // Only the total argument is kept, so bytes holds the last total reported before GetFile
  // returns. A run with no data event prints the previous run's count, or 0 for the first run.
  loc->OnRelatedDataReceived = [&bytes](vcl::TObject*, const rtl::AnsiString&, int, int total, int,
                                        const void*) { bytes = total; };
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    loc->GetFile(remote, "C:\\bench.bin");
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%s %.6f %lld\n", label, took.count(), bytes);
    std::fflush(stdout);
  }
  vcl::Free(loc);
}

}  // namespace

int main(int argc, char** argv) {
  // Any argument count other than 5 leaves protocol empty, which fails the check below, so argv[2]
  // to argv[4] are read only when all are present.
  const std::string protocol = argc == 5 ? argv[1] : "";
  if (protocol != "http" && protocol != "ftp") {
    std::fprintf(stderr, "usage: net_bench http|ftp HOST:PORT REMOTE_NAME RUNS\n");
    return 2;
  }
  // atoi gives 0 for a non-number, so the loop in Runs is skipped and nothing is printed.
  int runs = std::atoi(argv[4]);
  try {
    // The chain stays alive for the whole try block, so every module is set up while Runs works.
    rtl::ModuleChain modules({rtl::Module(), win::Module(), inet::Module(), vcl::Module(),
                              support::Module(), archive::Module()});
    Runs(protocol.c_str(), protocol == "http" ? archive::ipHTTP : archive::ipFTP, argv[2], argv[3], runs);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "net_bench: %s: %s\n", e.ClassName(), e.Message().c_str());
    return 1;
  }
  return 0;
}
