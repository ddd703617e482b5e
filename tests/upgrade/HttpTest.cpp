// The HTTP client against the loopback server: outcomes, resume, redirects,
// authentication, time-outs, aborts, proxies and the order of the events.
#include "upgrade/auHTTP.h"

#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

#include <QIODevice>
#include <QString>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <thread>
#include <tuple>
#include <optional>

using testsupport::LoopbackHttpServer;
using Server = LoopbackHttpServer;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

std::string Noise(size_t size, uint32_t seed) {
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
  return s;
}

// Every event as a line; the outcome is the lines other than status,
// redirect, header and progress ones.
struct Recorder {
  std::vector<std::string> Log;
  bool Ended = false, Proceed = true;
  std::string Data, Realm, Raw, Fields;  // Fields: type|language|encoding|location|tag
  TDateTime Date = -1, Modified = -1, Expires = -1;
  int Percent = -1, Left = -1, Progresses = 0;

  void Attach(TauCustomHTTP& h) {
    auto note = [this](std::string line, bool ends = false) {
      Log.push_back(std::move(line));
      Ended = Ended || ends;
    };
    auto read = [this](QIODevice* s) { Data = s && s->isOpen() ? s->readAll().toStdString() : std::string(); };
    h.OnStatusChanged = [=](TauCustomHTTP&, int, const std::string& text) { note("Status " + text); };
    h.OnRedirected = [=](TauCustomHTTP&, const std::string& url) { note("Redirected " + url); };
    h.OnHeaderInfo = [=, this](TauCustomHTTP&, int status, int64_t, const std::string& type, const std::string& raw,
                               const std::string& language, const std::string& encoding, const std::string& location,
                               const std::string& tag, TDateTime date, TDateTime modified, TDateTime expires,
                               bool& proceed) {
      note("HeaderInfo " + std::to_string(status));
      Raw = raw;
      Fields = type + "|" + language + "|" + encoding + "|" + location + "|" + tag;
      std::tie(Date, Modified, Expires) = std::tuple(date, modified, expires);
      proceed = Proceed;
    };
    h.OnProgress = [=, this](TauCustomHTTP&, const std::string&, QIODevice*, float, uint8_t percent, int left, int,
                             int64_t, int64_t) {
      if (Log.empty() || Log.back() != "Progress") note("Progress");
      ++Progresses;
      Percent = percent;
      Left = left;
    };
    h.OnDone = [=](TauCustomHTTP&, const std::string&, QIODevice* s, int64_t size) {
      read(s);
      note("Done " + std::to_string(size), true);
    };
    h.OnDoneInterrupted = [=](TauCustomHTTP&, const std::string&, QIODevice*, int64_t done, int64_t size) {
      note("DoneInterrupted " + std::to_string(done) + "/" + std::to_string(size));
    };
    h.OnHTTPError = [=](TauCustomHTTP&, int status, QIODevice* s) {
      read(s);
      note("HTTPError " + std::to_string(status));
    };
    h.OnConnLost = [=](TauCustomHTTP&) { note("ConnLost"); };
    h.OnAnyDone = [=](TauCustomHTTP&) { note("AnyDone", true); };
    h.OnDoneWithoutData = [=](TauCustomHTTP&) { note("DoneWithoutData", true); };
    h.OnAborted = [=](TauCustomHTTP&) { note("Aborted", true); };
    h.OnNotProceeded = [=](TauCustomHTTP&) { note("NotProceeded", true); };
  }
  std::string Outcome() const {
    std::string out;
    for (const std::string& line : Log)
      if (!line.starts_with("Status") && !line.starts_with("Redirected") && !line.starts_with("HeaderInfo") &&
          line != "Progress")
        out += (out.empty() ? "" : ", ") + line;
    return out;
  }
};

class HttpTest : public ::testing::Test {
 protected:
  platform::Dispatcher gui;
  Server server;
  testsupport::TempDir dir;
  TauCustomHTTP http{gui};
  Recorder events;
  const Server::Bytes data = Server::Share(Noise(100000, 7));

