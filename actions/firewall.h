// Windows Firewall exceptions: opened ports and allowed programs.
#pragma once

#include <string>
#include <vector>

// The handled rule lines (with their line breaks) that the uninstaller
// removes again.
extern std::string firewallLines;

// The firewall calls; each returns 0 on success or a small result code.
int FirewallConnect();
void FirewallDisconnect();
int FirewallClosePort(int port, int protocol);  // protocol 6 TCP, 17 UDP
int FirewallRemoveProgram(const std::string& path);
// Splits a rule line at every ";", dropping empty pieces.
std::vector<std::string> SplitFirewallLine(const std::string& line);

// Opens the ports and allows the programs of the settings' FirewallRules.
void AddFirewallRules();
