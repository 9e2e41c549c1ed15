// Velotrex: a glider race over three laps.
#include "app/startup.h"

int main(int argc, char** argv) { return runGame(&argc, argv); }