  HttpTest() {
    events.Attach(http);
    server.Handle("/data", [this](const Server::Request& r) { return Server::File(r, data); });
    server.Handle("/stall", [](const Server::Request&) {  // nothing until the server goes
      auto response = Server::Text(200, "late");
      response.Stall = true;
      return response;
    });
  }
  // The data in pieces of 1000 bytes, `delay` apart.
  void HandleSlow(const std::string& path, std::chrono::milliseconds delay) {
    server.Handle(path, [this, delay](const Server::Request& r) {
      auto response = Server::File(r, data);
      response.ChunkSize = 1000;
      response.ChunkDelay = delay;
      return response;
    });
  }
  // Starts a fetch and runs the GUI thread's work until it has ended.
  bool Fetch(const std::string& url, const std::string& file = {}, int64_t from = 0) {
    events = {};
    http.URL = url;
    http.OutputFileName = file;
    return http.Start(from, 0) && gui.PumpUntil([&] { return events.Ended; }, 20s);
  }
  std::string Body() const { return *data; }
};

TEST_F(HttpTest, APlainDownloadReportsItsEventsInThisOrder) {
  server.Handle("/update.inf", [](const Server::Request&) {
    auto response = Server::Text(200, "version=2.0.0.2", {{"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"},
                                                          {"Date", "Sun, 06 Foo 1994 08:49:37 GMT"},
                                                          {"Expires", "Mon, 07 Nov 1994 08:49:37 GMT"},
                                                          {"Content-Type", "text/plain"}, {"Content-Language", "zh"},
                                                          {"Content-Encoding", "identity"}, {"ETag", "\"v2\""}});
    response.ChunkSize = 3;  // five blocks, 5 ms apart
    response.ChunkDelay = 5ms;
    return response;
  });
  http.CacheOptions |= coPragmaNoCache;
  http.AddHeaders = {"  X-Asked-By: upgrade ", ""};
  ASSERT_TRUE(Fetch(server.Url("/update.inf")));
  const std::vector<std::string> expected = {
      "Status Handle created",     "Status Resolving name",   "Status Name resolved",
      "Status Connecting to server", "Status Connected",      "Status Sending Request",
      "Status Request sent",       "Status Receiving response", "Status Response received",
      "HeaderInfo 200",            "Progress",                "Status Handle closing",
      "Status Closing connection", "Status Connection closed", "Done 15"};
  EXPECT_EQ(events.Log, expected);
  EXPECT_EQ(events.Data, "version=2.0.0.2");
  EXPECT_EQ(events.Progresses, 2) << "the first block and the last, not one for each";
  EXPECT_EQ(events.Modified, ParseHTTPDate("Sun, 06 Nov 1994 08:49:37 GMT"));
  EXPECT_EQ(events.Expires, ParseHTTPDate("Mon, 07 Nov 1994 08:49:37 GMT"));
  EXPECT_EQ(events.Fields, "text/plain|zh|identity||\"v2\"");
  EXPECT_EQ(events.Date, 0) << "an unreadable date counts as absent and ends nothing";
  const auto request = server.Requests().at(0);
  EXPECT_EQ(request.Header("Pragma"), "no-cache");
  EXPECT_EQ(request.Header("Accept"), "text/html, */*");
  EXPECT_EQ(request.Header("X-Asked-By"), "upgrade") << "an extra header line, trimmed";
  EXPECT_FALSE(http.Busy());
}

