// Compresses a corpus into an archive and extracts it again with the archive
// component, each the best of a few runs. Compression runs alternate with raw zlib's
// at the same level on the same bytes, extraction runs with unzip's on a zip file of
// the same corpus, so that each pair meets the same state of the machine. Prints, in
// the form the run script reads:
//   zlib <seconds> <input bytes> <output bytes>
//   compress <seconds> <archive bytes>
//   extract <seconds> <unzip's seconds>
//   extract-small <seconds> <unzip's seconds>  (only the files outside the folder "large")
//   inflate <seconds> <seconds for the small files>  (raw zlib's streams inflated in
//     memory: the limit of extraction, which adds the reads, the writes and the files)
// Usage: archive_bench CORPUS_DIR LIST_FILE WORK_DIR RUNS ZIP_FILE UNZIP_DIR (CORPUS_DIR
// and WORK_DIR as Windows paths, the others host paths; LIST_FILE names one corpus file
// a line, relative to CORPUS_DIR)
#include <zlib.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "archive/cmp_TVornCompress.h"
#include "archive/module.h"
#include "rtl/module.h"
#include "support/module.h"
#include "vcl/file_stream.h"
#include "vcl/module.h"
#include "vcl/string_list.h"
#include "vcl/sysutils_files.h"
#include "win/file_entries.h"
#include "win/machine.h"
#include "win/machine_db.h"
#include "win/module.h"

extern char** environ;

