// A temporary machine with helpers to lay out source files, read results back and
// build archives with the archive component.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/cmp_TVornCompress.h"
#include "archive/routines_ArchiveFiles.h"
#include "rtl/datetime.h"
#include "support/exceptions_Tamberly.h"
#include "tests/common/temp_machine.h"
#include "vcl/file_stream.h"
#include "vcl/owned.h"
#include "vcl/string_list.h"
#include "vcl/sysutils_files.h"

namespace archive_tests {

using vcl::Owned;

inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

inline std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "";
}

class ArchiveTest : public ::testing::Test {
protected:
  explicit ArchiveTest(std::vector<tests::MachineSetting> settings = {}) : machine_("win98", settings) {
    vc_.reset(archive::TVornCompress::Create(nullptr));
  }

  // Writes a file of the machine (folders made as needed), dated when date is not 0.
  static void Put(const std::string& path, const std::string& bytes, rtl::TDateTime date = 0) {
    vcl::ForceDirectories(vcl::ExtractFileDir(path));
    Owned<vcl::TFileStream> f(vcl::TFileStream::Create(path, vcl::fmCreate));
    f->WriteString(bytes);
    if (date != 0) {
      EXPECT_TRUE(archive::SetFileDate(*f, date));
    }
  }
  static std::string Get(const std::string& path) {
    Owned<vcl::TFileStream> f(vcl::TFileStream::Create(path, vcl::fmOpenRead | vcl::fmShareDenyNone));
    return f->ReadRemaining();
  }
  static rtl::TDateTime DateOf(const std::string& path) {
    Owned<vcl::TFileStream> f(vcl::TFileStream::Create(path, vcl::fmOpenRead | vcl::fmShareDenyNone));
    rtl::TDateTime date = 0;
    EXPECT_TRUE(archive::GetFileDate(*f, date));
    return date;
  }
  // The names in a folder of the machine.
  static std::vector<std::string> List(const std::string& folder) {
    std::vector<std::string> names;
    vcl::TSearchRec rec;
    if (vcl::FindFirst(folder + "\\*", vcl::faAnyFile & ~vcl::faDirectory, rec) == 0) {
      do names.push_back(rec.Name);
      while (vcl::FindNext(rec) == 0);
      vcl::FindClose(rec);
    }
    return names;
  }

  void SetFiles(const std::vector<std::string>& lines) {
    Owned<vcl::TStringList> list(vcl::TStringList::Create());
    for (const std::string& line : lines) list->Add(line);
    vc_->SetFilesToProcess(list.get());
  }
  // Compresses the files into the archive; the component raises what it raises.
  void Compress(const std::string& archiveName, const std::vector<std::string>& files, bool add = false, int id = 0) {
    vc_->SetCompressedFile(archiveName);
    SetFiles(files);
    vc_->CompressFiles(add, id);
  }
  void Extract(const std::string& archiveName, const std::vector<std::string>& entries, const std::string& dir) {
    vc_->SetCompressedFile(archiveName);
    vc_->ExtractDirectory = dir;
    SetFiles(entries);
    vc_->ExtractFiles();
  }

  // The failures an operation meets from inside, by its policy: a cancel ends it
  // quietly with the OnAborted event, EAbort quietly, anything else goes on to the
  // caller with Abort set.
  struct FailureCase {
    const char* name;
    std::function<void()> raise;
    bool propagates, abortAfter, abortedEvent;
  };
  std::vector<FailureCase> FailureCases() {
    return {
        {"cancel", [this] { vc_->Abort = true; }, false, true, true},
        {"EAbort", [] { throw rtl::EAbort("Operation aborted"); }, false, false, false},
        {"other", [] { throw rtl::Exception("boom"); }, true, true, false},
    };
  }

  tests::TempMachine machine_;
  Owned<archive::TVornCompress> vc_;
};

}  // namespace archive_tests