TEST_F(HttpTest, OutcomesOfFetches) {
  server.Handle("/plain", [this](const Server::Request& r) { return Server::File(r, data, false); });
  server.Handle("/nolength", [this](const Server::Request& r) {
    auto response = Server::File(r, data);
    response.NoLength = true;
    return response;
  });
  server.Handle("/cut", [this](const Server::Request& r) {
    auto response = Server::File(r, data);
    response.CutAfter = 50000;
    return response;
  });
  dir.Write("source", Body());
  struct Case {
    const char* Name;
    std::string Url, File;
    int64_t From;
    std::string Before;  // the output file's bytes before (none when empty)
    std::function<void(TauCustomHTTP&, Recorder&)> Setup;
    std::string Outcome;
    std::optional<std::string> After;  // the output file afterwards (nothing: absent)
  };
  const std::string whole = Body(), head = whole.substr(0, 30000);
  const std::vector<Case> cases = {
      {"into a file", "/data", "a", 0, "", {}, "Done 100000", whole},
      {"cut half way: the part received stays", "/cut", "c", 0, "", {}, "DoneInterrupted 50000/100000, AnyDone",
       whole.substr(0, 50000)},
      {"not found: nothing written", "/missing", "b", 0, "", {}, "HTTPError 404, AnyDone", std::nullopt},
      {"range past the end", "/data", "", 0, "", [](auto& h, auto&) { h.Range.StartRange = 200000; },
       "HTTPError 416, AnyDone", std::nullopt},
      {"resume, ranges ignored: written anew", "/plain", "d", 30000, head, {}, "Done 100000", whole},
      {"resume of a whole file", "/data", "e", 100000, whole, {}, "AnyDone, DoneWithoutData", whole},
      {"resume of a longer file", "/data", "f", 100004, whole + "junk", {}, "Done 100000", whole},
      {"file cannot be created", "/data", "no/such/folder/g", 0, "", {}, "AnyDone, DoneWithoutData", std::nullopt},
      {"refused by the header event", "/data", "h", 0, "", [](auto&, auto& e) { e.Proceed = false; },
       "NotProceeded", std::nullopt},
      {"no content length: the end of the body is not known", "/nolength", "i", 0, "", {},
       "DoneInterrupted 100000/0, AnyDone", whole},
      {"resume over other bytes: fetched anew", "/data", "j", 30000, head + Noise(70000, 9), {}, "Done 100000", whole},
      {"resume over the same bytes", "/data", "k", 30000, whole, {}, "Done 100000", whole},
      {"resume of a part", "/data", "l", 30000, head, {}, "Done 100000", whole},
      {"missing local file", "file://" + dir.File("none"), "", 0, "", {}, "HTTPError 404, AnyDone", std::nullopt},
      {"local file", "file://" + dir.File("source"), "", 0, "", {}, "Done 100000", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    http.Range = {};
    const std::string file = c.File.empty() ? "" : dir.File(c.File);
    if (!c.Before.empty()) dir.Write(c.File, c.Before);
    events = {};
    if (c.Setup) c.Setup(http, events);
    http.URL = c.Url.starts_with("/") ? server.Url(c.Url) : c.Url;
    http.OutputFileName = file;
    ASSERT_TRUE(http.Start(c.From, 0) && gui.PumpUntil([&] { return events.Ended; }, 20s));
    EXPECT_EQ(events.Outcome(), c.Outcome);
    if (c.Outcome == "Done 100000") {  // the last progress: nothing left
      EXPECT_EQ(events.Percent, 100);
      EXPECT_EQ(events.Left, 0);
    }
    if (!file.empty()) {
      EXPECT_EQ(GetFileSize64(file) >= 0, c.After.has_value());
      if (c.After) {
        EXPECT_TRUE(dir.Read(c.File) == *c.After);
        EXPECT_FALSE(GetAttributes(file) & atrReadOnly);
      }
    }
  }
  EXPECT_EQ(events.Data, Body()) << "the local file came into memory";
  const auto requests = server.Requests();
  auto ranges = [&](const std::string& path) {
    std::vector<std::string> seen;
    for (const auto& r : requests)
      if (r.Path == path) seen.push_back(r.Header("Range"));
    return seen;
  };
  EXPECT_EQ(ranges("/plain"), std::vector<std::string>{"bytes=30000-"});
  EXPECT_EQ(ranges("/data"), (std::vector<std::string>{"", "bytes=200000-", "bytes=100000-", "bytes=0-",
                                                       "bytes=100004-", "bytes=0-", "", "", "", "bytes=30000-", "",
                                                       "bytes=30000-", "bytes=30000-"}));
}

// What ends a fetch that is not complete, and what LastError says of it.
TEST_F(HttpTest, AFetchIsCompleteOnlyAtItsAnnouncedEndAndSaysWhyNot) {
  Server secure(true);
  auto body = [this](std::function<void(Server::Response&)> change) {
    return [this, change](const Server::Request& r) {
      Server::Response response = Server::File(r, data);
      change(response);
      return response;
    };
  };
  server.Handle("/nolength", body([](auto& r) { r.NoLength = true; }));
  server.Handle("/chunked", body([](auto& r) { r.Chunked = true, r.ChunkSize = 30000; }));
  server.Handle("/chunked-cut", body([](auto& r) { r.Chunked = true, r.ChunkSize = 10000, r.CutAfter = 50000; }));
  // A body the server ends by closing, whatever its head claims: chunks
  // in a header libcurl does not take (a blank before the colon), or a
  // status line of HTTP/2 over HTTP/1.1.
  server.Handle("/not-chunked", body([](auto& r) {
    r.Headers.emplace_back("Transfer-Encoding ", "chunked");
    r.NoLength = true, r.CutAfter = 50000;
  }));
  server.Handle("/claims-http2", body([](auto& r) { r.Protocol = "HTTP/2", r.NoLength = true, r.CutAfter = 50000; }));
  server.Handle("/huge-length", body([](auto& r) {
    r.Headers.emplace_back("Content-Length", "99999999999999999999");
    r.NoLength = true;  // the server closes after the body
  }));
  server.Handle("/trickle", body([](auto& r) { r.ChunkSize = 1, r.ChunkDelay = 3s; }));
  server.Handle("/loop", [](const Server::Request&) { return Server::Redirect("/loop"); });
  secure.Handle("/data", [this](const Server::Request& r) { return Server::File(r, data); });
  secure.Handle("/away", [this](const Server::Request&) { return Server::Redirect(server.Url("/data")); });
  const std::string closed = "http://127.0.0.1:" + std::to_string(Server::ClosedPort()) + "/";
  constexpr auto trusted = ioIgnoreUnknownCertificateAuthority;
  struct Case {
    const char* Name;
    std::string Url, File;
    std::function<void(TauCustomHTTP&)> Setup;
    std::string Outcome;
    TauTransferError Error;
    std::string Detail;  // a part of LastErrorText
    int Number = 0;      // LastErrorNumber
    int Code = 0;        // LastErrorCode
  };
  const std::string folder = dir.File("no/such/folder/x");
  for (const Case& c : std::vector<Case>{
           {"chunked, to its last chunk", server.Url("/chunked"), "a", {}, "Done 100000", teNone, ""},
           {"chunked, cut", server.Url("/chunked-cut"), "b", {}, "DoneInterrupted 50000/0, AnyDone", teConnectionLost, "",
            0, CURLE_PARTIAL_FILE},
           {"no length", server.Url("/nolength"), "c", {}, "DoneInterrupted 100000/0, AnyDone", teConnectionLost,
            "never announced"},
           {"cut, \"Transfer-Encoding : chunked\"", server.Url("/not-chunked"), "e", {},
            "DoneInterrupted 50000/0, AnyDone", teConnectionLost, "never announced"},
           {"cut, the status line claims HTTP/2", server.Url("/claims-http2"), "f", {},
            "DoneInterrupted 50000/0, AnyDone", teConnectionLost, "never announced"},
           {"a 20-digit length", server.Url("/huge-length"), "d", {}, "DoneInterrupted 0/0, AnyDone", teBadLength,
            "99999999999999999999"},
           {"more than memory takes, announced", server.Url("/data"), "", [](auto& h) { h.MaxMemorySize = 99999; },
            "DoneInterrupted 0/100000, AnyDone", teTooLarge, "100000 bytes"},
           {"more than memory takes, not announced", server.Url("/nolength"), "",
            [](auto& h) { h.MaxMemorySize = 100; }, "DoneInterrupted 0/0, AnyDone", teTooLarge, "more than 100"},
           {"a byte every 3 s", server.Url("/trickle"), "", [](auto& h) { h.Timeouts.LowSpeedTime = 500; },
            "DoneInterrupted 0/100000, AnyDone", teTimedOut, "too slowly"},
           {"no answer", server.Url("/stall"), "", [](auto& h) { h.Timeouts.ReceiveTimeout = 300; },
            "ConnLost, AnyDone", teTimedOut, ""},
           {"closed port", closed, "", {}, "ConnLost, AnyDone", teUnreachable, "", ECONNREFUSED, CURLE_COULDNT_CONNECT},
           {"a host name that does not resolve", "http://update.invalid/", "", [](auto& h) { h.Proxy.AccessType = atDirect; },
            "ConnLost, AnyDone", teHostNotFound, "update.invalid", 0, CURLE_COULDNT_RESOLVE_HOST},
           {"a redirect loop", server.Url("/loop"), "", {}, "ConnLost, AnyDone", teTooManyRedirects, "", 0,
            CURLE_TOO_MANY_REDIRECTS},
           {"a certificate nobody signed", secure.Url("/data"), "", {}, "ConnLost, AnyDone", teSecureConnection, "", 0,
            CURLE_PEER_FAILED_VERIFICATION},
           {"https to http", secure.Url("/away"), "", [&](auto& h) { h.InternetOptions |= trusted; },
            "ConnLost, AnyDone", teRedirectRefused, server.Url("/data"), 0, CURLE_UNSUPPORTED_PROTOCOL},
           {"https, the certificate accepted", secure.Url("/data"), "", [&](auto& h) { h.InternetOptions |= trusted; },
            "Done 100000", teNone, ""},
           {"no file", server.Url("/data"), folder, {}, "AnyDone, DoneWithoutData", teFileNotCreated, folder, ENOENT},
           {"a full disk", server.Url("/data"), "/dev/full",
            [](auto& h) { h.OutputFileAttributes.Incomplete = atrArchive; },  // no mode set on a device
            "DoneInterrupted 0/100000, AnyDone", teWriteFailed, "/dev/full", ENOSPC},
       }) {
    SCOPED_TRACE(c.Name);
    TauCustomHTTP h(gui);
    events = {};
    events.Attach(h);
    if (c.Setup) c.Setup(h);
    h.URL = c.Url;
    h.OutputFileName = c.File.empty() || c.File.starts_with("/") ? c.File : dir.File(c.File);
    ASSERT_TRUE(h.Read() && gui.PumpUntil([&] { return events.Ended; }, 20s));
    EXPECT_EQ(events.Outcome(), c.Outcome);
    EXPECT_EQ(h.LastError(), c.Error);
    EXPECT_NE(h.LastErrorText().find(c.Detail), std::string::npos) << h.LastErrorText();
    EXPECT_EQ(h.LastErrorText().find('\n'), std::string::npos);
    EXPECT_EQ(h.LastErrorNumber(), c.Number);
    EXPECT_EQ(h.LastErrorCode(), c.Code);
    if (c.Error == teBadLength) {
      EXPECT_EQ(GetFileSize64(dir.File(c.File)), -1) << "no file for a length not known";
    }
  }
}

// A disk that fills up: the write fails with the path and the system's
// error number (a file-size limit stands for the full disk).
TEST_F(HttpTest, AWriteThatFailsSaysWhichFileAndWhy) {
  http.URL = server.Url("/data");
  http.OutputFileName = dir.File("big");
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &before);
  rlimit limit{}, saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  limit = {16384, saved.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  events = {};
  const bool ended = http.Read() && gui.PumpUntil([&] { return events.Ended; }, 20s);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &before, nullptr);
  ASSERT_TRUE(ended);
  EXPECT_EQ(events.Outcome(), "DoneInterrupted 16384/100000, AnyDone");
  EXPECT_EQ(http.LastError(), teWriteFailed);
  EXPECT_EQ(http.LastErrorText(), dir.File("big"));
  EXPECT_EQ(http.LastErrorNumber(), EFBIG);
}

