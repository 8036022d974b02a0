/*
 * Tests the net install location component against local HTTP and FTP servers that are started
 * once for the whole suite. It covers login information, server paths, WININET error names,
 * exception messages, block-wise downloads and their events, cancelling, error pages, directories,
 * size reporting, injected faults and missing libraries. Served holds the files both servers
 * expose, Recorder hooks a location's events and counts them, and NetLocationTest builds locations
 * aimed at the servers and turns what GetFile raises into a string. Faults are set by rebuilding
 * the temporary machine, so each Reconfigure replaces the previous settings.
 */
#include "archive/cmp_TNetInstallLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "archive/routines_ArchiveFiles.h"
#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "vcl/file_stream.h"
#include "vcl/string_list.h"
#include "win/last_error.h"

namespace archive {
namespace {

using tests::HostText;

using namespace tests;

// The component's download block size. The sizes below are built from it so block counts are
// exact: big gives 12 full blocks and one of 1000 bytes.
constexpr size_t kBlock = TCustomNetInstallLocation::kBlockSize;

struct Served {
  std::string big = PatternBytes(12 * kBlock + 1000, 7);
  std::string small = PatternBytes(5000, 8);
  std::string large = PatternBytes(3 << 20, 10);  // far more than the layer buffers at once
  // A binary whose leading bytes include "404". The cases below expect HTTP to report it as not
  // found but FTP to save it.
  std::string has404 = "PK\x03\x04" "404" + PatternBytes(3000, 9);
  // An HTML page whose "Error 404" comes only after padding. The cases below expect HTTP to save
  // it.
  std::string late404 = "<html>" + std::string(40, ' ') + "<p>Error 404</p></html>";
  TemporaryDirectory dir;
  std::unique_ptr<ServerProcess> http, ftp;

  Served() {
    // Both roots get the same files, so one remote name works for HTTP and for anonymous FTP.
    for (const char* root : {"http", "anon"}) {
      std::string r = root;
      dir.Write(r + "/big.bin", big);
      dir.Write(r + "/has404.bin", has404);
      dir.Write(r + "/late404.html", late404);
      dir.Write(r + "/empty.bin", "");
    }
    // Same bytes as big, for the download whose reported size stays 0.
    dir.Write("http/nolength.bin", big);
    dir.Write("anon/large.bin", large);
    dir.Write("http/word/name.1", small);
    dir.Write("http/a/b/small.bin", small);
    // The user root is reached only with the test login; its files folder and files\deeper serve
    // the relative-directory cases.
    dir.Write("user/files/small.bin", small);
    dir.Write("user/files/big.bin", big);
    dir.Write("user/files/deeper/small.bin", small);
    // The FTP server takes the anonymous root first, then the root of the login user.
    http = StartHttpServer(dir.Path() + "/http");
    ftp = StartFtpServer(dir.Path() + "/anon", dir.Path() + "/user");
  }
};

// One OnDataReceived call: the bytes of this block, the running total, and the file size the
// location reported.
struct Block {
  int bytes, total, fileSize;
};

// What a location's events told.
struct Recorder {
  std::vector<Block> blocks;
  int related = 0, before = 0, after = 0, connecting = 0, connected = 0;
  bool aborted = false;
  int abortOnBlock = 0;  // sets NetDownloadAborted on this block when not 0

  // Replaces the location's handlers with lambdas that capture this, so the Recorder must outlive
  // every download of the location.
  void Hook(TCustomNetInstallLocation& loc) {
    loc.OnDataReceived = [this](vcl::TObject*, const AnsiString&, int bytes, int total, int size, const void*) {
      blocks.push_back({bytes, total, size});
    };
    // Calls are counted from 1. With abortOnBlock 3 the cancel test sees three OnDataReceived
    // calls but only two blocks on disk.
    loc.OnRelatedDataReceived = [this](vcl::TObject*, const AnsiString&, int, int, int, const void*) {
      if (++related == abortOnBlock) NetDownloadAborted = true;
    };
    loc.OnBeforeGetFile = [this](vcl::TObject*) { ++before; };
    // Only the aborted flag of the most recent call is kept.
    loc.OnAfterGetFile = [this](vcl::TObject*, bool a) {
      ++after;
      aborted = a;
    };
    loc.OnConnecting = [this](vcl::TObject*) { ++connecting; };
    loc.OnConnected = [this](vcl::TObject*) { ++connected; };
  }
};

// Lets unique_ptr release component objects through vcl::Free.
struct FreeObject {
  void operator()(vcl::TObject* o) const { vcl::Free(o); }
};
using LocationPtr = std::unique_ptr<TCustomNetInstallLocation, FreeObject>;

class NetLocationTest : public testing::Test {
protected:
  // One server pair for the whole suite, started before the first test and deleted after the last.
  static void SetUpTestSuite() { served = new Served(); }
  static void TearDownTestSuite() {
    delete served;
    served = nullptr;
  }
  // NetDownloadAborted is process-wide and Recorder can set it, so it is cleared before the next
  // test downloads anything.
  void TearDown() override { NetDownloadAborted = false; }

