// placeholder until the association, firewall, font, and PATH owners land: the steps do nothing.
#include "actions/associations.h"
#include "actions/firewall.h"
#include "actions/fonts.h"
#include "actions/path_line.h"

void RegisterAssociations() {}
void AddFirewallRules() {}
bool fontInstalled = false;
void AnnounceFonts() {}
void AddPathLine() {}