TEST_F(HttpTest, RedirectsAreFollowedAndReported) {
  server.Handle("/r1", [](const Server::Request&) {
    auto response = Server::Redirect("/r2", 301);
    response.Headers.push_back({"Set-Cookie", "seen=1"});
    return response;
  });
  server.Handle("/r2", [&](const Server::Request&) { return Server::Redirect(server.Url("/r3")); });
  server.Handle("/r3", [](const Server::Request&) { return Server::Redirect("data"); });
  ASSERT_TRUE(Fetch(server.Url("/r1")));
  std::vector<std::string> redirects;
  for (const std::string& line : events.Log)
    if (line.starts_with("Redirected ")) redirects.push_back(line.substr(11));
  EXPECT_EQ(redirects, (std::vector<std::string>{server.Url("/r2"), server.Url("/r3"), server.Url("/data")}));
  EXPECT_EQ(events.Outcome(), "Done 100000");
  EXPECT_TRUE(events.Data == Body());
  EXPECT_TRUE(events.Raw.starts_with("HTTP/1.1 200 OK\r\n")) << "the headers of the last answer only";
  http.InternetOptions |= ioNoAutoRedirect;
  ASSERT_TRUE(Fetch(server.Url("/r1")));
  EXPECT_EQ(events.Outcome(), "HTTPError 301, AnyDone");
  EXPECT_EQ(events.Fields, "|||/r2|") << "the answer's own place";
  // The first answer's cookie goes along the redirects, unless cookies are off.
  http.InternetOptions &= ~ioNoAutoRedirect;
  http.InternetOptions |= ioNoCookies;
  ASSERT_TRUE(Fetch(server.Url("/r1")));
  std::vector<std::string> cookies;
  for (const auto& r : server.Requests())
    if (r.Path == "/r2") cookies.push_back(r.Header("Cookie"));
  EXPECT_EQ(cookies, (std::vector<std::string>{"seen=1", ""}));
}

