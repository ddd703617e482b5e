// The upgrade's small routines: versions, HTTP dates, percentages, URLs,
// the stored credentials, files, resources, opening pages and waits.
#include "upgrade/auHTTP.h"
#include "upgrade/auUtils.h"

#include "platform/AppPath.h"
#include "platform/UserPrompts.h"
#include "support/TempDir.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(Utils, CompareVersions) {
  struct Case {
    const char *A, *B;
    int Expected;
  };
  for (const Case& c : {Case{"1.0", "1.0.0.0", 0}, Case{"2.1", "2.1.0.0", 0}, Case{"2.0.0.1", "2.0.0.10", -1},
                        Case{"2.0.0.10", "2.0.0.1", 1}, Case{"2.0.0.2", "2.0.0.1", 1}, Case{"3", "2.9.9.9", 1},
                        Case{"1.2.a", "1.2.b", -1}, Case{"1.2.b", "1.2.a", 1}, Case{"1.2.3.4.9", "1.2.3.4", 0},
                        Case{"1.10", "1.9", 1}})
    EXPECT_EQ(CompareVersions(c.A, c.B), c.Expected) << c.A << " vs " << c.B;
}

TEST(Utils, ParseHTTPDateReadsTheThreeFormsAsLocalTime) {
  ::setenv("TZ", "CST-8", 1);  // eight hours east of UTC, no daylight time
  ::tzset();
  const TDateTime expected = EncodeDateTime(1994, 11, 6, 16, 49, 37);
  for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun Nov  6 08:49:37 1994", "  06 Nov 1994 16:49:37 +0800 ", "Sun, 06 nov 1994 05:49:37 -0300"})
    EXPECT_NEAR(ParseHTTPDate(text), expected, 1e-9) << text;
  EXPECT_NEAR(ParseHTTPDate("Thu, 01 Jan 70 00:00:00 GMT"), EncodeDateTime(2070, 1, 1, 8), 1e-9) << "years below 80";
  EXPECT_NEAR(ParseHTTPDate("Fri, 31 Dec 1999"), EncodeDateTime(1999, 12, 31, 8), 1e-9) << "no time";
  EXPECT_NEAR(ParseHTTPDate("Sun, 06 Nov 1994 08:49 GMT"), EncodeDateTime(1994, 11, 6, 16, 49), 1e-9) << "no seconds";
  for (const char* garbage : {"", "   ", "Sun,", "garbage", "Sun, 06 Foo 1994 08:49:37 GMT", "1994",
                              "Sun, 31 Feb 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT", "Sun, 30 Apr 1994 08:60:00 GMT", "Sun, 31 Apr 1994 08:49:37 GMT", "Wed, 29 Feb 1995 08:49:37 GMT",
                              "Sun, 06 Nov 1994 08:49:37 +08x0", "Sun, 06 Nov 1994 08:4x:37 GMT"})
    EXPECT_EQ(ParseHTTPDate(garbage), 0) << '"' << garbage << '"';
  EXPECT_NEAR(UnixToDateTime(DateTimeToUnix(expected)), expected, 1e-9);
  EXPECT_EQ(DateTimeToUnix(expected), 784111777);
}

TEST(Utils, PercentIsRoundedAndStaysWithin0To100) {
  struct Case {
    int64_t Part, Whole;
    int Expected;
  };
  for (const Case& c : {Case{50, 100, 50}, Case{1, 3, 33}, Case{2, 3, 67}, Case{1, 8, 12}, Case{3, 8, 38},
                        Case{700, 200, 100}, Case{-5, 100, 0}, Case{5, 0, 0}, Case{5, -1, 0},
                        Case{int64_t(3) << 40, int64_t(3) << 40, 100}})
    EXPECT_EQ(Percent(c.Part, c.Whole), c.Expected) << c.Part << "/" << c.Whole;
}

TEST(Utils, SplitAt) {
  for (bool remove : {true, false}) {
    std::string text = "a=b=c", missing = "abc", head, head2;
    SplitAt(text, "=", remove, head);
    SplitAt(missing, "=", remove, head2);
    EXPECT_EQ(head + "|" + text + "|" + head2 + "|" + missing, remove ? "a|b=c|abc|" : "a|a=b=c|abc|abc");
  }
}

