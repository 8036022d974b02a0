/*
 * Tests the internet client functions against HTTP and FTP servers that are started once for the
 * suite and serve files of known bytes. Each test opens a session in SetUp on its own temporary
 * machine. Reconfigure swaps that machine to bring in profile settings such as proxies, timeouts
 * and fault switches. Get opens and sends a request, ReadAll reads to the end, and Query and
 * LastResponse fetch header and server text. With these the tests check block-exact reads, header
 * queries, credentials, connection reuse, error numbers, the last response text, handle checks and
 * fault switches; handles a test leaves open close with the session in TearDown.
 */
#include "inet/wininet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "tests/common/trickling_server.h"
#include "tests/common/wait_for.h"
#include "win/last_error.h"

namespace inet {
namespace {

using namespace tests;
using win::GetLastError;
using win::SetLastError;

// Read size used by ReadAll and ExpectWholeBlocks; every block-count check below is in units of
// it.
constexpr DWORD kBlock = 8192;
// Headers sent with every Get, ending in the blank line; Get passes their exact length.
const char* const kAcceptAll = "Accept: */*\r\n\r\n";

struct Served {
  // 5 MiB is exactly 640 blocks of 8192. The extra 100 bytes make a 641st short read, followed by
  // the zero read.
  std::string big = PatternBytes(5 * 1024 * 1024 + 100, 1);
  std::string small = PatternBytes(20000, 2);
  std::string unsized = PatternBytes(30000, 3);
  // No read size in the any-size test except 1 divides this, so each pattern ends on a short read.
  std::string odd = PatternBytes(200003, 4);
  TemporaryDirectory dir;
  std::unique_ptr<ServerProcess> http, ftp;