TEST_F(HttpTest, A401AsksForCredentials) {
  server.Handle("/secret", Server::Protected("buyer", "s3cret", "Upgrades",
                                             [this](const Server::Request& r) { return Server::File(r, data); }));
  struct Case {
    const char* Name;
    bool Listen, TryAgain, Abort;
    std::string Outcome;
  };
  for (const Case& c : {Case{"no listener", false, false, false, "HTTPError 401, AnyDone"},
                        Case{"declined", true, false, false, "HTTPError 401, AnyDone"},
                        Case{"aborted while asked", true, false, true, "Aborted"},
                        Case{"credentials given", true, true, false, "Done 100000"}}) {
    SCOPED_TRACE(c.Name);
    std::string realm;
    http.OnPasswordRequest = nullptr;
    if (c.Listen)
      http.OnPasswordRequest = [&](TauCustomHTTP& sender, const std::string& r, bool& tryAgain) {
        realm = r;
        sender.HTTPUsername = "buyer";
        sender.HTTPPassword = "s3cret";
        tryAgain = c.TryAgain;
        if (c.Abort) sender.Abort();
      };
    http.HTTPUsername.clear();
    http.HTTPPassword.clear();
    ASSERT_TRUE(Fetch(server.Url("/secret")));
    EXPECT_EQ(events.Outcome(), c.Outcome);
    EXPECT_EQ(realm, c.Listen ? "Upgrades" : "");
    EXPECT_EQ(std::count(events.Log.begin(), events.Log.end(), "HeaderInfo 401"), c.Abort || c.TryAgain ? 0 : 1);
  }
  http.OnPasswordRequest = nullptr;
  ASSERT_TRUE(Fetch("http://buyer:s3cret@127.0.0.1:" + std::to_string(server.Port()) + "/secret"));
  EXPECT_EQ(events.Outcome(), "Done 100000") << "credentials in the address";
}

