// Reading a command-line transfer: options, the local part, the address forms.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

struct Case {
  const char* name;
  const char* text;
  bool valid, send, quiet, ascii;
  const char* host;
  const char* remote;
  const char* local;  // nullptr: no local part
  const char* user = nullptr;
  const char* password = nullptr;
  int port = 0;
};

const Case kCases[] = {
    {"plain_receive", "host:/pub/f.zip", true, false, false, false, "host", "/pub/f.zip", nullptr},
    {"receive_with_local_and_options", "-quiet host:pub/f local:C:\\tmp\\f -ascii", true, false, true, true, "host",
     "pub/f", "C:/tmp/f"},
    {"send_local_first", "local:/tmp/up.bin   prof:in/up.bin", true, true, false, false, "prof", "in/up.bin",
     "/tmp/up.bin"},
    {"ascii_between_parts", "local:/tmp/x -ascii h:y", true, true, false, true, "h", "y", "/tmp/x"},
    {"no_colon_is_syntax", "hostonly", false, false, false, false, "", "", nullptr},
    {"ftp_url_relative_path", "ftp://host/pub/file.zip", true, false, false, false, "host", "pub/file.zip", nullptr},
    {"file_url", "file://host/pub/file.zip", true, false, false, false, "host", "pub/file.zip", nullptr},
    {"double_slash", "//host/pub/f", true, false, false, false, "host", "pub/f", nullptr},
    {"double_slash_with_colon", "//host:/pub/f", true, false, false, false, "host", "/pub/f", nullptr},
    {"backslashes_become_slashes", "\\\\host\\pub\\f", true, false, false, false, "host", "pub/f", nullptr},
    // The authority of an ftp:// address: port, user, password, percent escapes.
    {"ftp_url_port", "ftp://host:2121/pub/f", true, false, false, false, "host", "pub/f", nullptr, nullptr, nullptr,
     2121},
    {"ftp_url_user_password_port", "ftp://me:p%40ss@host:21/a%20b/c", true, false, false, false, "host", "a b/c",
     nullptr, "me", "p@ss", 21},
    {"ftp_url_user_only", "ftp://me@host/f", true, false, false, false, "host", "f", nullptr, "me", nullptr},
    {"ftp_url_absolute_path", "ftp://host/%2Fetc/motd", true, false, false, false, "host", "/etc/motd", nullptr},
    {"ftp_url_empty_port", "ftp://host:/f", true, false, false, false, "host", "f", nullptr},
    {"ftp_url_bad_port", "ftp://host:21x/f", false, false, false, false, "", "", nullptr},
    {"ftp_url_port_too_big", "ftp://host:65536/f", false, false, false, false, "", "", nullptr},
    {"ftp_url_without_path_keeps_plain_rule", "ftp://host:f", true, false, false, false, "host", "f", nullptr},
    {"ftp_url_local_after", "ftp://host/f local:/tmp/g", true, false, false, false, "host", "f", "/tmp/g"},
    // IPv6 addresses in brackets.
    {"ipv6_host_part", "[::1]:/pub/f", true, false, false, false, "::1", "/pub/f", nullptr},
    {"ipv6_ftp_url_port", "ftp://[::1]:2121/pub/f", true, false, false, false, "::1", "pub/f", nullptr, nullptr,
     nullptr, 2121},
    {"ipv6_ftp_url_user", "ftp://me@[2001:db8::7]/f", true, false, false, false, "2001:db8::7", "f", nullptr, "me",
     nullptr},
    {"ipv6_ftp_url_junk_after_bracket", "ftp://[::1]x/f", false, false, false, false, "", "", nullptr},
    {"resume_is_taken_out", "host:/pub/f -resume local:/tmp/f", true, false, false, false, "host", "/pub/f",
     "/tmp/f"},
};

class ParseCommandLineCases : public ::testing::TestWithParam<Case> {};

TEST_P(ParseCommandLineCases, ReadsTheTransfer) {
  const Case& c = GetParam();
  app::CommandLineRequest r = app::ParseCommandLine(c.text);
  EXPECT_EQ(r.valid, c.valid);
  EXPECT_EQ(r.send, c.send);
  EXPECT_EQ(r.quiet, c.quiet);
  EXPECT_EQ(r.ascii, c.ascii);
  EXPECT_EQ(r.resume, std::string(c.text).find("-resume") != std::string::npos);
  if (!c.valid) return;
  EXPECT_EQ(r.hostName, c.host);
  EXPECT_EQ(r.remotePath, c.remote);
  EXPECT_EQ(r.hasLocal, c.local != nullptr);
  EXPECT_EQ(r.localPath, c.local ? c.local : "");
  EXPECT_EQ(r.hasUser, c.user != nullptr);
  EXPECT_EQ(r.user, c.user ? c.user : "");
  EXPECT_EQ(r.hasPassword, c.password != nullptr);
  EXPECT_EQ(r.password, c.password ? c.password : "");
  EXPECT_EQ(r.port, c.port);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseCommandLineCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PercentDecode, KeepsWhatIsNotAnEscape) {
  EXPECT_EQ(app::PercentDecode("a%20b%2fc"), "a b/c");
  EXPECT_EQ(app::PercentDecode("100%"), "100%");
  EXPECT_EQ(app::PercentDecode("%4"), "%4");
  EXPECT_EQ(app::PercentDecode("%zz%41"), "%zzA");
  EXPECT_EQ(app::PercentDecode("a%00b"), "a%00b");  // no NUL inside a name
}

}  // namespace
