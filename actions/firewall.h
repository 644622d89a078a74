// Windows Firewall exceptions: opened ports and allowed programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The rule lines (with their line breaks) that the uninstaller removes
// again: only what the product opened. A reinstallation starts from the
// earlier installation's lines (continueUninstallData), so that what the
// first one opened stays the product's when the next finds it open.
extern std::string firewallLines;

// The firewall calls; each returns 0 on success or a small result code.
int FirewallConnect();
void FirewallDisconnect();
int FirewallClosePort(int port, int protocol);  // protocol 6 TCP, 17 UDP
int FirewallRemoveProgram(const std::string& path);
// The rule lines of a text, each with its line break (CR, LF, or a CR LF /
// LF CR pair); a last line without one counts.
std::vector<std::string> SplitFirewallLines(const std::string& text);
// Splits a rule line at every ";", dropping empty pieces; the line break
// stays with the last piece.
std::vector<std::string> SplitFirewallLine(const std::string& line);
// The number at the start of a rule field as the C library's atoi reads it
// (leading blanks, an optional sign, digits; no digits give 0), except that
// it never overflows: a value past the int32 range stays at that end of it,
// however many digits follow. Used for the protocol bits.
std::int32_t FirewallNumber(const std::string& field);
// The port a rule's first field names: digits only and 1 to 65535; 0 for
// anything else, a long run of digits included. Installer and uninstaller
// both read ports through it.
int FirewallPort(const std::string& field);

// Opens the ports and allows the programs of the settings' FirewallRules.
// A line that does not give exactly four pieces (port or program, name,
// protocol bits 1 TCP / 2 UDP, keep field) is the corrupt-installer report
// 90. Rules whose keep field has no "1" are added to firewallLines with
// what of them is the product's: a port (per protocol) or program that was
// open before the installation is left out, so a rule for TCP and UDP
// whose UDP port was open is listed with protocol 1, and one with nothing
// of the product's is not listed. The rollback journal gets only what this
// run opens.
void AddFirewallRules();