TEST_F(HttpTest, NoAnswerEndsWithinTheTimeOut) {
  HandleSlow("/stall-body", 1h);
  struct Case {
    const char* Name;
    std::string Url;
    uint32_t Connect, Receive;
    std::string Outcome;
  };
  const std::string closed = "http://127.0.0.1:" + std::to_string(Server::ClosedPort()) + "/";
  for (const Case& c : {Case{"closed port", closed, 1000, 0, "ConnLost, AnyDone"},
                        Case{"no answer", server.Url("/stall"), 0, 300, "ConnLost, AnyDone"},
                        Case{"no body", server.Url("/stall-body"), 0, 300, "DoneInterrupted 0/100000, AnyDone"}}) {
    SCOPED_TRACE(c.Name);
    http.Timeouts.ConnectTimeout = c.Connect;
    http.Timeouts.ReceiveTimeout = c.Receive;
    const auto start = Clock::now();
    ASSERT_TRUE(Fetch(c.Url));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(std::max(c.Connect, c.Receive) + 1000));
    EXPECT_EQ(events.Outcome(), c.Outcome);
  }
}

TEST_F(HttpTest, AnAbortKeepsWhatItMustAndEndsTheWorkerAtOnce) {
  HandleSlow("/slow", 20ms);
  struct Case {
    const char* Name;
    std::string Path;
    bool Hard, Delete;
    bool Kept;  // the file is there afterwards
  };
  for (const Case& c : {Case{"hard, keep", "/slow", true, false, true}, Case{"hard, delete", "/slow", true, true, false},
                        Case{"cooperative, keep", "/slow", false, false, true},
                        Case{"cooperative, delete", "/slow", false, true, false},
                        Case{"before the answer: a file never opened stays", "/stall", true, true, true}}) {
    SCOPED_TRACE(c.Name);
    dir.Write("out", "the old file");
    const size_t before = server.Requests().size();
    events = {};
    http.URL = server.Url(c.Path);
    http.OutputFileName = dir.File("out");
    ASSERT_TRUE(http.Read());
    // The server's side posts nothing to the GUI thread: look now and then.
    auto going = [&] {
      return c.Path == "/stall" ? server.Requests().size() > before
                                : !events.Log.empty() && events.Log.back() == "Progress";
    };
    for (auto end = Clock::now() + 10s; !going() && Clock::now() < end;) gui.PumpUntil(going, 1ms);
    ASSERT_TRUE(going());
    const auto start = Clock::now();
    http.Abort(c.Delete, c.Hard);
    ASSERT_TRUE(gui.PumpUntil([&] { return events.Ended && !http.Busy(); }, 10s));
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(events.Outcome(), "Aborted");
    EXPECT_EQ(GetFileSize64(dir.File("out")) >= 0, c.Kept);
    const std::string kept = dir.Read("out");
    if (c.Path == "/stall") {
      EXPECT_EQ(kept, "the old file");
    } else if (c.Kept) {
      EXPECT_TRUE(!kept.empty() && kept.size() < Body().size() && Body().starts_with(kept));
    }
  }
}

