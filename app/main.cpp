#include "app/GameApp.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    // Under a file-size limit (ulimit -f) a write past it fails and the store reports it and keeps the
    // values in memory; left to the default, the signal would end the game on the spot.
    std::signal(SIGXFSZ, SIG_IGN);
    return GameApp::Run(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