  void Reconfigure(const std::vector<MachineSetting>& settings) {
    // The old machine is released before the new one is built, so the two never exist at once.
    machine.reset();
    machine = std::make_unique<TempMachine>("win98", settings);
  }
  static LocationPtr Location(TInternetProtocol protocol, const AnsiString& directory = "",
                              int port = 0) {
    LocationPtr loc(TCustomNetInstallLocation::Create(nullptr));
    loc->SetName("Location1");
    loc->LoginInformation->Protocol = protocol;
    loc->LoginInformation->Directory = directory;
    // Port 0 means the suite's server for the protocol. A nonzero port, such as a closed one, aims
    // the location elsewhere.
    int p = port ? port : (protocol == ipFTP ? served->ftp : served->http)->Port();
    // The port travels inside the host name, as host:port.
    loc->LoginInformation->Hostname = "127.0.0.1:" + std::to_string(p);
    return loc;
  }
  static LocationPtr UserLocation(const AnsiString& directory, const AnsiString& password) {
    LocationPtr loc = Location(ipFTP, directory);
    loc->LoginInformation->Anonymous = false;
    loc->LoginInformation->Username = kServerUser;
    loc->LoginInformation->Password = password;
    return loc;
  }
  // Host path of a file on the temporary machine's C: drive, where GetFile writes.
  std::string Local(const std::string& name = "out.bin") const { return machine->Host("C:\\" + name); }
  // The message of what GetFile raised, after its class name; "" when it succeeded.
  std::string Failure(TCustomNetInstallLocation& loc, const std::string& remote, const std::string& local = "out.bin") {
    try {
      loc.GetFile(remote, "C:\\" + local);
    } catch (const rtl::Exception& e) {
      return std::string(e.ClassName()) + ": " + e.Message();
    }
    return "";
  }