TEST_F(HttpTest, AnAbortBetweenTheTransferAndItsEndIsStillAnAbort) {
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard);
    TauCustomHTTP quiet(gui);  // no event before the end: the worker never waits on the way
    bool aborted = false, done = false;
    quiet.OnAborted = [&](TauCustomHTTP&) { aborted = true; };
    quiet.OnDone = [&](TauCustomHTTP&, const std::string&, QIODevice*, int64_t) { done = true; };
    quiet.URL = server.Url("/data");
    quiet.OutputFileName = dir.File("late");
    ASSERT_TRUE(quiet.Read());
    for (auto end = Clock::now() + 10s; gui.Pending() == 0 && Clock::now() < end;) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(gui.Pending(), 1u) << "the end waits for the GUI thread";
    quiet.Abort(true, hard);
    gui.PumpUntil([&] { return aborted; }, 10s);
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(done);
    EXPECT_FALSE(quiet.Busy());
    EXPECT_EQ(GetFileSize64(dir.File("late")), -1);
  }
}

TEST_F(HttpTest, AWaitingReadServesTheGuiThreadAndCanTimeOut) {
  http.URL = server.Url("/data");
  EXPECT_TRUE(http.Read(true));
  EXPECT_EQ(events.Outcome(), "Done 100000") << "the events ran while Read waited";
  events = {};
  int asked = 0;
  http.OnWaitTimeoutExpired = [&](TauCustomHTTP&, bool& terminate) { terminate = ++asked > 0; };
  http.Worker().WaitTimeout = 100;
  http.URL = server.Url("/stall");
  const auto start = Clock::now();
  EXPECT_FALSE(http.Read(true));
  EXPECT_LT(Clock::now() - start, 1100ms);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(http.Busy()) << "a fetch stopped by the wait can start again";
  EXPECT_EQ(events.Outcome(), "");
}