namespace {

// The time of one run of f, after an untimed step.
template <class P, class F> double Seconds(P&& prepare, F&& f) {
  prepare();
  const auto start = std::chrono::steady_clock::now();
  f();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// The best time of each of two steps (an untimed preparation and the timed run) over a
// number of rounds, the two in turn in every round, so that both meet the same state
// of the machine: a virtual machine's CPUs change speed each on its own, by up to a third.
template <class PA, class A, class PB, class B>
std::pair<double, double> BestInTurn(int rounds, PA&& prepareA, A&& a, PB&& prepareB, B&& b) {
  double bestA = 1e9, bestB = 1e9;
  for (int i = 0; i < rounds; ++i) {
    bestA = std::min(bestA, Seconds(prepareA, a));
    bestB = std::min(bestB, Seconds(prepareB, b));
  }
  return {bestA, bestB};
}

// Removes a folder of the machine with everything in it.
void RemoveTree(const std::string& folder) {
  vcl::TSearchRec rec;
  if (vcl::FindFirst(folder + "\\*", vcl::faAnyFile, rec) == 0) {
    do {
      if (rec.Name == "." || rec.Name == "..") continue;
      const std::string path = folder + "\\" + rec.Name;
      if (rec.Attr & vcl::faDirectory)
        RemoveTree(path);
      else
        vcl::DeleteFile(path);
    } while (vcl::FindNext(rec) == 0);
    vcl::FindClose(rec);
  }
  vcl::RemoveDir(folder);
}

// One corpus file deflated by raw zlib: its stream and its size.
struct PackedFile {
  std::vector<uint8_t> stream;
  size_t size = 0;
  bool small = false;
};

// Each file read through the machine's file layer, deflated at level 9 as one zlib
// stream, and written behind the others into one output file. One deflate state
// serves every file (reset between them), as the archive component keeps its own.
// The streams are kept in `kept` for the in-memory inflate.
void RawZlib(const std::vector<std::string>& files, const std::string& out, long long& in, long long& outBytes,
             std::vector<PackedFile>& kept) {
  vcl::TFileStream* dest = vcl::TFileStream::Create(out, vcl::fmCreate);
  std::vector<uint8_t> source, packed;
  z_stream zs{};
  if (deflateInit(&zs, 9) != Z_OK) throw rtl::Exception("zlib failed");
  in = outBytes = 0;
  kept.clear();
  for (const std::string& name : files) {
    vcl::TFileStream* f = vcl::TFileStream::Create(name, vcl::fmOpenRead | vcl::fmShareDenyNone);
    source.resize(static_cast<size_t>(f->Size()));
    f->ReadBuffer(source.data(), static_cast<int64_t>(source.size()));
    vcl::Free(f);
    packed.resize(deflateBound(&zs, source.size()));
    zs.next_in = source.data();
    zs.avail_in = static_cast<uInt>(source.size());
    zs.next_out = packed.data();
    zs.avail_out = static_cast<uInt>(packed.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) throw rtl::Exception("zlib failed");
    const size_t len = packed.size() - zs.avail_out;
    if (deflateReset(&zs) != Z_OK) throw rtl::Exception("zlib failed");
    dest->WriteBuffer(packed.data(), static_cast<int64_t>(len));
    kept.push_back({std::vector<uint8_t>(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(len)),
                    source.size(), name.find("\\large\\") == std::string::npos});
    in += static_cast<long long>(source.size());
    outBytes += static_cast<long long>(len);
  }
  deflateEnd(&zs);
  vcl::Free(dest);
}

// Inflates the kept streams (the small ones only, or all) in memory, one inflate
// state reset between them, into one buffer as large as the largest file.
void InflateInMemory(const std::vector<PackedFile>& packed, bool smallOnly) {
  size_t largest = 0;
  for (const PackedFile& f : packed) largest = std::max(largest, f.size);
  std::vector<uint8_t> out;
  out.resize(largest);
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw rtl::Exception("zlib failed");
  for (const PackedFile& f : packed) {
    if (smallOnly && !f.small) continue;
    zs.next_in = const_cast<uint8_t*>(f.stream.data());
    zs.avail_in = static_cast<uInt>(f.stream.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    if (inflate(&zs, Z_FINISH) != Z_STREAM_END || zs.total_out != f.size) throw rtl::Exception("zlib failed");
    if (inflateReset(&zs) != Z_OK) throw rtl::Exception("zlib failed");
  }
  inflateEnd(&zs);
}

// Runs a host program to its end; false when it fails.
bool RunHost(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
         waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: archive_bench CORPUS_DIR LIST_FILE WORK_DIR RUNS ZIP_FILE UNZIP_DIR\n");
    return 2;
  }
  const std::string corpus = argv[1], work = argv[3], zipFile = argv[5], unzipDir = argv[6];
  const int runs = std::atoi(argv[4]);
  try {
    rtl::ModuleChain modules({rtl::Module(), win::Module(), vcl::Module(), support::Module(), archive::Module()});
    win::InitMachine(win::MachineRootFromEnvironment(), "win98");  // its drive Z: is the host's root
    std::vector<std::string> files;
    std::ifstream list(argv[2]);
    for (std::string line; std::getline(list, line);)
      if (!line.empty()) files.push_back(corpus + "\\" + line);
    vcl::ForceDirectories(work);

    archive::TVornCompress* vc = archive::TVornCompress::Create(nullptr);
    vcl::TStringList* lines = vcl::TStringList::Create();
    const std::string archiveName = work + "\\files.1";
    long long in = 0, out = 0;
    std::vector<PackedFile> packed;
    const auto nothing = [] {};
    const auto [compress, zlib] = BestInTurn(runs, nothing, [&] {
      lines->Clear();
      for (const std::string& f : files) lines->Add(f);
      vc->SetCompressedFile(archiveName);
      vc->SetFilesToProcess(lines);
      vc->CompressFiles(false, 0);
    }, nothing, [&] { RawZlib(files, work + "\\raw.z", in, out, packed); });
    std::printf("zlib %.6f %lld %lld\n", zlib, in, out);
    vcl::TFileStream* a = vcl::TFileStream::Create(archiveName, vcl::fmOpenRead | vcl::fmShareDenyNone);
    std::printf("compress %.6f %lld\n", compress, static_cast<long long>(a->Size()));
    vcl::Free(a);

    // The archive into a folder, as unzip does: the entries of each corpus folder go to
    // their own folder with one call. Every run of either starts from an empty folder,
    // with what the previous run wrote already on the disk (sync), so that its writeback
    // does not fall into the next run.
    std::vector<std::pair<std::string, std::vector<std::string>>> folders;  // relative folder, its files
    for (const std::string& f : files) {
      const std::string folder = vcl::ExtractFilePath(f.substr(corpus.size() + 1));
      if (folders.empty() || folders.back().first != folder) folders.push_back({folder, {}});
      folders.back().second.push_back(f);
    }
    auto extractRuns = [&](const char* label, bool withLarge) {
      std::vector<std::string> command = {"unzip", "-q", "-o", zipFile, "-d", unzipDir};
      if (!withLarge) command.insert(command.end(), {"-x", "large/*"});
      bool unzipped = true;
      const auto [ours, unzip] = BestInTurn(runs, [&] {
        RemoveTree(work + "\\out");
        win::FlushMachineDb();  // the removal's database writes are not the run's
        ::sync();
      }, [&] {
        for (const auto& [folder, names] : folders) {
          if (!withLarge && folder == "large\\") continue;
          lines->Clear();
          for (const std::string& f : names) lines->Add(f);
          vc->SetFilesToProcess(lines);
          vc->ExtractDirectory = work + "\\out\\" + folder;
          vc->ExtractFiles();
        }
        win::WriteNewEntries();  // the rows still waiting are part of the run
      }, [&] {
        std::filesystem::remove_all(unzipDir);
        ::sync();
      }, [&] { unzipped = RunHost(command) && unzipped; });
      if (!unzipped) throw rtl::Exception("unzip failed");
      std::printf("%s %.6f %.6f\n", label, ours, unzip);
    };
    extractRuns("extract-small", false);
    extractRuns("extract", true);
    const auto [inflateAll, inflateSmall] = BestInTurn(runs, nothing, [&] { InflateInMemory(packed, false); },
                                                       nothing, [&] { InflateInMemory(packed, true); });
    std::printf("inflate %.6f %.6f\n", inflateAll, inflateSmall);
    vcl::Free(lines);
    vcl::Free(vc);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "archive_bench: %s: %s\n", e.ClassName(), e.Message().c_str());
    return 1;
  }
  return 0;
}
