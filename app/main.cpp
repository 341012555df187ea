#include "app/GameApp.h"

#include <iostream>

int main(int argc, char** argv) {
    return GameApp::Run(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