TEST_F(HttpTest, ProxiesTheirBypassListAndCredentials) {
  auto text = [](const Server::Request&) { return Server::Text(200, "#version=2"); };
  server.Handle("/update/update.inf", text);
  server.Handle("/locked/update.inf", Server::Protected("agent", "pw", "gate", text, true));
  const std::string proxy = "http://127.0.0.1:" + std::to_string(server.Port());
  struct Case {
    const char* Name;
    TauHTTPAccessType Access;
    bool Environment;  // $http_proxy names the server
    std::string Url, User;
    bool Listen;  // OnProxyAuthenticationRequest gives the credentials
    bool ViaProxy;
    std::string Outcome;
  };
  const std::string outside = "http://upgrade.example/update/update.inf", locked = "http://upgrade.example/locked/update.inf";
  for (const Case& c : {Case{"named proxy", atUseProxy, false, outside, "", false, true, "Done 10"},
                        Case{"bypassed host", atUseProxy, false, server.Url("/update/update.inf"), "", false, false, "Done 10"},
                        Case{"preconfigured", atPreconfig, true, outside, "", false, true, "Done 10"},
                        Case{"direct", atDirect, true, server.Url("/update/update.inf"), "", false, false, "Done 10"},
                        Case{"credentials set", atUseProxy, false, locked, "agent", false, true, "Done 10"},
                        Case{"credentials asked", atUseProxy, false, locked, "", true, true, "Done 10"},
                        Case{"credentials missing", atUseProxy, false, locked, "", false, true, "HTTPError 407, AnyDone"}}) {
    SCOPED_TRACE(c.Name);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    if (c.Environment)
      ::setenv("http_proxy", proxy.c_str(), 1);
    else
      ::unsetenv("http_proxy");
    http.Proxy.AccessType = c.Access;
    http.Proxy.ProxyServer = "127.0.0.1";
    http.Proxy.ProxyPort = server.Port();
    http.Proxy.ProxyUsername = c.User;
    http.Proxy.ProxyPassword = c.User.empty() ? "" : "pw";
    http.OnProxyAuthenticationRequest = nullptr;
    if (c.Listen)
      http.OnProxyAuthenticationRequest = [](TauCustomHTTP&, std::string& user, std::string& password, bool& again) {
        user = "agent";
        password = "pw";
        again = true;
      };
    ASSERT_TRUE(Fetch(c.Url));
    ::unsetenv("http_proxy");
    EXPECT_EQ(events.Outcome(), c.Outcome);
    const auto request = server.Requests().back();
    EXPECT_EQ(request.ViaProxy, c.ViaProxy);
    EXPECT_EQ(request.Path, c.Url.substr(c.Url.find('/', 8)));
  }
}

}  // namespace