  // Files are written before the servers start. odd.bin and big.bin exist under both http/ and
  // anon/, so HTTP and anonymous FTP serve the same bytes, while user/ is the tree a named login
  // sees.
  Served() {
    dir.Write("http/big.bin", big);
    dir.Write("http/small.bin", small);
    dir.Write("http/nolength.bin", unsized);
    dir.Write("http/odd.bin", odd);
    dir.Write("anon/odd.bin", odd);
    dir.Write("http/private/secret.txt", "secret");
    dir.Write("anon/big.bin", big);
    dir.Write("anon/empty.bin", "");
    dir.Write("user/files/small.bin", small);
    dir.Write("user/files/deeper/x.txt", "x");
    http = StartHttpServer(dir.Path() + "/http");
    ftp = StartFtpServer(dir.Path() + "/anon", dir.Path() + "/user");
  }
};

class WinInetTest : public testing::Test {
protected:
  // Built once per suite and shared by every test, so the servers and files are the same for all
  // of them.
  static void SetUpTestSuite() { served = new Served(); }
  static void TearDownTestSuite() {
    delete served;
    served = nullptr;
  }
  void SetUp() override {
    // Preconfigured access takes its proxy from the machine's profile; the proxy test shows that
    // the environment is ignored.
    session = InternetOpenA("tests", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(session, nullptr);
  }
  // Closing the session also closes any connection or request a test left open under it.
  void TearDown() override { InternetCloseHandle(session); }
  // A machine with these settings in place of the test's.
  void Reconfigure(const std::vector<MachineSetting>& settings) {
    // The old machine is gone before the new one is built, so the two never exist together.
    machine.reset();
    machine = std::make_unique<TempMachine>("win98", settings);
  }

  static std::string Host(int port) { return "127.0.0.1:" + std::to_string(port); }
  // Empty user and password strings; the headers test shows they send no Authorization header.
  HINTERNET Http(const char* user = "", const char* password = "") {
    return InternetConnectA(session, Host(served->http->Port()).c_str(), 0, user, password,
                            INTERNET_SERVICE_HTTP, 0, 0);
  }
  // Null credentials log in to the anonymous tree (anon/); kServerUser and kServerPassword log in
  // to user/.
  HINTERNET Ftp(const char* user = nullptr, const char* password = nullptr) {
    return InternetConnectA(session, Host(served->ftp->Port()).c_str(), 0, user, password,
                            INTERNET_SERVICE_FTP, 0, 0);
  }
  // Returns null if the open or the send fails. On a failed send the error is read first and put
  // back after the close, since the close may set its own.
  static HINTERNET Get(HINTERNET connection, const char* path, DWORD flags = 0) {
    HINTERNET r = HttpOpenRequestA(connection, "GET", path, nullptr, nullptr, nullptr, flags, 0);
    if (r && !HttpSendRequestA(r, kAcceptAll, static_cast<DWORD>(strlen(kAcceptAll)), nullptr, 0)) {
      DWORD error = GetLastError();
      InternetCloseHandle(r);
      SetLastError(error);
      return nullptr;
    }
    return r;
  }
  // Reads to the end in blocks of the given size, noting each read's count.
  static std::string ReadAll(HINTERNET file, std::vector<DWORD>* counts = nullptr) {
    std::string data;
    char buf[kBlock];
    DWORD n = 0;
    // The final zero-count read, which marks the end, is recorded too, so counts ends in 0.
    do {
      EXPECT_TRUE(InternetReadFile(file, buf, kBlock, &n)) << GetLastError();
      data.append(buf, n);
      if (counts) counts->push_back(n);
    } while (n > 0);
    return data;
  }
  // On failure the text is "error" plus the error number, so a mismatch shows why it failed.
  static std::string Query(HINTERNET request, DWORD level) {
    char buf[64];
    DWORD len = sizeof buf;
    if (!HttpQueryInfoA(request, level, buf, &len, nullptr)) return "error " + std::to_string(GetLastError());
    return std::string(buf, len);
  }
  static std::string LastResponse() {
    // Room for 3000 bytes; the call fails if the text needs more, as the last test shows.
    char buf[3000];
    DWORD len = sizeof buf, error = 0;
    EXPECT_TRUE(InternetGetLastResponseInfoA(&error, buf, &len));
    return std::string(buf, len);
  }
  // Worked for small.bin: (20000 + 8191) / 8192 = 3 data reads plus the zero read, giving 4 counts
  // expected as 8192, 8192, 3616, 0. A total that is a whole number of blocks ends on a full
  // block.
  static void ExpectWholeBlocks(const std::vector<DWORD>& counts, size_t total) {
    ASSERT_EQ(counts.size(), (total + kBlock - 1) / kBlock + 1);
    for (size_t i = 0; i + 2 < counts.size(); ++i) EXPECT_EQ(counts[i], kBlock) << i;
    EXPECT_EQ(counts[counts.size() - 2], total % kBlock ? total % kBlock : kBlock);
    EXPECT_EQ(counts.back(), 0u);
  }

  static Served* served;
  // Each test starts on a default machine, made before SetUp opens the session.
  std::unique_ptr<TempMachine> machine = std::make_unique<TempMachine>();
  HINTERNET session = nullptr;
};

Served* WinInetTest::served = nullptr;

TEST_F(WinInetTest, HttpGetReadsExactBlocksOfTheFile) {
  HINTERNET c = Http();
  // Reload, existing-connection and no-cache-write flags; the reads must still come in whole
  // blocks.
  HINTERNET r = Get(c, "/big.bin", INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT |
                                        INTERNET_FLAG_NO_CACHE_WRITE);
  ASSERT_NE(r, nullptr) << GetLastError();
  EXPECT_EQ(Query(r, HTTP_QUERY_STATUS_CODE), "200");
  EXPECT_EQ(Query(r, HTTP_QUERY_CONTENT_LENGTH), std::to_string(served->big.size()));
  // Data is waiting once the request is sent, and none is left after the end.
  DWORD available = 0;
  ASSERT_TRUE(InternetQueryDataAvailable(r, &available, 0, 0));
  EXPECT_GT(available, 0u);
  std::vector<DWORD> counts;
  EXPECT_TRUE(ReadAll(r, &counts) == served->big);
  ExpectWholeBlocks(counts, served->big.size());
  ASSERT_TRUE(InternetQueryDataAvailable(r, &available, 0, 0));
  EXPECT_EQ(available, 0u);
  EXPECT_TRUE(InternetCloseHandle(r));
}

TEST_F(WinInetTest, ReadsOfAnySizeGiveTheFileInOrderAndFillTheirBuffer) {
  const size_t size = served->odd.size();
  // Sizes in turn within one download: smaller and larger than libcurl's blocks,
  // so that a read both takes what an earlier one left and waits for more.
  const std::vector<std::vector<DWORD>> patterns = {
      {1}, {7}, {4095}, {65537}, {static_cast<DWORD>(size + 1)}, {1 << 20}, {1, 65537, 7, 4095, 8192}};
  // The same patterns run over HTTP and anonymous FTP, each on one connection for all its
  // patterns.
  for (bool ftp : {false, true}) {
    HINTERNET c = ftp ? Ftp() : Http();
    for (const std::vector<DWORD>& sizes : patterns) {
      HINTERNET file = ftp ? FtpOpenFileA(c, "odd.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0)
                           : Get(c, "/odd.bin");
      ASSERT_NE(file, nullptr) << GetLastError();
      // Sized to the largest read in the pattern.
      std::vector<char> buf(*std::max_element(sizes.begin(), sizes.end()));
      std::string data;
      for (size_t i = 0;; ++i) {
        // Cycles through the sizes, so the mixed pattern keeps changing size across the file.
        DWORD want = sizes[i % sizes.size()], n = 0;
        ASSERT_TRUE(InternetReadFile(file, buf.data(), want, &n)) << GetLastError();
        // Every read fills its buffer until the file ends.
        ASSERT_EQ(n, std::min<size_t>(want, size - data.size())) << ftp << " " << sizes[0] << " " << i;
        // A zero read comes only once the data gathered equals the file's size, by the check
        // above.
        if (n == 0) break;
        data.append(buf.data(), n);
      }
      EXPECT_TRUE(data == served->odd) << ftp << " " << sizes[0];
      EXPECT_TRUE(InternetCloseHandle(file));
    }
  }
}

TEST_F(WinInetTest, AFileThatGrowsWhileServedKeepsTheConnectionSound) {
  // The server is still sending when the file grows; it must stop at the length
  // it announced, or the next response on the kept connection starts with the rest.
  std::string first = PatternBytes(32 << 20, 5);
  // 32 << 20 is 32 MiB, so the server is still sending when five bytes are appended after the
  // first read.
  std::string path = served->dir.Write("http/growing.bin", first);
  HINTERNET c = Http();
  HINTERNET r = Get(c, "/growing.bin");
  ASSERT_NE(r, nullptr) << GetLastError();
  char buf[kBlock];
  DWORD n = 0;
  ASSERT_TRUE(InternetReadFile(r, buf, kBlock, &n));
  std::ofstream(path, std::ios::binary | std::ios::app) << "grown";
  std::string data(buf, n);
  data += ReadAll(r);
  // Only the announced bytes arrive; the appended text is not part of this response.
  EXPECT_TRUE(data == first) << data.size();
  InternetCloseHandle(r);
  // The next request on the same connection reads its own file whole, with no leftover bytes in
  // front.
  r = Get(c, "/small.bin");
  ASSERT_NE(r, nullptr) << GetLastError() << " " << LastResponse();
  EXPECT_TRUE(ReadAll(r) == served->small);
}

TEST_F(WinInetTest, AFailureWithoutItsOwnNumberNamesLibcurlsCause) {
  // The server's answer to /nothttp is one libcurl refuses, and no internet error number fits it,
  // so the generic internal error is set.
  EXPECT_EQ(Get(Http(), "/nothttp"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INTERNAL_ERROR);
  // The response text starts with libcurl's code and carries its message, which here names
  // HTTP/0.9.
  EXPECT_EQ(LastResponse().rfind("libcurl error 1: ", 0), 0u) << LastResponse();
  EXPECT_NE(LastResponse().find("HTTP/0.9"), std::string::npos) << LastResponse();
}

TEST_F(WinInetTest, HttpRequestsOfOneConnectHandleShareItsConnection) {
  // /peer answers with the client's port, which tells which connection carried the request.
  auto peer = [](HINTERNET c) {
    HINTERNET r = Get(c, "/peer");
    std::string port = r ? ReadAll(r) : "failed";
    InternetCloseHandle(r);
    return port;
  };
  HINTERNET first = Http();
  std::string port = peer(first);
  // A second request on the same connect handle uses the same port; a new connect handle gets a
  // new connection.
  EXPECT_EQ(peer(first), port);
  EXPECT_NE(peer(Http()), port);
}

TEST_F(WinInetTest, HttpStatusIsReportedNotTreatedAsFailure) {
  struct Case {
    const char* path;
    const char* status;
  } cases[] = {{"/missing.html", "404"}, {"/gone", "410"},           {"/forbidden", "403"},
               {"/broken", "500"},       {"/private/secret.txt", "401"}, {"/redirect/small.bin", "200"}};
  HINTERNET c = Http();
  // Every status, error or not, still gives a request handle. 401 is the private file asked for
  // without credentials, and the redirect is followed to small.bin's 200.
  for (const Case& k : cases) {
    HINTERNET r = Get(c, k.path);
    ASSERT_NE(r, nullptr) << k.path << " " << GetLastError();
    EXPECT_EQ(Query(r, HTTP_QUERY_STATUS_CODE), k.status) << k.path;
    // The first 12 characters are the version and code, such as "HTTP/1.1 404"; after the redirect
    // they are the final answer's.
    EXPECT_EQ(LastResponse().substr(0, 12), std::string("HTTP/1.1 ") + k.status) << k.path;
    std::string body = ReadAll(r);
    if (std::string(k.status) == "200") {
      EXPECT_TRUE(body == served->small);
    }
    InternetCloseHandle(r);
  }
}

TEST_F(WinInetTest, HttpWithoutContentLengthReadsToTheEnd) {
  HINTERNET r = Get(Http(), "/nolength");
  ASSERT_NE(r, nullptr);
  char buf[33];
  DWORD len = sizeof buf;
  // Without a Content-Length header the query fails with header-not-found, and the body is read
  // until the server ends it.
  EXPECT_FALSE(HttpQueryInfoA(r, HTTP_QUERY_CONTENT_LENGTH, buf, &len, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
  std::vector<DWORD> counts;
  EXPECT_TRUE(ReadAll(r, &counts) == served->unsized);
  ExpectWholeBlocks(counts, served->unsized.size());
}

TEST_F(WinInetTest, HttpQueryInfoBuffersNumbersAndIndexes) {
  HINTERNET r = Get(Http(), "/small.bin");
  ASSERT_NE(r, nullptr);
  char buf[4];
  // Three bytes is too small, and the failure reports the size needed in len.
  DWORD len = 3;
  EXPECT_FALSE(HttpQueryInfoA(r, HTTP_QUERY_CONTENT_LENGTH, buf, &len, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(len, 6u);  // "20000" and its terminator

  DWORD status = 0;
  len = sizeof status;
  // With the number flag the status comes back as a DWORD, not as text.
  ASSERT_TRUE(HttpQueryInfoA(r, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len, nullptr));
  EXPECT_EQ(status, 200u);

  char text[33];
  DWORD index = 0;
  len = sizeof text;
  // Passing an index reads the first Content-Length and moves the index to 1. The same call again
  // asks for a second one, which is not there.
  ASSERT_TRUE(HttpQueryInfoA(r, HTTP_QUERY_CONTENT_LENGTH, text, &len, &index));
  EXPECT_EQ(index, 1u);
  len = sizeof text;
  EXPECT_FALSE(HttpQueryInfoA(r, HTTP_QUERY_CONTENT_LENGTH, text, &len, &index));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
}

TEST_F(WinInetTest, HttpSendsItsHeadersAndCredentials) {
  // /headers answers with the request's own headers. User-Agent is the agent name given to
  // InternetOpenA, and no-cache comes with the RELOAD flag used here.
  HINTERNET r = Get(Http(), "/headers", INTERNET_FLAG_RELOAD);
  ASSERT_NE(r, nullptr);
  std::string headers = ReadAll(r);
  EXPECT_NE(headers.find("Accept: */*"), std::string::npos) << headers;
  EXPECT_NE(headers.find("User-Agent: tests"), std::string::npos) << headers;
  EXPECT_NE(headers.find("Cache-Control: no-cache"), std::string::npos) << headers;
  EXPECT_EQ(headers.find("Authorization"), std::string::npos) << headers;

  // With the server's credentials the private file is served; a wrong password gets 401 back as a
  // status, not as a failed call.
  r = Get(Http(kServerUser, kServerPassword), "/private/secret.txt");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Query(r, HTTP_QUERY_STATUS_CODE), "200");
  EXPECT_EQ(ReadAll(r), "secret");
  r = Get(Http(kServerUser, "wrong"), "/private/secret.txt");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Query(r, HTTP_QUERY_STATUS_CODE), "401");
}

TEST_F(WinInetTest, ProxyComesFromTheMachineNeverFromTheEnvironment) {
  std::string closed = "http://" + Host(ClosedPort());
  // Every environment proxy points at a closed port, so any request that used one would fail.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "ftp_proxy", "all_proxy", "ALL_PROXY"})
    setenv(name, closed.c_str(), 1);
  HINTERNET r = Get(Http(), "/small.bin");
  // Both are opened while the variables are still set.
  HINTERNET f = FtpOpenFileA(Ftp(), "big.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0);
  for (const char* name : {"http_proxy", "HTTP_PROXY", "ftp_proxy", "all_proxy", "ALL_PROXY"})
    unsetenv(name);
  EXPECT_NE(r, nullptr) << GetLastError();
  EXPECT_NE(f, nullptr) << GetLastError();

  // The test server answers a proxy request for any host with its own file.
  Reconfigure({{"Internet", "Proxy", "ftp=" + Host(ClosedPort()) + " http=" + Host(served->http->Port())}});
  // A new session, opened after the profile changed, picks up the per-scheme proxy: HTTP goes to
  // the test server and FTP to a closed port.
  HINTERNET proxied = InternetOpenA("tests", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  // The name is handed to the proxy, which answers with its own file.
  HINTERNET c = InternetConnectA(proxied, "files.example:8080", 0, "", "", INTERNET_SERVICE_HTTP, 0, 0);
  r = Get(c, "/small.bin");
  ASSERT_NE(r, nullptr) << GetLastError();
  EXPECT_TRUE(ReadAll(r) == served->small);
  InternetCloseHandle(proxied);

  // A proxy at a closed port with a bypass list; 127.0.0.* matches the server's address, so the
  // request goes direct and succeeds.
  Reconfigure({{"Internet", "Proxy", Host(ClosedPort())}, {"Internet", "ProxyBypass", "localhost;127.0.0.*"}});
  HINTERNET bypassing = InternetOpenA("tests", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  c = InternetConnectA(bypassing, Host(served->http->Port()).c_str(), 0, "", "", INTERNET_SERVICE_HTTP, 0, 0);
  EXPECT_NE(Get(c, "/small.bin"), nullptr) << GetLastError();
  InternetCloseHandle(bypassing);
}

TEST_F(WinInetTest, UnreachableServersGiveTheirErrorNumbers) {
  // A port that takes connections but never answers.
  SilentPort silent;
  // The fixture's session was opened before this change, yet the test expects the timeout, and
  // later the fault switch, to apply to it.
  Reconfigure({{"Internet", "ReceiveTimeout", "300"}});
  auto httpSend = [&](int port) {
    HINTERNET c = InternetConnectA(session, Host(port).c_str(), 0, "", "", INTERNET_SERVICE_HTTP, 0, 0);
    return Get(c, "/x") ? 0 : GetLastError();
  };
  auto ftpConnect = [&](int port) {
    return InternetConnectA(session, Host(port).c_str(), 0, nullptr, nullptr, INTERNET_SERVICE_FTP, 0, 0)
               ? 0
               : GetLastError();
  };
  // A closed port is refused, for HTTP at the send and for FTP already at the connect.
  EXPECT_EQ(httpSend(ClosedPort()), ERROR_INTERNET_CANNOT_CONNECT);
  EXPECT_EQ(ftpConnect(ClosedPort()), ERROR_INTERNET_CANNOT_CONNECT);
  // A silent port times out instead, for both services.
  EXPECT_EQ(httpSend(silent.Port()), ERROR_INTERNET_TIMEOUT);
  EXPECT_EQ(ftpConnect(silent.Port()), ERROR_INTERNET_TIMEOUT);
  // With name resolution faulted, even a numeric address of a running server reports
  // NAME_NOT_RESOLVED.
  Reconfigure({{"Faults", "NameResolution", "1"}});
  EXPECT_EQ(httpSend(served->http->Port()), ERROR_INTERNET_NAME_NOT_RESOLVED);
  EXPECT_EQ(ftpConnect(served->ftp->Port()), ERROR_INTERNET_NAME_NOT_RESOLVED);
}

// A server that sends a byte at a time: a read hands out what has come after a short
// wait rather than waiting for its whole buffer, and a transfer slower than the
// profile's floor times out while one above it is read whole.
TEST_F(WinInetTest, ASlowServerGivesShortReadsAndTooSlowATransferTimesOut) {
  TemporaryDirectory dir;
  const size_t size = 400;
  dir.Write("slow.bin", PatternBytes(size));
  TricklingServer trickling(dir.Path(), ".bin", std::chrono::milliseconds(10), size);
  auto slow = [&] {
    HINTERNET c = InternetConnectA(session, Host(trickling.Port()).c_str(), 0, "", "", INTERNET_SERVICE_HTTP, 0, 0);
    return Get(c, "/slow.bin");
  };
  HINTERNET r = slow();
  ASSERT_NE(r, nullptr) << GetLastError();
  char buf[kBlock];
  DWORD n = 0;
  // One block-sized read returns a short count of what has arrived so far, and those bytes are the
  // start of the file.
  ASSERT_TRUE(InternetReadFile(r, buf, kBlock, &n)) << GetLastError();
  EXPECT_GT(n, 0u);
  EXPECT_LT(n, size) << "the read waited for the whole file";
  EXPECT_EQ(std::string(buf, n), PatternBytes(size).substr(0, n));
  InternetCloseHandle(r);

  // A rate floor of 1000 that the trickling server stays below, checked over a window of 300.
  Reconfigure({{"Internet", "RateFloor", "1000"}, {"Internet", "RateWindow", "300"}});
  r = slow();
  ASSERT_NE(r, nullptr) << GetLastError();
  size_t total = 0;
  while (InternetReadFile(r, buf, kBlock, &n) && n > 0) total += n;
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
  EXPECT_LT(total, size);
  InternetCloseHandle(r);
  // The server must see the client drop the connection rather than be left sending.
  EXPECT_TRUE(WaitFor([&] { return trickling.Abandoned(); })) << "the server was left";
  // A normal download afterwards still works, over a new connection on the fixture's session.
  r = Get(Http(), "/small.bin");
  ASSERT_NE(r, nullptr) << GetLastError();
  EXPECT_TRUE(ReadAll(r) == served->small);
}

TEST_F(WinInetTest, HandlesAreCheckedAndCloseTheirChildren) {
  HINTERNET c = Http();
  // Opened but never sent, so reading from it is in the wrong state.
  HINTERNET r = HttpOpenRequestA(c, "GET", "/small.bin", nullptr, nullptr, nullptr, 0, 0);
  char buf[16];
  DWORD n = 0;
  EXPECT_FALSE(InternetReadFile(r, buf, sizeof buf, &n));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  // A connect handle cannot be read, and an HTTP connection cannot open an FTP file.
  EXPECT_FALSE(InternetReadFile(c, buf, sizeof buf, &n));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  EXPECT_EQ(FtpOpenFileA(c, "x", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);

  // A second session whose close takes its connection and its still-receiving request with it;
  // each of them then reports an invalid handle.
  HINTERNET other = InternetOpenA("tests", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET oc = InternetConnectA(other, Host(served->http->Port()).c_str(), 0, "", "",
                                  INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET orq = Get(oc, "/big.bin");  // closed while data is still coming
  ASSERT_NE(orq, nullptr);
  EXPECT_TRUE(InternetCloseHandle(other));
  for (HINTERNET gone : {other, oc, orq}) {
    EXPECT_FALSE(InternetCloseHandle(gone));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

TEST_F(WinInetTest, FtpReadsExactBlocksAndKeepsItsConnection) {
  HINTERNET c = Ftp();
  ASSERT_NE(c, nullptr) << GetLastError() << LastResponse();
  for (int round = 0; round < 2; ++round) {
    // Two rounds on one connection show it is kept after a full transfer; the context value has
    // only its top bit set.
    HINTERNET f = FtpOpenFileA(c, "big.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0x80000000);
    ASSERT_NE(f, nullptr) << GetLastError() << LastResponse();
    DWORD available = 0;
    ASSERT_TRUE(InternetQueryDataAvailable(f, &available, 0, 0));
    EXPECT_GT(available, 0u);
    std::vector<DWORD> counts;
    EXPECT_TRUE(ReadAll(f, &counts) == served->big);
    ExpectWholeBlocks(counts, served->big.size());
    EXPECT_TRUE(InternetCloseHandle(f));
  }
  // An empty file opens and gives a single zero read.
  HINTERNET empty = FtpOpenFileA(c, "empty.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0);
  ASSERT_NE(empty, nullptr) << GetLastError();
  EXPECT_EQ(ReadAll(empty), "");
}

TEST_F(WinInetTest, FtpFileSizeIsTheServersAnswer) {
  HINTERNET f = FtpOpenFileA(Ftp(), "big.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0);
  ASSERT_NE(f, nullptr) << GetLastError();
  // Starts at 7, so the check below sees high written as 0.
  DWORD high = 7;
  EXPECT_EQ(FtpGetFileSize(f, &high), served->big.size());
  EXPECT_EQ(high, 0u);
  EXPECT_TRUE(ReadAll(f) == served->big);
  EXPECT_EQ(FtpGetFileSize(f, nullptr), served->big.size());  // also once it has all arrived
  HINTERNET r = Get(Http(), "/big.bin");
  ASSERT_NE(r, nullptr);
  // An HTTP request handle is the wrong type for an FTP size.
  EXPECT_EQ(FtpGetFileSize(r, &high), INVALID_FILE_SIZE);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
}

TEST_F(WinInetTest, FtpDirectoryChangesFromTheCurrentDirectory) {
  HINTERNET c = Ftp(kServerUser, kServerPassword);
  ASSERT_NE(c, nullptr) << GetLastError();
  // Returns the server's current directory, or "error" if the call fails.
  auto current = [c] {
    char buf[260];
    DWORD len = sizeof buf;
    return FtpGetCurrentDirectoryA(c, buf, &len) ? std::string(buf, len) : "error";
  };
  EXPECT_EQ(current(), "/");
  ASSERT_TRUE(FtpSetCurrentDirectoryA(c, "files")) << GetLastError();
  EXPECT_EQ(current(), "/files");
  EXPECT_FALSE(FtpSetCurrentDirectoryA(c, "files"));  // there is no files/files
  // A refused change is an extended error whose text is the server's 550 reply, and the directory
  // stays where it was.
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
  EXPECT_EQ(LastResponse().substr(0, 3), "550");
  EXPECT_EQ(current(), "/files");

  HINTERNET f = FtpOpenFileA(c, "small.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0);
  ASSERT_NE(f, nullptr) << GetLastError();
  EXPECT_TRUE(ReadAll(f) == served->small);
  InternetCloseHandle(f);

  // A trailing slash is accepted and left out of the reported path.
  ASSERT_TRUE(FtpSetCurrentDirectoryA(c, "deeper/"));
  EXPECT_EQ(current(), "/files/deeper");
  ASSERT_TRUE(FtpSetCurrentDirectoryA(c, "/"));
  EXPECT_EQ(current(), "/");
  // A path relative to the root reaches the nested file without changing directory.
  f = FtpOpenFileA(c, "files/deeper/x.txt", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0);
  ASSERT_NE(f, nullptr) << GetLastError();
  EXPECT_EQ(ReadAll(f), "x");
}

TEST_F(WinInetTest, FtpRefusalsCarryTheServersReply) {
  // A wrong password fails the connect itself, with the server's 530 in the last response.
  EXPECT_EQ(Ftp(kServerUser, "wrong"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_LOGIN_FAILURE);
  EXPECT_EQ(LastResponse().substr(0, 3), "530");

  HINTERNET c = Ftp();
  EXPECT_EQ(FtpOpenFileA(c, "missing.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
  EXPECT_EQ(LastResponse().substr(0, 3), "550");

  HINTERNET f = FtpOpenFileA(c, "big.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0);
  ASSERT_NE(f, nullptr);
  // While a file is open on the connection, neither another open nor a directory change is
  // allowed.
  EXPECT_EQ(FtpOpenFileA(c, "empty.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FTP_TRANSFER_IN_PROGRESS);
  EXPECT_FALSE(FtpSetCurrentDirectoryA(c, "/"));
  EXPECT_EQ(GetLastError(), ERROR_FTP_TRANSFER_IN_PROGRESS);
  InternetCloseHandle(f);  // closed before the end: the next transfer still works
  // After the early close, a new transfer of the same file arrives whole.
  f = FtpOpenFileA(c, "big.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0);
  ASSERT_NE(f, nullptr) << GetLastError();
  EXPECT_TRUE(ReadAll(f) == served->big);
}

TEST_F(WinInetTest, FaultSwitchesFailReadsAndCloses) {
  // The test expects the third read and the first close to fail for each of the two handles.
  Reconfigure({{"Faults", "InternetReadFile", "3"}, {"Faults", "InternetCloseHandle", "1"}});
  // Both handles are opened before either one is read.
  for (HINTERNET file : {Get(Http(), "/big.bin"),
                         FtpOpenFileA(Ftp(), "big.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0)}) {
    ASSERT_NE(file, nullptr);
    char buf[kBlock];
    DWORD n = 0;
    EXPECT_TRUE(InternetReadFile(file, buf, kBlock, &n));
    EXPECT_TRUE(InternetReadFile(file, buf, kBlock, &n));
    EXPECT_FALSE(InternetReadFile(file, buf, kBlock, &n));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CONNECTION_ABORTED);
    // A failed read reports zero bytes.
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(InternetCloseHandle(file));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CONNECTION_ABORTED);
    EXPECT_FALSE(InternetCloseHandle(file));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);  // the failed close still let it go
  }
}

TEST_F(WinInetTest, WithoutLibcurlNoSessionOpensAndTheLastResponseNamesTheLibrary) {
  // A fault switch makes libcurl's library fail to load.
  Reconfigure({{"Faults", "MissingLibrary.libcurl.so.4", "1"}});
  // Both access types fail the same way, with an internal error and a last response naming the
  // library.
  for (DWORD access : {INTERNET_OPEN_TYPE_PRECONFIG, INTERNET_OPEN_TYPE_DIRECT}) {
    SetLastError(0);
    EXPECT_EQ(InternetOpenA("tests", access, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INTERNAL_ERROR);
    EXPECT_EQ(LastResponse(), "The internet client library libcurl.so.4 cannot be loaded: "
                              "libcurl.so.4: missing (fault switch)");
  }
  // With the fault gone a new session opens, so the failed load is not remembered.
  Reconfigure({});
  HINTERNET later = InternetOpenA("tests", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(InternetCloseHandle(later));
}

// The last response is the failing request's own answer, empty when the server gave
// none, never the answer to an earlier request.
TEST_F(WinInetTest, LastResponseIsTheAnswerToTheLatestRequest) {
  HINTERNET http = Http();
  // The 404 still comes back as a request, leaving its status line as the last response.
  ASSERT_NE(Get(http, "/missing.bin"), nullptr);
  EXPECT_EQ(LastResponse().substr(0, 12), "HTTP/1.1 404");
  HINTERNET closed = InternetConnectA(session, Host(ClosedPort()).c_str(), 0, "", "", INTERNET_SERVICE_HTTP, 0, 0);
  EXPECT_EQ(Get(closed, "/big.bin"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
  // A connection never made leaves an empty last response, not the 404 from before.
  EXPECT_EQ(LastResponse(), "");

  HINTERNET ftp = Ftp();
  EXPECT_EQ(FtpOpenFileA(ftp, "missing.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0), nullptr);
  EXPECT_EQ(LastResponse().substr(0, 3), "550");
  EXPECT_EQ(InternetConnectA(session, Host(ClosedPort()).c_str(), 0, nullptr, nullptr, INTERNET_SERVICE_FTP, 0, 0),
            nullptr);
  // The same holds for FTP: the refused connect clears the earlier 550.
  EXPECT_EQ(LastResponse(), "");
  HINTERNET f = FtpOpenFileA(ftp, "big.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FtpOpenFileA(ftp, "small.bin", GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FTP_TRANSFER_IN_PROGRESS);  // refused here: no answer at all
  EXPECT_EQ(LastResponse(), "");
}

TEST_F(WinInetTest, LastResponseNeedsRoomForTheWholeText) {
  ASSERT_NE(Get(Http(), "/small.bin"), nullptr);
  char buf[4];
  DWORD len = sizeof buf, error = 0;
  // Four bytes cannot hold the text. len comes back as its length plus the terminator, 15 + 1 = 16
  // for "HTTP/1.1 200 OK".
  EXPECT_FALSE(InternetGetLastResponseInfoA(&error, buf, &len));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(len, LastResponse().size() + 1);
  EXPECT_EQ(LastResponse(), "HTTP/1.1 200 OK");
}

}  // namespace
}  // namespace inet
