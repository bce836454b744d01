// Entry point: picks client, dedicated server or a run-and-exit command.
// Start-up proper arrives with the game core; until then the program only
// brings up its log and exits.
#include "tnl/tnlLog.h"

int main(int argc, char **argv)
{
    TNL::StdoutLogConsumer stdoutLog;
    TNL::logTyped(TNL::LogConnection, "Welcome to Vantrel!");
    return 0;
}