TEST(Utils, UrlRoutines) {
  std::string scheme, host, user, password, path, extra;
  int port = 0;
  ASSERT_TRUE(TauCustomHTTP::SplitURL("www.example.com/update/update.inf", scheme, host, port, user, password, path, extra));
  EXPECT_EQ(scheme + " " + host + " " + std::to_string(port) + " " + path + " [" + extra + "]",
            "http www.example.com 80 /update/update.inf []");
  ASSERT_TRUE(TauCustomHTTP::SplitURL("https://me:p%40ss@h.example:8443/a%20b/c.exe?x=1&y=%3C#top", scheme, host,
                                      port, user, password, path, extra));
  EXPECT_EQ(scheme + " " + user + " " + password + " " + std::to_string(port) + " " + path + " " + extra,
            "https me p@ss 8443 /a b/c.exe ?x=1&y=<#top");
  EXPECT_FALSE(TauCustomHTTP::SplitURL("http://" + std::string(300, 'h') + "/", scheme, host, port, user, password,
                                       path, extra));
  // A control byte inside an address refuses it, as its escaped form does;
  // blanks and line ends around it are no part of it.
  using namespace std::string_literals;
  for (const std::string& bad : {"http://h/update.inf\0.exe"s, "http://h\0evil/x"s, "h/a\x01b"s, "http://h/a\tb"s,
                                 "http://h/a\x7f"s, "http://h/a%00b"s, "http://h/a%1Fb"s})
    EXPECT_FALSE(TauCustomHTTP::SplitURL(bad, scheme, host, port, user, password, path, extra)) << bad.size();
  ASSERT_TRUE(TauCustomHTTP::SplitURL(" \thttp://h/a\r\n", scheme, host, port, user, password, path, extra));
  EXPECT_EQ(host + path, "h/a");
  EXPECT_EQ(TauCustomHTTP::URLEncode("/a b?x=1&y=<2>#%*+/\x01\xE4"), "/a%20b?x=1&y=%3C2%3E%23%25%2A%2B/%01%E4");
  EXPECT_EQ(TauCustomHTTP::HostName("http://Upgrade.Example:81/x"), "Upgrade.Example");
  struct Case {
    const char *Url, *Name;
  };
  for (const Case& c : {Case{"http://h/update/sub/Prog.exe", "Prog.exe"}, Case{"http://h/a\\b\\c.dll?v=1", "c.dll"},
                        Case{"http://h/update/", ""}, Case{"http://h/x/%2E%2E", ""}, Case{"h/My%20File.txt", "My File.txt"}})
    EXPECT_EQ(TauCustomHTTP::FileNameFromURL(c.Url), c.Name) << c.Url;
}

TEST(Utils, StoredCredentials) {
  TauLoginComponent login;
  for (auto [user, password] : {std::pair<std::string, std::string>{"buyer", "s3cret"}, {"", "only"}, {"名字", "密码"},
                                {std::string(100, 'u'), std::string(154, 'p')}}) {
    login.HTTPUsername = user;
    login.HTTPPassword = password;
    ASSERT_TRUE(login.StoresLInfo());
    const std::string stored = login.WriteLInfo();
    // A count byte, then the length byte, the name and the password, all
    // combined with one key.
    const std::string plain = std::string(1, static_cast<char>(user.size())) + user + password;
    ASSERT_EQ(stored.size(), plain.size() + 1);
    EXPECT_EQ(static_cast<uint8_t>(stored[0]), plain.size());
    for (size_t i = 1; i < plain.size(); ++i) EXPECT_EQ(stored[i + 1] ^ plain[i], stored[1] ^ plain[0]);
    TauLoginComponent read;
    EXPECT_TRUE(read.ReadLInfo(stored));
    EXPECT_EQ(read.HTTPUsername, user);
    EXPECT_EQ(read.HTTPPassword, password);
  }
  login.HTTPUsername = std::string(100, 'u');
  login.HTTPPassword = std::string(155, 'p');
  EXPECT_THROW(login.WriteLInfo(), std::length_error) << "the count would wrap";

  login.HTTPUsername = "buyer";
  login.HTTPPassword = "s3cret";
  const std::string good = login.WriteLInfo();
  std::string badLength = good;
  badLength[1] = static_cast<char>(badLength[1] ^ 0x7F);  // the user name would run past the record
  for (const std::string& damaged : {std::string(), std::string("\0", 1), good.substr(0, good.size() - 1), badLength}) {
    TauLoginComponent read;
    read.HTTPUsername = "left";
    EXPECT_FALSE(read.ReadLInfo(damaged));
    EXPECT_EQ(read.HTTPUsername + read.HTTPPassword, "");
  }
}

