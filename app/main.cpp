// rotordesk: configuration and monitoring of the flight controller.  The
// executable links its device backend: the real hidapi for rotordesk, the
// simulated controller for rotordesk-demo.
#include "app/shell.h"

int main(int argc, char *argv[])
{
    return ProgramMain(argc, argv);
}
