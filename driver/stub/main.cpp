// Entry of the installer executable. mingw's start-up code calls main() for
// GUI programs too; the command line is taken from the process itself.
#include "driver/startup.h"

int main() { runStub(); }
