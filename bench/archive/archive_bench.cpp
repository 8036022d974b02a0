// Compresses a corpus into an archive and extracts it again with the archive
// component, each the best of a few runs. Compression runs alternate with raw zlib's
// at the same level on the same bytes; extraction runs with unzip's on a zip file of
// the same corpus and with raw zlib's streams inflated in memory and into files, so
// that the steps compared meet the same state of the machine. Prints, in the form the
// run script reads:
//   zlib <seconds> <input bytes> <output bytes>
//   compress <seconds> <archive bytes>
//   extract <seconds> <unzip's> <inflate in memory's> <inflate into files'>
//   extract-small <the same>  (only the files outside the folder "large")
// Inflating in memory is the limit of extraction, which adds the reads, the writes and
// the files; inflating into files with plain host calls adds the writes and the files
// as a bare program pays the file system for them, unzip's way: each file created
// under its name, written, dated and closed.
// Usage: archive_bench CORPUS_DIR LIST_FILE WORK_DIR RUNS ZIP_FILE UNZIP_DIR INFLATE_DIR
// (CORPUS_DIR and WORK_DIR as Windows paths, the others host paths; LIST_FILE names one
// corpus file a line, relative to CORPUS_DIR)
#include <zlib.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A step timed: an untimed preparation, then the timed run.
struct Step {
  std::function<void()> prepare, run;
};

// The best time of each step over a number of rounds, the steps in turn in every round,
// so that all meet the same state of the machine: a virtual machine's CPUs change speed
// each on its own, by up to a third.
std::vector<double> BestInTurn(int rounds, const std::vector<Step>& steps) {
  std::vector<double> best(steps.size(), 1e9);
  for (int i = 0; i < rounds; ++i)
    for (size_t s = 0; s < steps.size(); ++s) best[s] = std::min(best[s], Seconds(steps[s].prepare, steps[s].run));
  return best;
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

// One corpus file deflated by raw zlib: its stream, its size and its name relative to
// the corpus (a host path).
struct PackedFile {
  std::vector<uint8_t> stream;
  size_t size = 0;
  bool small = false;
  std::string name;
};

// Each file read through the machine's file layer, deflated at level 9 as one zlib
// stream, and written behind the others into one output file. One deflate state
// serves every file (reset between them), as the archive component keeps its own.
// The streams are kept in `kept` for the in-memory inflate.
void RawZlib(const std::vector<std::string>& files, size_t corpusLength, const std::string& out, long long& in,
             long long& outBytes, std::vector<PackedFile>& kept) {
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
    std::string relative = name.substr(corpusLength + 1);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    kept.push_back({std::vector<uint8_t>(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(len)),
                    source.size(), name.find("\\large\\") == std::string::npos, relative});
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

// Inflates the kept streams (the small ones only, or all) into files below a host
// folder, as a bare program would: one inflate state reset between them, each file
// created, written from a buffer as large as the extraction's, dated and closed.
void InflateIntoFiles(const std::vector<PackedFile>& packed, bool smallOnly, const std::string& folder) {
  std::vector<uint8_t> out(256 * 1024);
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw rtl::Exception("zlib failed");
  std::string madeFolder;
  const timespec dates[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
  for (const PackedFile& f : packed) {
    if (smallOnly && !f.small) continue;
    const std::string path = folder + "/" + f.name;
    const std::string parent = path.substr(0, path.rfind('/'));
    if (parent != madeFolder) {
      std::filesystem::create_directories(parent);
      madeFolder = parent;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw rtl::Exception("cannot create " + path);
    zs.next_in = const_cast<uint8_t*>(f.stream.data());
    zs.avail_in = static_cast<uInt>(f.stream.size());
    int result = Z_OK;
    while (result == Z_OK) {
      zs.next_out = out.data();
      zs.avail_out = static_cast<uInt>(out.size());
      result = inflate(&zs, Z_NO_FLUSH);
      const ssize_t count = static_cast<ssize_t>(out.size() - zs.avail_out);
      if ((result != Z_OK && result != Z_STREAM_END) || ::write(fd, out.data(), static_cast<size_t>(count)) != count)
        throw rtl::Exception("cannot inflate into " + path);
    }
    if (zs.total_out != f.size || inflateReset(&zs) != Z_OK || ::futimens(fd, dates) != 0 || ::close(fd) != 0)
      throw rtl::Exception("cannot inflate into " + path);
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
  if (argc != 8) {
    std::fprintf(stderr, "usage: archive_bench CORPUS_DIR LIST_FILE WORK_DIR RUNS ZIP_FILE UNZIP_DIR INFLATE_DIR\n");
    return 2;
  }
  const std::string corpus = argv[1], work = argv[3], zipFile = argv[5], unzipDir = argv[6], inflateDir = argv[7];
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
    const std::vector<double> compression = BestInTurn(runs, {{nothing, [&] {
      lines->Clear();
      for (const std::string& f : files) lines->Add(f);
      vc->SetCompressedFile(archiveName);
      vc->SetFilesToProcess(lines);
      vc->CompressFiles(false, 0);
    }}, {nothing, [&] { RawZlib(files, corpus.size(), work + "\\raw.z", in, out, packed); }}});
    const double compress = compression[0], zlib = compression[1];
    std::printf("zlib %.6f %lld %lld\n", zlib, in, out);
    vcl::TFileStream* a = vcl::TFileStream::Create(archiveName, vcl::fmOpenRead | vcl::fmShareDenyNone);
    std::printf("compress %.6f %lld\n", compress, static_cast<long long>(a->Size()));
    vcl::Free(a);

    // The archive into a folder, as unzip does: the entries of each corpus folder go to
    // their own folder with one call. Every run that writes files starts from an empty
    // folder, with what the previous run wrote already on the disk (sync), so that its
    // writeback does not fall into the next run.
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
      const auto empty = [](const std::string& folder) {
        return [folder] {
          std::filesystem::remove_all(folder);
          ::sync();
        };
      };
      const std::vector<double> best = BestInTurn(runs, {{[&] {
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
      }}, {empty(unzipDir), [&] { unzipped = RunHost(command) && unzipped; }},
          {nothing, [&] { InflateInMemory(packed, !withLarge); }},
          {empty(inflateDir), [&] { InflateIntoFiles(packed, !withLarge, inflateDir); }}});
      if (!unzipped) throw rtl::Exception("unzip failed");
      std::printf("%s %.6f %.6f %.6f %.6f\n", label, best[0], best[1], best[2], best[3]);
    };
    extractRuns("extract-small", false);
    extractRuns("extract", true);
    vcl::Free(lines);
    vcl::Free(vc);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "archive_bench: %s: %s\n", e.ClassName(), e.Message().c_str());
    return 1;
  }
  return 0;
}
