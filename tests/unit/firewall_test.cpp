// Firewall rule lines: the splitters, error 90, ports, programs and the
// lines kept for the uninstaller.
#include "actions/firewall.h"

#include <algorithm>

#include "actions/rollback.h"
#include "platform/shell.h"
#include "tests/unit/actions_fixture.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstall_phases.h"

namespace {

// Adds nothing to ActionsTest; it gives these tests a suite name while the settings, logs and fake
// machine come from the base.
class Firewall : public ActionsTest {};

// The firewall's openings, sorted: their order means nothing.
std::string firewallState() {
  std::vector<std::string> items;
  for (const auto& port : fake::firewall().openPorts)
    items.push_back(std::to_string(port.first) + "/" + std::to_string(port.second));
  for (const std::string& program : fake::firewall().programs) items.push_back(program);
  std::sort(items.begin(), items.end());
  std::string out;
  for (const std::string& item : items) out += item + " ";
  return out;
}

// The uninstaller's part: the lines go through Uninstall.DAT, which loses
// their breaks, and are removed again.
void uninstallFirewall() {
  UninstallDataInput dat;
  dat.firewallLines = firewallLines;
  removeFirewallRules(parseUninstallData(uninstallDataText(dat)).firewallLines);
}

// A break is one CR or LF, or a pair of the two in either order, so "\n\r" ends one line while
// "\n\n" ends two. Joining the pieces gives back the input, and a final break does not start
// another, empty line.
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

// With a break after the last semicolon, the break counts as a piece, so "8080;Web;3;\r\n" has
// four pieces and the same text without it has three. The rule parser depends on that difference.
TEST(FirewallLines, PiecesDropEmptiesAndKeepTheBreakLast) {
  EXPECT_EQ(SplitFirewallLine("8080;Web;3;\r\n"), (std::vector<std::string>{"8080", "Web", "3", "\r\n"}));
  EXPECT_EQ(SplitFirewallLine("8080;Web;3;"), (std::vector<std::string>{"8080", "Web", "3"}));
  EXPECT_EQ(SplitFirewallLine("8080;;3;1"), (std::vector<std::string>{"8080", "3", "1"}));
  EXPECT_EQ(SplitFirewallLine(";;a;;"), (std::vector<std::string>{"a"}));
}

// Both fields come from the setup (and, for the uninstaller, from a file in
// the installation folder): long digit runs must not overflow.
TEST(FirewallNumbers, ReadLikeAtoiWithoutOverflow) {
  // Far more digits than any integer type holds, so a plain multiply-and-add would overflow on it.
  const std::string digits(400, '9');
  struct Case {
    std::string field;
    std::int32_t number;
  } cases[] = {
      {"3", 3}, {"0", 0}, {" 3", 3}, {"\t+2x", 2}, {"-1", -1}, {"3\r\n", 3}, {"", 0}, {"x3", 0}, {"+", 0},
      {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN}, {digits, INT32_MAX}, {"-" + digits, INT32_MIN},
      {"0000000000000000000003", 3},
  };
  // Leading blanks and one sign are accepted, reading stops at the first other character, and
  // values beyond int32 stay at its nearest limit. Text without a number gives 0.
  for (const Case& c : cases) EXPECT_EQ(FirewallNumber(c.field), c.number) << c.field;
}

// 0 means "not a port", which works because 0 is itself refused. The rule is stricter than
// FirewallNumber: signs and blanks are refused, though leading zeros are fine. The value must not
// wrap on the way, or 4294967376 would pass as port 80.
TEST(FirewallNumbers, PortsAreDigitsFromOneTo65535) {
  struct Case {
    std::string field;
    int port;
  } cases[] = {
      {"1", 1}, {"8080", 8080}, {"65535", 65535}, {"000080", 80},
      {"0", 0}, {"65536", 0}, {"4294967376", 0},  // 2^32 + 80 would wrap to 80
      {std::string(400, '9'), 0}, {"-80", 0}, {"+80", 0}, {" 80", 0}, {"80 ", 0}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FirewallPort(c.field), c.port) << c.field;
}

TEST_F(Firewall, PortsOutsideTheRangeAreRefusedAndLogged) {
  const std::string longRun(40, '9');
  // The long digit run stands in both the port and the protocol field, so both readers meet it.
  // The good rule comes last to show that a refused one does not stop those after it.
  settings.FirewallRules = "0;Zero;3;\r\n65536;Big;1;\r\n4294967376;Wraps;1;\r\n" + longRun + ";Long;" + longRun +
                           ";\r\n443;Fine;1;\r\n";
  AddFirewallRules();
  EXPECT_EQ(fake::firewall().calls,
            (std::vector<std::string>{"connect", "openPort 443 6 Fine", "disconnect"}));
  EXPECT_EQ(logText,
            "Failed to open firewall port 0: not a port number from 1 to 65535\r\n"
            "Failed to open firewall port 65536: not a port number from 1 to 65535\r\n"
            "Failed to open firewall port 4294967376: not a port number from 1 to 65535\r\n"
            "Failed to open firewall port " + longRun + ": not a port number from 1 to 65535\r\n");
  EXPECT_EQ(firewallLines, "443;Fine;1;\r\n");  // refused rules are not for the uninstaller
}

// A protocol field of many digits reads as the largest int32, whose low bits
// ask for TCP and UDP, as the system's atoi gives it.
TEST_F(Firewall, ALongProtocolFieldSaturates) {
  // INT32_MAX is odd and has bit 2 set too, so the field opens the port for both protocols, 6
  // (TCP) and 17 (UDP).
  settings.FirewallRules = "8080;Web;" + std::string(30, '9') + ";\r\n";
  AddFirewallRules();
  EXPECT_EQ(fake::firewall().calls,
            (std::vector<std::string>{"connect", "openPort 8080 6 Web", "openPort 8080 17 Web", "disconnect"}));
}

// The uninstaller reads the lines back from Uninstall.DAT (without their
// breaks) through the same parser.
TEST_F(Firewall, TheUninstallerClosesOnlyRealPorts) {
  fake::firewall().openPorts = {{8080, 6}, {8080, 17}, {80, 6}};
  // 65616 is 65536 + 80, so a 16-bit cut would turn it into port 80. It would then show up as one
  // more "closePort 80 6" ahead of the calls from the last line.
  removeFirewallRules({"8080;Web;3;0", "65616;Wraps to 80;1;0", std::string(50, '9') + ";Long;1;0", "0;Zero;1;0",
                       "80;Plain;" + std::string(30, '9') + ";0"});
  // Closing follows the protocol bits of the line, not what is open: port 80 is closed for 17 too,
  // although it was open for 6 alone.
  EXPECT_EQ(fake::firewall().calls, (std::vector<std::string>{"connect", "closePort 8080 6", "closePort 8080 17",
                                                              "closePort 80 6", "closePort 80 17", "disconnect"}));
  EXPECT_TRUE(fake::firewall().openPorts.empty());
}

// Bit 1 of the third field asks for TCP and bit 2 for UDP, so 3 makes two calls. A "1" in the
// fourth field opens the port but keeps the rule out of firewallLines, so the uninstaller will
// leave it open; "0" or just a break records it.
TEST_F(Firewall, PortsByProtocolBitsAndKeepField) {
  settings.FirewallRules = "8080;Web;3;\r\n9090;Tcp only;1;1\r\n7070;Udp;2;0";
  AddFirewallRules();
  EXPECT_EQ(fake::firewall().calls,
            (std::vector<std::string>{"connect", "openPort 8080 6 Web", "openPort 8080 17 Web",
                                      "openPort 9090 6 Tcp only", "openPort 7070 17 Udp", "disconnect"}));
  EXPECT_EQ(firewallLines, "8080;Web;3;\r\n7070;Udp;2;0");
  EXPECT_EQ(logText, "");
}

// The first text has three pieces because no break follows its last semicolon. The second loses
// its empty name and comes up one short. The third holds a blank line, which the line splitter
// passes on as a line of its own.
TEST_F(Firewall, BadLinesAreTheCorruptReport90) {
  for (const char* rules : {"8080;Web;3;", "8080;;3;1\r\n", "1;A;1;\r\n\r\n2;B;1;\r\n"}) {
    settings.FirewallRules = rules;
    try {
      // The fake ends the process by throwing ProcessExit, so getting past this call means the bad
      // rules were accepted.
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
  // A first field that is not a number names a program. Variables in it are expanded for the call
  // and the file check, but firewallLines keeps the rule as it was written, with %InstallDir%.
  settings.FirewallRules = "%InstallDir%\\server.exe;Server;0;\r\nC:\\App\\none.exe;None;0;\r\n";
  AddFirewallRules();
  EXPECT_EQ(fake::firewall().programs, (std::vector<std::string>{"C:\\App\\server.exe"}));
  EXPECT_EQ(logText, "Failed to add firewall exception for \"C:\\App\\none.exe\": file does not exist\r\n");
  EXPECT_EQ(firewallLines, "%InstallDir%\\server.exe;Server;0;\r\n");
  // A failed exception goes to the log alone and does not count as an installation error.
  EXPECT_EQ(errorText, "");
}

TEST_F(Firewall, CallFailuresAreLoggedWithTheirCodes) {
  fake::putFile("C:\\App\\server.exe", "MZ");
  // Every call for this port fails, and protocol 3 makes two of them, which is why the log has the
  // same line twice. A failure for TCP does not stop the try for UDP.
  fake::failOn("firewallOpenPort", "8080", 19);
  fake::failOn("firewallAddProgram", "server", 13);
  settings.FirewallRules = "8080;Web;3;\r\nC:\\App\\server.exe;Server;0;\r\n";
  AddFirewallRules();
  EXPECT_EQ(logText,
            "Failed to open firewall port 8080, code 19\r\n"
            "Failed to open firewall port 8080, code 19\r\n"
            "Failed to add firewall exception for \"C:\\App\\server.exe\", code 13\r\n");
  // A rule is recorded only if something was opened or added for it, so the uninstaller gets
  // nothing to undo here.
  EXPECT_EQ(firewallLines, "");
}

// A port rule with neither protocol bit opens nothing and is not recorded,
// whatever the rule before it did.
TEST_F(Firewall, RuleWithoutProtocolIsNotDone) {
  settings.FirewallRules = "8080;Web;1;\r\n9090;None;0;\r\n";
  AddFirewallRules();
  EXPECT_EQ(firewallLines, "8080;Web;1;\r\n");
}

// What was open or allowed before the installation is not the product's:
// the uninstaller, and the rollback of an installation that did not finish,
// leave the firewall exactly as it was. Another program's openings are
// there in every case and must stay too.
TEST_F(Firewall, InstallThenUninstallOrRollbackLeavesTheFirewallAsItWas) {
  const std::string rules = "8080;Web;3;0\r\n%InstallDir%\\server.exe;Server;0;0\r\n";
  const std::string program = "%InstallDir%\\server.exe;Server;0;0\r\n";
  const std::string emptyKeep = "8080;Web;3;\r\n%InstallDir%\\server.exe;Server;0;\r\n";
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> ports;
    std::vector<std::string> programs;
    std::string listed;
    std::string log;
    std::string ruleText = "";  // the rules above when empty
  } cases[] = {
      {"nothing there before", {}, {}, rules, ""},
      {"port TCP there", {{8080, 6}}, {}, "8080;Web;2;0\r\n" + program,
       "Firewall port 8080 (TCP) was open before: the uninstaller leaves it\r\n"},
      {"port UDP there", {{8080, 17}}, {}, "8080;Web;1;0\r\n" + program,
       "Firewall port 8080 (UDP) was open before: the uninstaller leaves it\r\n"},
      {"both there", {{8080, 17}, {8080, 6}}, {}, program,
       "Firewall port 8080 (TCP) was open before: the uninstaller leaves it\r\n"
       "Firewall port 8080 (UDP) was open before: the uninstaller leaves it\r\n"},
      {"program there", {}, {"c:\\app\\SERVER.exe"}, "8080;Web;3;0\r\n",
       "Firewall exception for \"C:\\App\\server.exe\" was there before: the uninstaller leaves it\r\n"},
      {"program not there, another one is", {}, {"C:\\App\\client.exe"}, rules, ""},
      // The line break is the keep field at installation and is gone when
      // the line is read back; the rules were opened and listed all the same.
      {"empty keep fields", {}, {}, emptyKeep, "", emptyKeep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool rollback : {false, true}) {
      SCOPED_TRACE(rollback ? "rollback" : "uninstall");
      fake::reset();
      SetUp();
      fake::putFile("C:\\App\\server.exe", "MZ");
      fake::firewall().openPorts = c.ports;
      fake::firewall().openPorts.push_back({443, 6});
      fake::firewall().programs = c.programs;
      fake::firewall().programs.push_back("C:\\Other\\tool.exe");
      const std::string before = firewallState();
      settings.FirewallRules = c.ruleText.empty() ? rules : c.ruleText;
      if (rollback) ASSERT_TRUE(StartRollbackJournal("Demo"));
      AddFirewallRules();
      ASSERT_EQ(plat::firewallConnect(), 0);  // for the lookups below
      EXPECT_EQ(firewallLines, c.listed);
      EXPECT_EQ(logText, c.log);
      bool open = false;
      for (int protocol : {6, 17}) {
        ASSERT_EQ(plat::firewallIsPortOpen(8080, protocol, &open), 0);
        EXPECT_TRUE(open) << protocol;
      }
      ASSERT_EQ(plat::firewallIsProgramAllowed("C:\\App\\server.exe", &open), 0);
      EXPECT_TRUE(open);
      if (rollback) {
        bool complete = false;
        RollBackInstallation(&complete);
        EXPECT_TRUE(complete);
      } else {
        uninstallFirewall();
      }
      EXPECT_EQ(firewallState(), before);
    }
  }
}

// Only what opened is listed; the rollback journal still names what was
// tried, and closing what never opened changes nothing.
TEST_F(Firewall, OnlyTheProtocolsThatOpenedAreListed) {
  fake::failOn("firewallOpenPort", "8080", 19, 1);
  settings.FirewallRules = "8080;Web;3;0\r\n";
  AddFirewallRules();
  EXPECT_EQ(firewallLines, "8080;Web;2;0\r\n");
  EXPECT_EQ(logText, "Failed to open firewall port 8080, code 19\r\n");
}

// A lookup that fails cannot tell whether the opening was there: the
// opening is tried, and listed when it works, as before the lookups were
// asked (Wine's firewall objects, for one, have lookups that do not tell).
TEST_F(Firewall, ALookupThatFailsCountsAsNothingThere) {
  fake::putFile("C:\\App\\server.exe", "MZ");
  fake::failOn("firewallIsPortOpen", "8080", 16);
  fake::failOn("firewallIsProgramAllowed", "server", 9);
  settings.FirewallRules = "8080;Web;3;0\r\nC:\\App\\server.exe;Server;0;0\r\n";
  AddFirewallRules();
  EXPECT_EQ(firewallLines, settings.FirewallRules);
  EXPECT_EQ(firewallState(), "8080/17 8080/6 C:\\App\\server.exe ");
}

// A reinstallation finds open what its first installation opened: the
// earlier Uninstall.DAT makes it the product's still, nothing is listed
// twice, and what the user had opened before either stays out.
TEST_F(Firewall, AReinstallationKeepsWhatTheFirstOneOpened) {
  fake::putFile("C:\\App\\server.exe", "MZ");
  fake::firewall().openPorts = {{9090, 6}};
  settings.FirewallRules = "8080;Web;3;0\r\n9090;Admin;1;0\r\n%InstallDir%\\server.exe;Server;0;0\r\n";
  AddFirewallRules();
  const std::string first = firewallLines;
  EXPECT_EQ(first, "8080;Web;3;0\r\n%InstallDir%\\server.exe;Server;0;0\r\n");
  UninstallDataInput dat;
  dat.firewallLines = first + "7070;Dropped since;2;0\r\n";  // a rule of an earlier version
  fake::putFile("C:\\App\\Uninstall\\Uninstall.DAT", uninstallDataText(dat));
  fake::firewall().openPorts.push_back({7070, 17});
  firewallLines.clear();
  logText.clear();
  continueUninstallData("C:\\App\\Uninstall");
  AddFirewallRules();
  EXPECT_EQ(firewallLines, dat.firewallLines);
  EXPECT_EQ(logText, "Firewall port 9090 (TCP) was open before: the uninstaller leaves it\r\n");
  uninstallFirewall();
  EXPECT_EQ(firewallState(), "9090/6 ");
}

TEST_F(Firewall, NoServiceOnlyLogsTheConnectCode) {
  fake::firewall().available = false;
  // Too few fields for a rule, yet no report 90 follows: without a connection the lines are not
  // parsed.
  settings.FirewallRules = "not even;a rule\r\n";
  AddFirewallRules();
  EXPECT_EQ(logText, "Failed to connect to the firewall service: code 2\r\n");
  EXPECT_EQ(firewallLines, "");
}

}  // namespace
