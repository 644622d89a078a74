// Firewall rule lines: the splitters, error 90, ports, programs and the
// lines kept for the uninstaller.
#include "actions/firewall.h"

#include "tests/unit/actions_fixture.h"

namespace {

class Firewall : public ActionsTest {};

TEST(FirewallLines, LinesKeepTheirBreaks) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\nc\rd\n\re", {"a\r\n", "b\n", "c\r", "d\n\r", "e"}},
      {"a\r\n", {"a\r\n"}},
      {"a\r\n\r\nb", {"a\r\n", "\r\n", "b"}},
      {"a\n\nb", {"a\n", "\n", "b"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitFirewallLines(c.text), c.lines) << c.text;
}

TEST(FirewallLines, PiecesDropEmptiesAndKeepTheBreakLast) {
  EXPECT_EQ(SplitFirewallLine("8080;Web;3;\r\n"), (std::vector<std::string>{"8080", "Web", "3", "\r\n"}));
  EXPECT_EQ(SplitFirewallLine("8080;Web;3;"), (std::vector<std::string>{"8080", "Web", "3"}));
  EXPECT_EQ(SplitFirewallLine("8080;;3;1"), (std::vector<std::string>{"8080", "3", "1"}));
  EXPECT_EQ(SplitFirewallLine(";;a;;"), (std::vector<std::string>{"a"}));
}

TEST_F(Firewall, PortsByProtocolBitsAndKeepField) {
  settings.FirewallRules = "8080;Web;3;\r\n9090;Tcp only;1;1\r\n7070;Udp;2;0";
  AddFirewallRules();
  EXPECT_EQ(fake::firewall().calls,
            (std::vector<std::string>{"connect", "openPort 8080 6 Web", "openPort 8080 17 Web",
                                      "openPort 9090 6 Tcp only", "openPort 7070 17 Udp", "disconnect"}));
  EXPECT_EQ(firewallLines, "8080;Web;3;\r\n7070;Udp;2;0");
  EXPECT_EQ(logText, "");
}

TEST_F(Firewall, BadLinesAreTheCorruptReport90) {
  for (const char* rules : {"8080;Web;3;", "8080;;3;1\r\n", "1;A;1;\r\n\r\n2;B;1;\r\n"}) {
    settings.FirewallRules = rules;
    try {
      AddFirewallRules();
      ADD_FAILURE() << "no stop for " << rules;
    } catch (const fake::ProcessExit&) {
    }
    ASSERT_FALSE(fake::messageBoxes().empty());
    EXPECT_NE(fake::messageBoxes().back().text.find("90"), std::string::npos) << fake::messageBoxes().back().text;
  }
}

TEST_F(Firewall, ProgramsMustExistAndFailuresOnlyLog) {
  fake::putFile("C:\\App\\server.exe", "MZ");
  settings.FirewallRules = "%InstallDir%\\server.exe;Server;0;\r\nC:\\App\\none.exe;None;0;\r\n";
  AddFirewallRules();
  EXPECT_EQ(fake::firewall().programs, (std::vector<std::string>{"C:\\App\\server.exe"}));
  EXPECT_EQ(logText, "Failed to add firewall exception for \"C:\\App\\none.exe\": file does not exist\r\n");
  EXPECT_EQ(firewallLines, "%InstallDir%\\server.exe;Server;0;\r\n");
  EXPECT_EQ(errorText, "");
}

TEST_F(Firewall, CallFailuresAreLoggedWithTheirCodes) {
  fake::putFile("C:\\App\\server.exe", "MZ");
  fake::failOn("firewallOpenPort", "8080", 19);
  fake::failOn("firewallAddProgram", "server", 13);
  settings.FirewallRules = "8080;Web;3;\r\nC:\\App\\server.exe;Server;0;\r\n";
  AddFirewallRules();
  EXPECT_EQ(logText,
            "Failed to open firewall port 8080, code 19\r\n"
            "Failed to open firewall port 8080, code 19\r\n"
            "Failed to add firewall exception for \"C:\\App\\server.exe\", code 13\r\n");
  EXPECT_EQ(firewallLines, "");
}

// A port rule with neither protocol bit opens nothing and is not recorded,
// whatever the rule before it did.
TEST_F(Firewall, RuleWithoutProtocolIsNotDone) {
  settings.FirewallRules = "8080;Web;1;\r\n9090;None;0;\r\n";
  AddFirewallRules();
  EXPECT_EQ(firewallLines, "8080;Web;1;\r\n");
}

TEST_F(Firewall, NoServiceOnlyLogsTheConnectCode) {
  fake::firewall().available = false;
  settings.FirewallRules = "not even;a rule\r\n";
  AddFirewallRules();
  EXPECT_EQ(logText, "Failed to connect to the firewall service: code 2\r\n");
  EXPECT_EQ(firewallLines, "");
}

}  // namespace