  static Served* served;
  std::unique_ptr<TempMachine> machine = std::make_unique<TempMachine>();
};

Served* NetLocationTest::served = nullptr;

TEST_F(NetLocationTest, LoginInformationDefaultsAssignmentAndFilledIn) {
  std::unique_ptr<TLoginInformation, FreeObject> a(TLoginInformation::Create());
  EXPECT_TRUE(a->Anonymous);
  EXPECT_EQ(a->Protocol, ipHTTP);
  EXPECT_FALSE(a->IsFilledIn());

  std::unique_ptr<TLoginInformation, FreeObject> b(TLoginInformation::Create());
  b->Anonymous = false;
  b->Directory = "d";
  b->Hostname = "h";
  b->Password = "p";
  b->Protocol = ipFTP;
  b->Username = "u";
  a->Assign(b.get());
  EXPECT_TRUE(!a->Anonymous && a->Directory == "d" && a->Hostname == "h" && a->Password == "p" &&
              a->Protocol == ipFTP && a->Username == "u");
  std::unique_ptr<vcl::TStringList, FreeObject> other(vcl::TStringList::Create());
  // Assign accepts only another login information; a string list raises EConvertError.
  EXPECT_THROW(a->Assign(other.get()), rtl::EConvertError);

  // Text of blanks only, such as " \t" or "\r", counts as empty. An anonymous login needs a host.
  // A named login is filled in with a user or a password, even without a host.
  struct Case {
    bool anonymous;
    const char *host, *user, *password;
    bool filledIn;
  } cases[] = {
      {true, " \t", "u", "p", false}, {true, " h ", "", "", true}, {false, "", "u", "", true},
      {false, "", "", "p", true},     {false, " ", " ", "\r", false},
  };
  for (const Case& c : cases) {
    a->Anonymous = c.anonymous;
    a->Hostname = c.host;
    a->Username = c.user;
    a->Password = c.password;
    EXPECT_EQ(a->IsFilledIn(), c.filledIn) << c.anonymous << " '" << c.host << "' '" << c.user << "'";
  }
}

TEST_F(NetLocationTest, ServerPathsAndErrorNames) {
  struct PathCase {
    const char *text, *path;
  } paths[] = {{"", "/"}, {" \t", "/"}, {"pub\\files\\", "pub/files/"}, {"\\abs", "/abs"}, {" a b ", " a b "}};
  for (const PathCase& c : paths) EXPECT_EQ(TCustomNetInstallLocation::ToServerPath(c.text), c.path) << c.text;

  struct NameCase {
    int code;
    const char* name;
  } names[] = {{6, "ERROR_INVALID_HANDLE"},
               {12001, "ERROR_INTERNET_OUT_OF_HANDLES"},
               {12002, "ERROR_INTERNET_TIMEOUT"},
               {12032, "ERROR_INTERNET_FORCE_RETRY"},
               {12033, "Unregistered error code"},
               {12036, "ERROR_INTERNET_HANDLE_EXISTS"},
               {12037, "Unregistered error code"},
               {12041, "ERROR_INTERNET_MIXED_SECURITY"},
               {12111, "ERROR_FTP_DROPPED"},
               {12130, "ERROR_GOPHER_PROTOCOL_ERROR"},
               {12138, "ERROR_GOPHER_UNKNOWN_LOCATOR"},
               {12139, "Unregistered error code"},
               {12150, "ERROR_HTTP_HEADER_NOT_FOUND"},
               {12155, "ERROR_HTTP_HEADER_ALREADY_EXISTS"},
               {12156, "Unregistered error code"},
               {0, "Unregistered error code"}};
  // Codes without a name, including 0 and ones next to named codes such as 12033 and 12156, give
  // the fallback text.
  for (const NameCase& c : names) EXPECT_EQ(WinInetErrorName(c.code), c.name) << c.code;
}

TEST_F(NetLocationTest, NetExceptionsComposeTheirMessage) {
  // The message reads the last error set just before it. With no connecting location, the server
  // part is empty and the response is a fixed text.
  win::SetLastError(12002);
  EXPECT_EQ(ENIL_OpenService("h%s").Message(),
            "Cannot connect to host h%s. Error message ERROR_INTERNET_TIMEOUT. Server . "
            "Response from server No server response");
  LocationPtr loc = Location(ipHTTP);
  loc->LoginInformation->Hostname = "server1";
  // Messages name the host of ConnectingNetLocation, which is why "Server server1" appears in the
  // next message.
  ConnectingNetLocation = loc.get();
  win::SetLastError(0);
  try {
    // Adding nullptr raises IENetList, whose message also carries the last error, now 0.
    GlobalNetLocationList->Add(nullptr);
    ADD_FAILURE() << "a blank location was added";
  } catch (const IENetList& e) {
    EXPECT_EQ(e.Message(),
              "Cannot add a blank location to the global net location list. Error message Unregistered "
              "error code. Server server1. Response from server No server response");
  }
  EXPECT_EQ(ENIL_FailLoadDLLProc("InternetOpen").Message(), "Failed to load the procedure InternetOpen from WININET.DLL");
  EXPECT_EQ(ENIL_WriteDestFile("Loc", "C:\\x").Message(), "Loc could not write to the local dest file C:\\x");
}

TEST_F(NetLocationTest, LocationsJoinAndLeaveTheProcessWideState) {
  // Creating a location enters it in the global list. Freeing it must clear both global pointers
  // that refer to it and take it off the list.
  LocationPtr loc = Location(ipHTTP);
  TCustomNetInstallLocation* raw = loc.get();
  EXPECT_GE(GlobalNetLocationList->IndexOf(raw), 0);
  DefaultNetLocation = raw;
  ConnectingNetLocation = raw;
  loc.reset();
  EXPECT_EQ(DefaultNetLocation, nullptr);
  EXPECT_EQ(ConnectingNetLocation, nullptr);
  EXPECT_EQ(GlobalNetLocationList->IndexOf(raw), -1);
}

// Each protocol downloads big twice through one location. Each round gives 12 full blocks and then
// 1000 bytes; the total climbs to the file size and the reported size never changes.
TEST_F(NetLocationTest, DownloadsGiveTheFileInBlocksWithTheirEvents) {
  for (TInternetProtocol protocol : {ipHTTP, ipFTP}) {
    SCOPED_TRACE(protocol == ipFTP ? "FTP" : "HTTP");
    LocationPtr loc = Location(protocol);
    Recorder r;
    r.Hook(*loc);
    for (int round = 0; round < 2; ++round) {
      r.blocks.clear();
      ASSERT_EQ(Failure(*loc, "big.bin"), "");
      EXPECT_TRUE(HostText(Local()) == served->big);
      ASSERT_EQ(r.blocks.size(), 13u);
      int total = 0;
      for (size_t i = 0; i < r.blocks.size(); ++i) {
        int expected = i < 12 ? static_cast<int>(kBlock) : 1000;
        total += expected;
        EXPECT_EQ(r.blocks[i].bytes, expected) << i;
        EXPECT_EQ(r.blocks[i].total, total) << i;
        EXPECT_EQ(r.blocks[i].fileSize, static_cast<int>(served->big.size()));
      }
    }
    // The related event fires once per block: 13 blocks in each of 2 rounds.
    EXPECT_EQ(r.related, 26);
    EXPECT_EQ(r.before, 2);
    EXPECT_EQ(r.after, 2);
    EXPECT_FALSE(r.aborted);
    EXPECT_EQ(r.connecting, 1);  // the connection is kept
    EXPECT_EQ(r.connected, 1);
    EXPECT_EQ(loc->RemoteName, "big.bin");
    EXPECT_EQ(loc->LocalFileName, "C:\\out.bin");
  }
}

// Setting NetDownloadAborted from the third related event stops the transfer with two blocks
// written. GetFile returns normally, and OnAfterGetFile reports the abort.
TEST_F(NetLocationTest, CancelOnTheThirdBlockKeepsTwoAndRaisesNothing) {
  for (TInternetProtocol protocol : {ipHTTP, ipFTP}) {
    SCOPED_TRACE(protocol == ipFTP ? "FTP" : "HTTP");
    // Cleared inside the loop, since the HTTP round leaves the flag set before the FTP round runs.
    NetDownloadAborted = false;
    LocationPtr loc = Location(protocol);
    Recorder r;
    r.abortOnBlock = 3;
    r.Hook(*loc);
    EXPECT_EQ(Failure(*loc, "big.bin"), "");
    EXPECT_EQ(r.blocks.size(), 3u);
    EXPECT_EQ(std::filesystem::file_size(Local()), 2 * kBlock);
    EXPECT_EQ(r.after, 1);
    EXPECT_TRUE(r.aborted);
  }
}

// Each case first removes the local file, so its existence afterwards shows whether GetFile
// created it.
TEST_F(NetLocationTest, MissingFilesAndErrorPagesAreNeverSaved) {
  struct Case {
    TInternetProtocol protocol;
    const char* remote;
    const char* failure;  // "" when the file is saved
    bool localFileLeft;
  } cases[] = {
      {ipHTTP, "missing.html", "ENIL_FileNotFound: Could not find the file missing.html on the server", false},
      {ipHTTP, "gone", "ENIL_FileNotFound", false},
      {ipHTTP, "forbidden", "ENIL_HTTPOpenFile: Cannot open file forbidden on server", false},
      {ipHTTP, "broken", "ENIL_HTTPOpenFile", false},
      {ipHTTP, "has404.bin", "ENIL_FileNotFound", true},
      {ipFTP, "has404.bin", "", true},
      {ipHTTP, "late404.html", "", true},
      {ipHTTP, "empty.bin", "ENIL_FileNotFound", true},
      {ipFTP, "empty.bin", "ENIL_FileNotFound", true},
      {ipFTP, "missing.bin", "ENIL_FTPOpenFile: Cannot open file missing.bin on server", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    std::filesystem::remove(Local());
    LocationPtr loc = Location(c.protocol);
    Recorder r;
    r.Hook(*loc);
    std::string failure = Failure(*loc, c.remote);
    // Only the prefix is compared, so a case may give just the class name or nothing at all.
    EXPECT_EQ(failure.substr(0, strlen(c.failure)), c.failure);
    EXPECT_EQ(std::filesystem::exists(Local()), c.localFileLeft);
    // OnAfterGetFile fires only for a download that succeeds.
    EXPECT_EQ(r.after, *c.failure ? 0 : 1);
    if (!*c.failure) {
      // The two cases that succeed differ in protocol, so the expected bytes are chosen by
      // protocol.
      EXPECT_EQ(HostText(Local()), c.protocol == ipFTP ? served->has404 : served->late404);
    }
  }
  // The status line is the server's response in the message.
  LocationPtr loc = Location(ipHTTP);
  // Over HTTP the status line of the failing response is quoted, 500 for broken and 404 for
  // missing.html.
  EXPECT_NE(Failure(*loc, "broken").find(". Response from server HTTP/1.1 500"), std::string::npos);
  EXPECT_NE(Failure(*loc, "missing.html").find(". Response from server HTTP/1.1 404"), std::string::npos);
  loc = Location(ipFTP);
  // Over FTP the server's numeric reply is quoted instead, after the extended-error name and the
  // host:port.
  EXPECT_NE(Failure(*loc, "missing.bin").find(
                "Error message ERROR_INTERNET_EXTENDED_ERROR. Server 127.0.0.1:" +
                std::to_string(served->ftp->Port()) + ". Response from server 550"),
            std::string::npos);
}

// A named FTP login starts in its home directory, and Directory is taken relative to it. The
// second download on the kept connection must find the same file again.
TEST_F(NetLocationTest, RelativeFtpDirectoriesStayRelativeToTheLoginDirectory) {
  for (const char* directory : {"files", "files\\deeper\\"}) {
    SCOPED_TRACE(directory);
    LocationPtr loc = UserLocation(directory, kServerPassword);
    EXPECT_EQ(Failure(*loc, "small.bin"), "");
    EXPECT_EQ(Failure(*loc, "small.bin", "second.bin"), "");
    EXPECT_TRUE(HostText(Local("second.bin")) == served->small);
  }
  LocationPtr loc = UserLocation("files", kServerPassword);
  EXPECT_EQ(Failure(*loc, "big.bin"), "");
  loc->LoginInformation->Directory = "files\\deeper";  // changes from the login directory again
  EXPECT_EQ(Failure(*loc, "small.bin"), "");
  loc->LoginInformation->Directory = "nowhere";
  // An unknown directory fails with ENIL_FTPSetDir, which names it.
  EXPECT_EQ(Failure(*loc, "small.bin").substr(0, 67),
            "ENIL_FTPSetDir: Cannot set directory on server to nowhere. Error me");
  loc->LoginInformation->Directory = "";
  // With no directory, a path inside the remote name works from the login directory.
  EXPECT_EQ(Failure(*loc, "files/small.bin"), "");
}

// Directory text becomes part of the object path, whether it is a single word, blank, uses
// backslashes, or has leading and trailing ones.
TEST_F(NetLocationTest, HttpDirectoriesFormTheObjectPath) {
  struct Case {
    const char *directory, *remote;
  } cases[] = {{"word", "name.1"}, {" \t", "big.bin"}, {"a\\b", "small.bin"}, {"\\a\\b\\", "small.bin"}};
  for (const Case& c : cases) {
    LocationPtr loc = Location(ipHTTP, c.directory);
    EXPECT_EQ(Failure(*loc, c.remote), "") << c.directory;
  }
}

// An FTP download's size is the one the server reports, not what has arrived so
// far; without WININET's entry point for it there is no size, and no failure.
TEST_F(NetLocationTest, FtpProgressIsMeasuredAgainstTheSizeTheServerReports) {
  for (int fileSize : {static_cast<int>(served->large.size()), 0}) {
    SCOPED_TRACE(fileSize);
    // Only the size-0 round rebuilds the machine, with FtpGetFileSize missing from WININET.
    if (!fileSize) Reconfigure({{"Faults", "MissingExport.WININET.DLL.FtpGetFileSize", "1"}});
    LocationPtr loc = Location(ipFTP);
    Recorder r;
    r.Hook(*loc);
    ASSERT_EQ(Failure(*loc, "large.bin"), "");
    EXPECT_TRUE(HostText(Local()) == served->large);
    // One OnDataReceived call per block.
    ASSERT_EQ(r.blocks.size(), served->large.size() / kBlock);
    for (const Block& b : r.blocks) ASSERT_EQ(b.fileSize, fileSize) << b.total;
  }
}

TEST_F(NetLocationTest, HttpWithoutContentLengthReportsSizeZero) {
  LocationPtr loc = Location(ipHTTP);
  Recorder r;
  r.Hook(*loc);
  // The remote name is "nolength", and the bytes saved are those of big.
  ASSERT_EQ(Failure(*loc, "nolength"), "");
  ASSERT_FALSE(r.blocks.empty());
  for (const Block& b : r.blocks) EXPECT_EQ(b.fileSize, 0);
  EXPECT_TRUE(HostText(Local()) == served->big);
}

// The written size shows how far each transfer got before it failed: a read failure leaves one
// block, a close failure the whole file.
TEST_F(NetLocationTest, AFailedTransferReportsItsFirstError) {
  struct Case {
    std::vector<MachineSetting> faults;
    const char* failure;
    size_t written;
  } cases[] = {
      {{{"Faults", "InternetReadFile", "2"}}, "ENIL_ReadFile: Could not read from file big.bin on the server. "
                                              "Error message ERROR_INTERNET_CONNECTION_ABORTED", kBlock},
      {{{"Faults", "InternetReadFile", "2"}, {"Faults", "InternetCloseHandle", "1"}}, "ENIL_ReadFile", kBlock},
      {{{"Faults", "InternetCloseHandle", "1"}}, "ENIL_FTPCloseFile: Cannot close the file big.bin on the server", 12 * kBlock + 1000},
  };
  for (const Case& c : cases) {
    Reconfigure(c.faults);
    for (TInternetProtocol protocol : {ipHTTP, ipFTP}) {
      SCOPED_TRACE(std::string(c.failure) + (protocol == ipFTP ? " FTP" : " HTTP"));
      LocationPtr loc = Location(protocol);
      Recorder r;
      r.Hook(*loc);
      EXPECT_EQ(Failure(*loc, "big.bin").substr(0, strlen(c.failure)), c.failure);
      // A failed transfer never reaches OnAfterGetFile, and the partial local file stays on disk.
      EXPECT_EQ(r.after, 0);
      EXPECT_EQ(std::filesystem::file_size(Local()), c.written);
    }
  }
}

// A block that does not fit the local disk is the failure reported, though a read
// fails after it.
TEST_F(NetLocationTest, AFullLocalDiskIsReportedBeforeALaterReadFailure) {
  // Drive D is too small for big, and a read fault is set as well. The write failure must be the
  // one raised.
  Reconfigure({{"Drives", "D", "drive_d"}, {"Capacity", "D", "20000"}, {"Faults", "InternetReadFile", "4"}});
  for (TInternetProtocol protocol : {ipHTTP, ipFTP}) {
    LocationPtr loc = Location(protocol);
    std::string failure;
    try {
      loc->GetFile("big.bin", "D:\\out.bin");
    } catch (const rtl::Exception& e) {
      failure = e.ClassName();
    }
    EXPECT_EQ(failure, "ENIL_WriteDestFile") << (protocol == ipFTP ? "FTP" : "HTTP");
  }
}

TEST_F(NetLocationTest, ConnectionFailuresAndRetries) {
  // A port nothing listens on, so connections to it are refused.
  int closedPort = ClosedPort();
  LocationPtr served404 = Location(ipHTTP);
  // Leaves a 404 as the most recent server response before the refused connections.
  std::string missing = Failure(*served404, "missing.bin");
  EXPECT_NE(missing.find("Response from server HTTP/1.1 404"), std::string::npos) << missing;
  LocationPtr http = Location(ipHTTP, "", closedPort);
  EXPECT_EQ(Failure(*http, "big.bin").substr(0, 98),
            "ENIL_HTTPSendRequest: Cannot send request for file big.bin to the server. Error message "
            "ERROR_INTE");
  // The server gave no answer, so the message quotes none (not the earlier 404).
  std::string refused = Failure(*http, "big.bin");
  EXPECT_NE(refused.find("ERROR_INTERNET_CANNOT_CONNECT. Server 127.0.0.1:"), std::string::npos);
  EXPECT_EQ(refused.substr(refused.size() - 21), "Response from server ") << refused;

  // Over FTP the refusal already shows when connecting, as ENIL_OpenService.
  LocationPtr ftp = Location(ipFTP, "", closedPort);
  EXPECT_EQ(Failure(*ftp, "big.bin").substr(0, 33), "ENIL_OpenService: Cannot connect ");

  const char* password = "pw-that-must-not-show";
  LocationPtr wrong = UserLocation("files", password);
  std::string failure = Failure(*wrong, "small.bin");
  EXPECT_NE(failure.find("ERROR_INTERNET_LOGIN_FAILURE"), std::string::npos);
  EXPECT_TRUE(failure.find(password) == std::string::npos);  // never printed either
  wrong->LoginInformation->Password = kServerPassword;      // the next call tries again
  EXPECT_EQ(Failure(*wrong, "small.bin"), "");

  // Every name lookup on this machine fails, even for the numeric address the location uses.
  Reconfigure({{"Faults", "NameResolution", "1"}});
  LocationPtr unresolved = Location(ipFTP);
  EXPECT_NE(Failure(*unresolved, "big.bin").find("ENIL_OpenService: Cannot connect to host 127.0.0.1:"),
            std::string::npos);
  // The second call fails the same way, so the failed lookup is tried again rather than
  // remembered.
  EXPECT_NE(Failure(*unresolved, "big.bin").find("ERROR_INTERNET_NAME_NOT_RESOLVED"), std::string::npos);
}

TEST_F(NetLocationTest, MissingWinInetOrEntryPointsFailTheLoadUntilTheyAreThere) {
  // Without WININET.DLL the location loads nothing and holds no module.
  Reconfigure({{"Faults", "MissingModule.WININET.DLL", "1"}});
  LocationPtr loc = Location(ipHTTP);
  EXPECT_EQ(Failure(*loc, "big.bin"),
            "ENIL_FailLoadWININET: Failed to load the Wininet.dll. If this is a hybrid installation, you might "
            "want to include the WININET.DLL file in the PresetupFiles property of the TInstall component");
  EXPECT_FALSE(loc->WinInetLoaded);
  EXPECT_FALSE(loc->HoldsWinInet());

  // The first missing entry point in load order is named, without its final "A".
  struct Case {
    std::vector<MachineSetting> missing;
    const char* failure;
  } cases[] = {
      {{{"Faults", "MissingExport.WININET.DLL.InternetGetLastResponseInfoA", "1"}}, "InternetGetLastResponseInfo"},
      {{{"Faults", "MissingExport.WININET.DLL.HttpQueryInfoA", "1"},
        {"Faults", "MissingExport.WININET.DLL.InternetOpenA", "1"}}, "InternetOpen"},
      {{{"Faults", "MissingExport.WININET.DLL.InternetCloseHandle", "1"}}, "InternetCloseHandle"},
  };
  // The same location is reused across rebuilt machines. While an entry point is missing it holds
  // the module but is not loaded, and each GetFile tries again.
  for (const Case& c : cases) {
    Reconfigure(c.missing);
    EXPECT_EQ(Failure(*loc, "big.bin"),
              std::string("ENIL_FailLoadDLLProc: Failed to load the procedure ") + c.failure + " from WININET.DLL");
    EXPECT_FALSE(loc->WinInetLoaded);
    EXPECT_TRUE(loc->HoldsWinInet());
  }
  // Without libcurl WININET opens no session, and the message says why.
  Reconfigure({{"Faults", "MissingLibrary.libcurl.so.4", "1"}});
  // The message carries the failing shared library's own text as the server response.
  EXPECT_EQ(Failure(*loc, "big.bin"),
            "ENIL_OpenSession: Cannot open internet connection. Error message ERROR_INTERNET_INTERNAL_ERROR. Server "
            "127.0.0.1:" + std::to_string(served->http->Port()) + ". Response from server The internet client "
            "library libcurl.so.4 cannot be loaded: libcurl.so.4: missing (fault switch)");
  // The next connection tries again.
  Reconfigure({});
  // With all faults gone, the same location loads WININET and downloads big completely.
  EXPECT_EQ(Failure(*loc, "big.bin"), "");
  EXPECT_TRUE(loc->WinInetLoaded);
  EXPECT_TRUE(HostText(Local()) == served->big);
}

TEST_F(NetLocationTest, ALocalFileThatCannotBeCreatedRaisesTheFileError) {
  LocationPtr loc = Location(ipHTTP);
  // The local folder does not exist, so the file stream's EFCreateError comes through rather than
  // an ENIL exception.
  EXPECT_EQ(Failure(*loc, "big.bin", "missing\\out.bin").substr(0, 36), "EFCreateError: Cannot create file C:");
}

}  // namespace
}  // namespace archive