TEST(Utils, FilesTimesSizesAndAttributes) {
  testsupport::TempDir dir;
  dir.Write("f.bin", "12345");
  dir.Write(".hidden", "");
  const std::string f = dir.File("f.bin");
  EXPECT_EQ(GetFileSize64(f), 5);
  EXPECT_EQ(GetFileSize64(dir.File("none")), -1);
  EXPECT_EQ(GetFileSize64(dir.Path()), -1) << "a folder";

  EXPECT_EQ(GetAttributes(f), 0u);
  EXPECT_EQ(GetAttributes(dir.File(".hidden")), unsigned(atrHidden));
  EXPECT_TRUE(SetAttributes(f, atrArchive | atrReadOnly | atrHidden));
  struct stat st {};
  ::stat(f.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_EQ(GetAttributes(f), unsigned(atrReadOnly)) << "hidden follows the name";
  EXPECT_TRUE(SetAttributes(f, atrArchive));
  EXPECT_EQ(GetAttributes(f), 0u);
  ::chmod(f.c_str(), 0775);
  EXPECT_TRUE(SetAttributes(f, atrReadOnly));
  ::stat(f.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0555u) << "read-only takes the write permissions only";
  EXPECT_FALSE(SetAttributes(dir.File("none"), atrArchive));

  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const TDateTime when = EncodeDateTime(2020, 2, 29, 13, 14, 15.5);
  ::stat(f.c_str(), &st);
  const time_t accessed = st.st_atime;
  EXPECT_TRUE(SetFileTimes(f, when, -1, when));
  ::stat(f.c_str(), &st);
  EXPECT_EQ(st.st_mtim.tv_sec, 1582982055);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500000000);
  EXPECT_EQ(st.st_atime, accessed);
  EXPECT_FALSE(SetFileTimes(dir.File("none"), when, when, when));
}

TEST(Utils, TempDirComesFromTheEnvironment) {
  testsupport::TempDir dir;
  ::setenv("TMPDIR", dir.Path().c_str(), 1);
  EXPECT_EQ(GetTempDir(), dir.Path() + "/");
  ::setenv("TMPDIR", (dir.Path() + "/gone").c_str(), 1);
  platform::SetAppPathOverride("/opt/ssq");
  EXPECT_EQ(GetTempDir(), "/opt/ssq/") << "the program's folder when it is missing";
  platform::SetAppPathOverride("");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(GetTempDir(), "/tmp/");
}

TEST(Utils, ResourcesAreWrittenToAStream) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  EXPECT_TRUE(SaveResourceToStream("PAYLOAD", "TESTRES", &out));
  EXPECT_EQ(out.data(), QByteArray("helper program bytes\n"));
  EXPECT_FALSE(SaveResourceToStream("NONE", "TESTRES", &out));
  EXPECT_FALSE(SaveResourceToStream("EMPTY", "TESTRES", &out));
  EXPECT_FALSE(SaveResourceToStream("PAYLOAD", "TESTRES", nullptr));
}

TEST(Utils, OpenURLOpensOnlyWebPages) {
  platform::RecordingPrompts prompts;
  platform::ScopedPrompts scope(prompts);
  EXPECT_TRUE(OpenURL("www.example.com/news", true));
  EXPECT_TRUE(OpenURL(" https://www.example.com/ ", false));
  EXPECT_FALSE(OpenURL("file:///usr/bin/xterm", true));
  EXPECT_FALSE(OpenURL("smb://host/share/setup.exe", true));
  ASSERT_EQ(prompts.Calls.size(), 2u);
  EXPECT_EQ(prompts.Calls[0].Text, "http://www.example.com/news");
  EXPECT_EQ(prompts.Calls[1].Text, "https://www.example.com/");
}

TEST(Utils, WaitWithMessagesEndsOnASignalOrTheTimeOut) {
  platform::Dispatcher gui;
  TauWaitEvent event;
  SignalWait(event);
  EXPECT_FALSE(event.IsSignalled()) << "a closed wait ignores signals";
  int served = 0;
  std::thread worker([&] {
    gui.Post([&] { ++served; });
    while (!event.IsOpen()) std::this_thread::sleep_for(1ms);
    SignalWait(event);
  });
  EXPECT_TRUE(WaitWithMessages(event, 10000, false, gui));
  worker.join();
  EXPECT_EQ(served, 1) << "the GUI thread's calls ran while it waited";
  EXPECT_FALSE(event.IsOpen());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WaitWithMessages(event, 60, false, gui));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
}

}  // namespace
